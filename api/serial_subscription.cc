// Tick and K-line serial requests; see serial_subscription.h.
#include "api/serial_subscription.h"

#include <stdexcept>

#include "accounts/gil_requests.h"
#include "api/replay_first_wait.h"
#include "core/commands.h"
#include "core/fieldlog.h"

namespace VxSdk2 {
namespace {

// Seconds in a day: a K-line duration above it must be a whole number of days.
constexpr int32_t kDaySeconds = 86400;
// Nanoseconds per second, for the chart's duration_ns.
constexpr int64_t kSecondNs = 1'000'000'000;

std::shared_ptr<pxlib::md::SubscribeChartLatest> MakeChartRequest(const SerialSource& source,
                                                                   const std::string& symbol,
                                                                   const std::string& chart_id_head,
                                                                   int64_t duration_ns, int32_t length) {
  auto command = pxlib::md::MakeSubscribeChartLatest();
  command->symbols = {symbol};
  // The chart id is the head plus a number newly drawn from the shared engine.
  command->chart_id = chart_id_head + std::to_string((*source.random)());
  // 0 for a tick chart; the bar length in nanoseconds for a K-line chart.
  command->duration_ns = duration_ns;
  command->length = length;
  return command;
}

bool ChartLookupPaused(const SerialSource& source) {
  // While the back-test status is kBackTestAttached each slice skips the chart lookup, and
  // MoveReplayTowardsData does nothing in that status either.
  return source.backtest && source.backtest->GetStatus() == pxlib::md::kBackTestAttached;
}

// Run pxlib in slices, interpreter lock held, until the buffer's first data arrived; `find_chart` sets the
// chart and refreshes.
template <typename Buffer>
void WaitForFirstData(const SerialSource& source, const Buffer& buffer, const std::function<void()>& find_chart,
                      const std::string& timeout_text) {
  WaitHoldingGil(
      source.api, [&] { return buffer->last_id() != -1; }, source.wait_limit, timeout_text,
      [&] {
        // The lookup comes first, so the replay clock moves only while the chart still has no
        // data; a replay that finished without it throws timeout_text.
        if (!ChartLookupPaused(source)) find_chart();
        if (buffer->last_id() == -1) MoveReplayTowardsData(source.backtest.get(), timeout_text);
      });
}

}  // namespace

// Example: "ab" and 60 give "ab60".
std::string KlineSerialKey(const std::string& symbol, int32_t duration_seconds) {
  return symbol + std::to_string(duration_seconds);
}

std::shared_ptr<TickWrapper> GetTickSerial(const SerialSource& source, TickSerialMap& serials,
                                           const std::string& symbol, int32_t data_length) {
  // The symbol is checked before the length, so an unknown symbol fails first.
  source.check_symbol(symbol);
  if (data_length <= 0) {
    throw std::invalid_argument("Tick 数据序列长度 " + std::to_string(data_length) + " 错误, 请检查序列长度是否填写正确.");
  }
  // An existing buffer is returned as it is, whatever data_length this call asked for.
  if (const auto found = serials.find(symbol); found != serials.end()) return found->second;

  // The buffer joins the map only once its first data arrived: a refused or timed-out subscription leaves
  // nothing behind, so that a later request subscribes and waits anew instead of getting zeros for good.
  auto buffer = std::make_shared<TickWrapper>(data_length);
  const auto command = MakeChartRequest(source, symbol, "vxsdk2_sub_tick_" + SanitizeName(symbol), 0, data_length);
  // Sent and waited for with the GIL held; a non-zero error_code throws with pxlib's text.
  SendAndWaitHoldingGil(source.api, command);
  if (command->error_code != 0) {
    fieldlog::LogInfoMessage("req_subscribe_tick failed");
    throw std::runtime_error("订阅 " + symbol + " 的 Tick 失败: " + command->error_text);
  }
  WaitForFirstData(
      source, buffer,
      [&] {
        // Each slice reads the chart root anew, since the tick chart may appear only after the
        // subscription is served; a null chart makes Refresh return without data.
        const auto root = source.api->GetChartData();
        const auto* node = root && root->charts ? root->charts->ticks.Find(symbol) : nullptr;
        buffer->set_chart(node ? *node : nullptr);
        buffer->Refresh();
      },
      "获取 " + symbol + " 的 Tick 超时, 请检查客户端及网络是否正常.");
  // Inserted only after last_id() left -1.
  serials[symbol] = buffer;
  return buffer;
}

std::shared_ptr<KlineWrapper> GetKlineSerial(const SerialSource& source, KlineSerialMap& serials,
                                             const std::string& symbol, int32_t duration_seconds,
                                             int32_t data_length) {
  source.check_symbol(symbol);
  if (data_length < 1) throw std::invalid_argument("K 线数据序列长度错误, 请检查参数是否填写正确.");
  // Example: 60 and 86400 pass, 172800 passes as two whole days, and 90000 fails because 90000 %
  // 86400 is 3600.
  if (duration_seconds < 1 || (duration_seconds > kDaySeconds && duration_seconds % kDaySeconds != 0)) {
    throw std::invalid_argument("K 线数据周期 " + std::to_string(duration_seconds) + " 错误, 请检查参数是否填写正确.");
  }
  const std::string key = KlineSerialKey(symbol, duration_seconds);
  if (const auto found = serials.find(key); found != serials.end()) return found->second;

  auto buffer = std::make_shared<KlineWrapper>(duration_seconds, data_length);  // joins the map on success only
  // Widened to int64 before multiplying: one day is 86400e9 ns, far past the int32 range.
  const int64_t duration_ns = static_cast<int64_t>(duration_seconds) * kSecondNs;
  const auto command =
      MakeChartRequest(source, symbol, "vxsdk2_sub_kline_" + SanitizeName(key), duration_ns, data_length);
  SendAndWaitHoldingGil(source.api, command);
  if (command->error_code != 0) {
    fieldlog::Logger& logger = fieldlog::LogInfo();
    logger.AppendField("msg", "req_subscribe_kline failed");
    logger.Emit(fieldlog::kLevelInfo);
    throw std::runtime_error("订阅 " + symbol + " (" + std::to_string(duration_seconds) + ") 的K线失败: " +
                             command->error_text);
  }
  WaitForFirstData(
      source, buffer,
      [&] {
        const auto root = source.api->GetChartData();
        const auto* symbol_node = root && root->charts ? root->charts->klines.Find(symbol) : nullptr;
        // The chart is set only once the symbol's node exists; until then Refresh finds no chart
        // and returns.
        if (symbol_node && *symbol_node) {
          const auto* chart = (*symbol_node)->durations.Find(duration_ns);
          buffer->set_chart(chart ? *chart : nullptr);
        }
        buffer->Refresh();
      },
      "获取 " + symbol + " (" + std::to_string(duration_seconds) + ") 的K线超时，请检查客户端及网络是否正常.");
  serials[key] = buffer;
  return buffer;
}

bool IsSerialChanging(pxlib::VxApi& api, const TickSerialMap& ticks, KlineSerialMap& klines, const std::string& kind,
                      const std::string& key, const std::string* field) {
  // Only "tick" selects the tick map; any other kind is looked up as a K-line key.
  if (kind == "tick") {
    const auto found = ticks.find(key);
    if (found == ticks.end() || !found->second->chart()) return false;
    const auto root = api.GetChartData();
    // The tick chart counts as changed when its mark has reached the chart root's mark.
    return root && found->second->chart()->update_mark >= root->update_mark;
  }
  const auto found = klines.find(key);
  if (found == klines.end()) return false;
  KlineWrapper& serial = *found->second;
  // A new bar counts as a change whatever field is asked for.
  if (serial.new_bar()) return true;
  // operator[] adds an unknown field as unchanged, so an unknown name gives false; this is why
  // klines is taken non-const.
  if (field) return serial.field_changes()[*field].changed;
  for (const auto& entry : serial.field_changes()) {
    if (entry.second.changed) return true;
  }
  return false;
}

void RefreshSerials(TickSerialMap& ticks, KlineSerialMap& klines) {
  for (auto& entry : ticks) {
    // A tick buffer without a chart is skipped; K-line buffers check their chart inside Refresh.
    if (entry.second->chart()) entry.second->Refresh();
  }
  for (auto& entry : klines) entry.second->Refresh();
}

}  // namespace VxSdk2
