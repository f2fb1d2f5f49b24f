// The library's free functions: the clock, date-time text and the blocking request.
#include <stdexcept>

#include "core/commands.h"
#include "core/pxlib_api.h"
#include "pxlib/clock.h"

namespace pxlib {

int64_t NowAsEpochNano() { return standin::ClockNow(); }

void MockDateTime(int64_t epoch_nano) { standin::SetMockClock(epoch_nano); }

int64_t StringToEpochNano(const char* date, const char* time, int32_t hours_east, int32_t minutes_east) {
  return standin::ParseLocalDateTime(date, time, hours_east, minutes_east);
}

// The calendar fields are copied one by one into the public `LocalDateTime`, using the same
// `hours_east` offset throughout.
LocalDateTime EpochNanoToLocalDateTime(int64_t epoch_nano, int32_t hours_east) {
  const auto fields = standin::ToCalendarFields(epoch_nano, hours_east);
  LocalDateTime local;
  local.year = fields.year;
  local.month = fields.month;
  local.day = fields.day;
  local.hour = fields.hour;
  local.minute = fields.minute;
  local.second = fields.second;
  local.nanosecond = fields.nanosecond;
  return local;
}

// The loop blocks until the command is finished, running the api object's passes with
// `RunOnce(50)`. A pending command is offered to its handler again each pass, so the loop ends
// once the handler or its own time-out finishes it.
void SyncRequest(std::shared_ptr<VxApi> api, std::shared_ptr<UserCommand> command) {
  api->SendCommand(command);
  while (command->status != kCommandFinished) api->RunOnce(50);
}

}  // namespace pxlib
