// A first wait inside a back-test: the data it waits for may lie ahead of the replay clock.
#pragma once

#include <string>

#include "core/pxlib_api.h"

namespace VxSdk2 {

/// Let a first wait (quote, tick or K-line serial) whose data is still missing after a library run reach
/// it: in a back-test (`service` set) that is replaying, move the replay clock on to the next event, which
/// the next run applies, instead of waiting out a wall-clock limit the replay would never fill; once the
/// replay has finished without the data, throw std::runtime_error with `no_data_text`. Outside a back-test,
/// or before the replay started, do nothing.
void MoveReplayTowardsData(pxlib::md::BackTestService* service, const std::string& no_data_text);

}  // namespace VxSdk2
