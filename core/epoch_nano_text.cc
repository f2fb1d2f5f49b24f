// China-time text of an instant, as notices, quotes and reports show it.
#include <cstdio>

#include "core/calendar.h"
#include "core/waits.h"

std::string EpochNanoToString(int64_t epoch_nano) {
  // A fixed UTC+8, whatever the machine's time zone.
  const calendar::CalendarFields local = calendar::ToCalendarFields(epoch_nano, 8);
  char text[64];  // room for any field values, so the text is never cut
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%06d", local.year + 1900, local.month + 1,
                local.day, local.hour, local.minute, local.second, local.nanosecond / 1000);
  return text;
}
