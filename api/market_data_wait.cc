// The api object's wait for its market-data session.
#include "api/market_data_wait.h"

#include "accounts/gil_requests.h"
#include "core/md_records.h"
#include "core/node_db.h"
#include "core/trading_codes.h"
#include "core/waits.h"

namespace VxSdk2 {

bool IsMarketDataReady(const std::shared_ptr<pxlib::VxApi>& api) {
  const auto node = api->GetNodeDb()->GetNode<pxlib::md::LoginState>("md_session");
  // Ready only when the "md_session" node exists, has a first snapshot and reports the ready
  // status.
  return node && node->first_snapshot && node->first_snapshot->status == pxlib::md::kSessionReady;
}

void WaitForMarketData(const std::shared_ptr<pxlib::VxApi>& api, std::chrono::nanoseconds limit) {
  // The test copies `api` into the lambda, keeping the api alive for the whole wait.
  WaitReleasingGil(api, [api] { return IsMarketDataReady(api); }, limit);
}

}  // namespace VxSdk2
