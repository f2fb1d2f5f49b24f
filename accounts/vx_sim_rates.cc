// Margin and commission rates of the local simulated account: set through rate commands, read
// from the account's rate records with the instrument's own values as the fallback.
#include <cmath>
#include <stdexcept>
#include <vector>

#include "accounts/account_kinds.h"
#include "accounts/gil_requests.h"

namespace VxSdk2 {

namespace {

std::string InstrumentIdOf(const std::string& symbol) {
  const auto dot = symbol.find('.');
  return dot == std::string::npos ? symbol : symbol.substr(dot + 1);
}

template <typename RateCommand>
double SendRate(const std::shared_ptr<pxlib::VxApi>& api, const std::string& account_key, const std::string& symbol,
                double rate) {
  auto command = std::make_shared<RateCommand>(account_key);
  command->instrument_id = InstrumentIdOf(symbol);
  command->rate = rate;
  SendAndWait(api, command);
  // A refused rate would otherwise look set to the strategy.
  if (command->error_code != 0) throw std::runtime_error(command->error_text);
  return rate;
}

/// The first element of the account's rate list when set, else the instrument's own value.
template <typename RateList, typename InstrumentValue>
double AppliedRate(const std::shared_ptr<pxlib::NodeDb>& db, const std::string& account_key,
                   const std::string& symbol, RateList rate_list, InstrumentValue instrument_value) {
  const auto rate = db->GetNode<pxlib::future::RateRecord>(account_key + "|" + InstrumentIdOf(symbol));
  if (rate && rate->current) {
    const std::vector<double>& values = rate_list(*rate->current);
    if (!values.empty() && !std::isnan(values.front())) return values.front();
  }
  const auto instrument = db->GetNode<pxlib::md::Instrument>(symbol);
  if (!instrument || !instrument->current) {
    throw std::invalid_argument("合约代码 " + symbol + " 不存在, 请检查合约代码是否填写正确.");
  }
  return instrument_value(*instrument->current);
}

}  // namespace

double VxSim::SetMargin(const std::string& symbol, double margin) {
  const auto turn = EnterApiTurnOfAccount();
  return SendRate<pxlib::future::SetMarginRate>(StartedApi(), account_key, symbol, margin);
}

double VxSim::SetCommission(const std::string& symbol, double commission) {
  const auto turn = EnterApiTurnOfAccount();
  return SendRate<pxlib::future::SetCommissionRate>(StartedApi(), account_key, symbol, commission);
}

double VxSim::GetMargin(const std::string& symbol) {
  const auto turn = EnterApiTurnOfAccount();
  return AppliedRate(
      NodeDbOrThrow(), account_key, symbol, [](const pxlib::future::RateRecord& r) -> const auto& { return r.margin; },
      [](const pxlib::md::Instrument& instrument) { return instrument.margin; });
}

double VxSim::GetCommission(const std::string& symbol) {
  const auto turn = EnterApiTurnOfAccount();
  return AppliedRate(
      NodeDbOrThrow(), account_key, symbol,
      [](const pxlib::future::RateRecord& r) -> const auto& { return r.commission; },
      [](const pxlib::md::Instrument& instrument) { return instrument.commission; });
}

}  // namespace VxSdk2
