// Test hooks; see testing.h.
#include "pxlib/testing.h"

#include <stdexcept>

#include "pxlib/charts.h"
#include "pxlib/clock.h"
#include "pxlib/standin_api.h"

namespace pxlib::testing_hooks {
namespace {

standin::StandinApi& StandinOf(VxApi& api) {
  auto* standin = dynamic_cast<standin::StandinApi*>(&api);
  if (standin == nullptr) throw std::invalid_argument("not a stand-in api object");
  return *standin;
}

}  // namespace

standin::EngineContext& ContextOf(VxApi& api) { return StandinOf(api).context(); }

void FailNextCommand(VxApi& api, int32_t command_id, int32_t code, const std::string& text, bool keep_record) {
  StandinOf(api).FailNextCommand(command_id, code, text, keep_record);
}

void NeverAnswer(VxApi& api, int32_t command_id) { StandinOf(api).NeverAnswer(command_id); }

void PushTick(VxApi& api, const std::string& tick_json) {
  std::string symbol;
  // The parser is handed the clock's current time and fills `symbol` from the JSON, which then
  // picks the symbol the tick is pushed under.
  auto tick = standin::ParseTickJson(tick_json, standin::ClockNow(), symbol);
  StandinOf(api).market_data().PushTick(symbol, std::move(tick));
}

size_t PushedHistorySize(VxApi& api, const std::string& symbol) {
  return StandinOf(api).charts().pushed_history_size(symbol);
}

std::map<std::string, int32_t> TickFilesOpened(VxApi& api) {
  const auto& data_set = StandinOf(api).market_data().data_set();
  // With no data set, no tick file can have been opened, so an empty map is returned rather than
  // an error.
  return data_set ? data_set->ticks_opened() : std::map<std::string, int32_t>{};
}

int64_t CalendarWork(VxApi& api) {
  auto& market = StandinOf(api).market_data();
  // The market data's own lookups are added to the data set's probes; with no data set, only the
  // lookups count.
  return market.calendar_lookups() + (market.data_set() ? market.data_set()->calendar_probes() : 0);
}

}  // namespace pxlib::testing_hooks
