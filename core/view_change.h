#pragma once
// How a change reaches the node database and every view over it.
//
// `NodeDb::ReplaceRecordWithKey` appends a change to the data root's list and applies it to the first store with
// `NodeDbStore::ApplyChange`, which files the record and offers the node to the plain views
// (`NodeDbViewImpl::OnNodeChanged`), the shared views (the same handler) and the merged views
// (`NodeDbViewImpl::OnMergedNodeChanged`); dead views are unlinked from the lists during these walks. The
// definitions live in view_change.cc and are instantiated there for every record type.

#include "core/node_db.h"
