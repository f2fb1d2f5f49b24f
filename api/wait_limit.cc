// The api object's data-wait limit and its test setting.
#include "api/wait_limit.h"

#include <cstdlib>
#include <string>

#include "core/waits.h"

namespace VxSdk2 {

std::chrono::nanoseconds ApiWaitLimit() {
  const char* text = std::getenv("VXSDK2_WAIT_LIMIT_MS");
  if (text == nullptr) {
    return kWaitUntilLimit;
  }
  char* end = nullptr;
  const long long milliseconds = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || milliseconds <= 0) {
    return kWaitUntilLimit;
  }
  return std::chrono::milliseconds(milliseconds);
}

}  // namespace VxSdk2
