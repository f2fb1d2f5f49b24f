// Views build on core alone: an account header is a sibling layer's, refused like an upward one.
#include "objects/quote_view.h"
#include "core/md_records.h"
#include "accounts/account_kinds.h"
