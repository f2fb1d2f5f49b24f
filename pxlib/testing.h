// Test hooks of the stand-in: file records, force command failures, push ticks. Compiled into the library
// pxlib_testing, which only tests link (it defines PXLIB_TESTING); production code never includes this header.
#pragma once

#ifndef PXLIB_TESTING
#error "pxlib/testing.h is for tests only (link the pxlib_testing library)"
#endif

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/pxlib_api.h"
#include "pxlib/change_path.h"
#include "pxlib/engine.h"

namespace pxlib::testing_hooks {

/// Return the context of a stand-in api object (throws std::invalid_argument for any other VxApi).
standin::EngineContext& ContextOf(VxApi& api);

/// File `record` under `key` through the stand-in's own change path; it publishes with the next run.
template <class T>
std::shared_ptr<ContentNode<T>> InjectRecord(VxApi& api, const std::string& key, std::shared_ptr<const T> record) {
  return standin::ReplaceRecordAndNotify<T>(ContextOf(api), key, std::move(record));
}

/// Finish the next command of `command_id` with `code` and `text`; with `keep_record` an insert files a
/// FINISHED order carrying the text (and the command gets its order id).
void FailNextCommand(VxApi& api, int32_t command_id, int32_t code, const std::string& text, bool keep_record);
/// Leave the next command of `command_id` unanswered so that its own time-out finishes it (code 7).
void NeverAnswer(VxApi& api, int32_t command_id);
/// Push one tick, as a line {"tick": ...} of the push file would: {"symbol": ..., "last_price": ...}.
void PushTick(VxApi& api, const std::string& tick_json);

/// Return how many pushed ticks of `symbol` the charts remember for charts asked for later.
size_t PushedHistorySize(VxApi& api, const std::string& symbol);

/// Return how often each symbol's tick file has been opened for streaming ticks by the api object.
std::map<std::string, int32_t> TickFilesOpened(VxApi& api);
/// Return the calendar work of the api object so far: searches for the next calendar day plus the
/// tick-file lines read by them.
int64_t CalendarWork(VxApi& api);

}  // namespace pxlib::testing_hooks
