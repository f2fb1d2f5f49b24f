// Quote subscription: the cumulative subscribe command and the wait for a symbol's first quote.
#include <stdexcept>

#include "accounts/gil_requests.h"
#include "api/replay_first_wait.h"
#include "api/vx_python_api.h"
#include "core/commands.h"
#include "core/waits.h"

namespace VxSdk2 {

bool VxPythonApi::IsQuoteReady(const std::string& symbol) {
  const auto node = api_->GetNodeDb()->GetNode<pxlib::md::Instrument>(symbol);
  // pxlib fills the trading day once the first quote has arrived.
  return node && node->first_snapshot && !node->first_snapshot->trading_day.empty();
}

VxPythonApi::InstrumentNode VxPythonApi::LoadQuote(const std::string& symbol) {
  RequireOpen();
  auto node = GetInstrument(symbol);
  if (quotes_.count(symbol) != 0) {
    return node;
  }
  auto command = std::make_shared<pxlib::md::SubscribeQuote>();
  command->request_id = NextRequestId();
  subscribed_->symbols.insert(symbol);
  command->symbols = subscribed_->symbols;
  SendAndWait(api_, command);
  if (command->error_code != 0) {
    // Refused (a symbol whose data cannot be fed, such as a back-test range without its ticks): the reason now,
    // not a time-out later. The symbol leaves the set so that later subscriptions are not refused for it.
    subscribed_->symbols.erase(symbol);
    throw std::runtime_error(command->error_text);
  }
  quotes_[symbol] = api_->GetNodeDb()->CreateView<pxlib::md::Instrument>(
      [symbol](const std::shared_ptr<const pxlib::md::Instrument>& record) { return record->symbol == symbol; },
      nullptr);
  try {
    WaitReleasingGil(
        api_,
        [this, symbol, service = options_.backtest.get()] {
          if (IsQuoteReady(symbol)) return true;
          MoveReplayTowardsData(service, kWaitUntilTimeoutText);
          return false;
        },
        wait_limit_);
  } catch (...) {
    // Forget the quote so that the next request waits again instead of returning an empty quote.
    quotes_.erase(symbol);
    throw;
  }
  return node;
}

std::vector<VxPythonApi::InstrumentNode> VxPythonApi::LoadQuoteList(const std::vector<std::string>& symbols) {
  RequireOpen();
  std::vector<InstrumentNode> nodes;
  nodes.reserve(symbols.size());
  for (const auto& symbol : symbols) {
    nodes.push_back(LoadQuote(symbol));
  }
  return nodes;
}

}  // namespace VxSdk2
