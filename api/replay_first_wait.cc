// A first wait inside a back-test; see replay_first_wait.h.
#include "api/replay_first_wait.h"

#include <stdexcept>

namespace VxSdk2 {

void MoveReplayTowardsData(pxlib::md::BackTestService* service, const std::string& no_data_text) {
  if (service == nullptr) return;
  switch (service->GetStatus()) {
    case pxlib::md::kBackTestReplaying:
      // Every run applies all events up to the replay clock, so moving on skips nothing.
      service->UpdateDateTime();
      return;
    case pxlib::md::kBackTestFinished:
      throw std::runtime_error(no_data_text);
    default:
      return;
  }
}

}  // namespace VxSdk2
