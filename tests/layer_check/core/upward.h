// A core header that includes a stand-in header: the layer check must refuse it.
#pragma once

#include <cstdint>

#include "core/md_records.h"
// Brackets and semicolons ([0]; x[1]) must not throw the line count off.
#include "pxlib/clock.h"
