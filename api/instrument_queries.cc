// Instrument lookup and the instrument queries over filtered views of the instrument table.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "api/option_ladder.h"
#include "api/vx_python_api.h"
#include "core/commands.h"
#include "core/enum_names.h"
#include "core/fieldlog.h"
#include "core/waits.h"

namespace VxSdk2 {

namespace py = pybind11;

namespace {

using InstrumentRecord = std::shared_ptr<const pxlib::md::Instrument>;

using pxlib::md::kClassCont;
using pxlib::md::kClassFuture;
using pxlib::md::kClassIndex;
using pxlib::md::kClassOption;
constexpr double kStrikeEpsilon = 0.000001;

/// A class code that no instrument carries, for a class name that the table lacks: the filter then matches nothing.
constexpr std::int32_t kNoSuchCode = -1;

// Shared by the filters and by the class list that QueryQuotes subscribes with, so an unknown
// class name reaches both as -1.
std::int32_t CodeOrNone(const auto& table, const std::string& name) {
  return EnumCodeOf(table, name).value_or(kNoSuchCode);
}

/// The text after the first "." (the whole text when it has none).
std::string AfterFirstDot(const std::string& text) {
  // "a.b" gives "b" and "a.b.c" gives "b.c"; only the first dot splits.
  const auto dot = text.find('.');
  return dot == std::string::npos ? text : text.substr(dot + 1);
}

// True when the record lists at least one night period.
bool HasNight(const pxlib::md::Instrument& record) { return !record.night_periods.empty(); }

/// None matches anything; otherwise the flag's truth value must equal `value`.
bool FlagMatches(const py::object& flag, bool value) {
  // The None test only compares pointers, so it runs before the GIL is taken.
  if (flag.is_none()) {
    return true;
  }
  py::gil_scoped_acquire gil;  // filters may run inside pxlib runs that released the GIL
  return flag.cast<bool>() == value;
}

/// Year and month of the last exercise date text "YYYYMM...".
std::pair<int, int> ExerciseYearMonth(const pxlib::md::Instrument& record) {
  const std::string& date = record.last_exercise_date;
  // atoi stops at the first non-digit and gives 0 for none: "202406..." gives year 2024 and month
  // 6. An empty date gives year 0, month 0, so it matches only when neither a year nor a month was
  // requested.
  const int year = std::atoi(date.substr(0, std::min<std::size_t>(4, date.size())).c_str());
  const int month = date.size() > 4 ? std::atoi(date.substr(4, 2).c_str()) : 0;
  return {year, month};
}

/// The option tests shared by both option queries: underlying, option class, exercise year and month.
struct OptionTerms {
  std::string underlying_symbol;
  std::string option_class;
  std::int32_t exercise_year = 0;
  std::int32_t exercise_month = 0;

  // Empty texts and zero year or month place no constraint. A record without an underlying, or not
  // of the option class, never matches.
  bool Match(const pxlib::md::Instrument& record) const {
    if (record.underlying_symbol.empty() || record.ins_class != kClassOption) {
      return false;
    }
    if (!underlying_symbol.empty() && record.underlying_symbol != underlying_symbol) {
      return false;
    }
    if (!option_class.empty() && record.option_class != CodeOrNone(OptionClassNames, option_class)) {
      return false;
    }
    const auto [year, month] = ExerciseYearMonth(record);
    if (exercise_year != 0 && exercise_year != year) {
      return false;
    }
    return exercise_month == 0 || exercise_month == month;
  }
};

// The flag is compared with whether the character 'A' appears anywhere in the record's code.
bool HasAMatches(const py::object& has_A, const pxlib::md::Instrument& record) {
  return FlagMatches(has_A, record.code.find('A') != std::string::npos);
}

struct QueryQuotesFilter {
  std::string ins_class;
  std::string exchange_id;
  std::string product_id;
  py::object expired;
  py::object has_night;

  // Each non-empty text and each non-None flag narrows the match; all given terms must hold.
  bool operator()(const InstrumentRecord& record) const {
    if (!ins_class.empty() && record->ins_class != CodeOrNone(InsClassNames, ins_class)) {
      return false;
    }
    if (!exchange_id.empty() && record->exchange_id != exchange_id) {
      return false;
    }
    if (!FlagMatches(expired, record->expired)) {
      return false;
    }
    if (!product_id.empty()) {
      // Index and continuous records are matched on the part of their instrument_id after the
      // first dot. Other classes use their product_id field, so "x.ab" matches product "ab" only
      // for those two classes.
      const bool by_instrument_id = record->ins_class == kClassIndex || record->ins_class == kClassCont;
      const std::string product = by_instrument_id ? AfterFirstDot(record->instrument_id) : record->product_id;
      if (product != product_id) {
        return false;
      }
    }
    return FlagMatches(has_night, HasNight(*record));
  }
};

struct QueryContinuousQuotesFilter {
  std::string exchange_id;
  std::string product_id;
  py::object has_night;

  bool operator()(const InstrumentRecord& record) const {
    // Only continuous records pass. The exchange is read from the underlying's first snapshot, so
    // a requested exchange rejects any record whose underlying has none.
    if (record->ins_class != kClassCont) {
      return false;
    }
    if (!exchange_id.empty()) {
      const auto& underlying = record->underlying;
      if (!underlying || !underlying->first_snapshot || underlying->first_snapshot->exchange_id != exchange_id) {
        return false;
      }
    }
    if (!product_id.empty() && AfterFirstDot(record->instrument_id) != product_id) {
      return false;
    }
    return FlagMatches(has_night, HasNight(*record));
  }
};

struct QueryOptionsFilter {
  OptionTerms terms;
  double strike_price = 0.0;
  py::object expired;
  py::object has_A;

  bool operator()(const InstrumentRecord& record) const {
    if (!terms.Match(*record)) {
      return false;
    }
    // Skipped when the requested strike is about zero; otherwise the record's strike must lie
    // within kStrikeEpsilon of it.
    if (!(std::fabs(strike_price) < kStrikeEpsilon) && !(std::fabs(record->strike_price - strike_price) < kStrikeEpsilon)) {
      return false;
    }
    return FlagMatches(expired, record->expired) && HasAMatches(has_A, *record);
  }
};

struct QueryAllLevelOptionsFilter {
  OptionTerms terms;
  py::object has_A;

  bool operator()(const InstrumentRecord& record) const {
    // Expired options are always rejected here, whereas QueryOptions leaves expiry to its
    // `expired` flag.
    return terms.Match(*record) && !record->expired && HasAMatches(has_A, *record);
  }
};

/// Python flags captured by a filter must be released with the GIL held; the filter copies live in the view.
template <typename Filter>
std::function<bool(InstrumentRecord)> WrapFilter(Filter filter) {
  // Copying the returned std::function copies only the shared pointer, so the captured Python
  // objects are not touched when the view copies its filter; they are released once, with the last
  // copy.
  return [shared = std::make_shared<Filter>(std::move(filter))](InstrumentRecord record) { return (*shared)(record); };
}

}  // namespace

// Appends the keys of the range in map order (sorted) to `out` and returns a copy of `out`.
std::vector<std::string> CollectSymbols(
    std::map<std::string, VxPythonApi::InstrumentNode>::const_iterator first,
    std::map<std::string, VxPythonApi::InstrumentNode>::const_iterator last, std::vector<std::string>& out) {
  for (; first != last; ++first) {
    out.push_back(first->first);
  }
  return out;
}

// Looks in the local table first. On a miss, it subscribes to that one symbol and looks again,
// throwing std::invalid_argument when the subscription fails or the symbol is still absent.
VxPythonApi::InstrumentNode VxPythonApi::GetInstrument(const std::string& symbol) {
  RequireOpen();
  auto node = api_->GetNodeDb()->GetNode<pxlib::md::Instrument>(symbol);
  if (!node) {
    if (!SubscribeObjectInfo(symbol, "", "", {}, py::none(), py::none())) {
      throw std::invalid_argument("合约代码 " + symbol + " 不存在, 请检查合约代码是否填写正确.");
    }
    node = api_->GetNodeDb()->GetNode<pxlib::md::Instrument>(symbol);
    if (!node) {
      throw std::invalid_argument("合约代码 " + symbol + " 不存在, 请检查合约代码是否填写正确.");
    }
  }
  return node;
}

bool VxPythonApi::SubscribeObjectInfo(const std::string& symbol, const std::string& product_id,
                                      const std::string& exchange_id, const std::vector<std::int32_t>& ins_classes,
                                      py::object expired, py::object has_night) {
  auto command = pxlib::md::MakeSubscribeObjectInfo();
  command->request_id = NextRequestId();
  command->ins_classes = ins_classes;
  if (!symbol.empty()) {
    command->symbols.push_back(symbol);
  }
  if (!exchange_id.empty()) {
    command->exchange_ids.push_back(exchange_id);
  }
  if (!product_id.empty()) {
    command->product_ids.push_back(product_id);
  }
  // None or true asks for any expiry, false for live contracts only. A None night flag leaves the
  // command's night_filter as created.
  command->expiry_filter = (expired.is_none() || expired.cast<bool>()) ? pxlib::md::kAnyExpiry : pxlib::md::kLiveOnly;
  if (!has_night.is_none()) {
    command->night_filter = has_night.cast<bool>() ? pxlib::md::kWithNight : pxlib::md::kWithoutNight;
  }
  // In backtest the request is stamped with the api's current time, so the answer is taken as of
  // that instant; otherwise -1.
  command->as_of_ns = backtest_ ? api_->NowAsEpochNano() : -1;
  // Blocks until the reply with the GIL released; a non-zero error_code is logged and reported as
  // false.
  SyncRequestReleasingGil<pybind11::gil_scoped_release>(api_, command);
  if (command->error_code != 0) {
    fieldlog::LogError("合约信息订阅失败, " + command->error_text);
    return false;
  }
  return true;
}

// Same request pattern as SubscribeObjectInfo, for the options of a single underlying.
bool VxPythonApi::SubscribeOptionsByUnderlyingSymbol(const std::string& underlying_symbol) {
  auto command = std::make_shared<pxlib::md::SubscribeOptionsByUnderlyingSymbol>();
  command->request_id = NextRequestId();
  command->underlying_symbols = {underlying_symbol};
  command->as_of_ns = backtest_ ? api_->NowAsEpochNano() : -1;
  SyncRequestReleasingGil<pybind11::gil_scoped_release>(api_, command);
  if (command->error_code != 0) {
    fieldlog::LogError("合约信息订阅失败, " + command->error_text);
    return false;
  }
  return true;
}

std::vector<std::string> VxPythonApi::QueryQuotes(const std::string& ins_class, const std::string& exchange_id,
                                                  const std::string& product_id, py::object expired,
                                                  py::object has_night) {
  RequireOpen();
  // Without a class, futures, continuous and index contracts are subscribed; a named class
  // replaces the list with its code alone.
  std::vector<std::int32_t> classes{kClassFuture, kClassCont, kClassIndex};
  if (!ins_class.empty()) {
    classes = {CodeOrNone(InsClassNames, ins_class)};
  }
  // The result is ignored: a failed subscription has already been logged, and the query still
  // answers from the local table.
  SubscribeObjectInfo("", product_id, exchange_id, classes, expired, has_night);
  // The symbols come from a view over the local table that applies the same terms again, not from
  // the subscription's reply.
  const auto view = api_->GetNodeDb()->CreateView<pxlib::md::Instrument>(
      WrapFilter(QueryQuotesFilter{ins_class, exchange_id, product_id, expired, has_night}), nullptr);
  std::vector<std::string> symbols;
  const auto& contents = view->impl()->contents();
  return CollectSymbols(contents.begin(), contents.end(), symbols);
}

std::vector<std::string> VxPythonApi::QueryContinuousQuotes(const std::string& exchange_id,
                                                            const std::string& product_id, py::object has_night) {
  RequireOpen();
  // The exchange is not sent with the subscription; it is checked in the filter against the
  // underlying's snapshot.
  SubscribeObjectInfo("", product_id, "", {kClassCont, kClassFuture}, py::none(), has_night);
  const auto view = api_->GetNodeDb()->CreateView<pxlib::md::Instrument>(
      WrapFilter(QueryContinuousQuotesFilter{exchange_id, product_id, has_night}), nullptr);
  std::vector<std::string> symbols;
  // Each result is the underlying symbol of a continuous contract, in the order of the continuous
  // symbols.
  for (const auto& [symbol, node] : view->impl()->contents()) {
    // An entry without a published record has no main contract to report yet.
    if (node && node->first_snapshot) {
      symbols.push_back(node->first_snapshot->underlying_symbol);
    }
  }
  return symbols;
}

std::vector<std::string> VxPythonApi::QueryOptions(const std::string& underlying_symbol,
                                                   const std::string& option_class, std::int32_t exercise_year,
                                                   std::int32_t exercise_month, double strike_price,
                                                   py::object expired, py::object has_A) {
  RequireOpen();
  // The result is ignored; options already in the local table still match.
  SubscribeOptionsByUnderlyingSymbol(underlying_symbol);
  const OptionTerms terms{underlying_symbol, option_class, exercise_year, exercise_month};
  const auto view = api_->GetNodeDb()->CreateView<pxlib::md::Instrument>(
      WrapFilter(QueryOptionsFilter{terms, strike_price, expired, has_A}), nullptr);
  std::vector<std::string> symbols;
  const auto& contents = view->impl()->contents();
  return CollectSymbols(contents.begin(), contents.end(), symbols);
}

std::vector<std::vector<std::string>> VxPythonApi::QueryAllLevelOptions(
    const std::string& underlying_symbol, double underlying_price, const std::string& option_class,
    std::int32_t exercise_year, std::int32_t exercise_month, py::object has_A) {
  RequireOpen();
  SubscribeOptionsByUnderlyingSymbol(underlying_symbol);
  const OptionTerms terms{underlying_symbol, option_class, exercise_year, exercise_month};
  const auto view = api_->GetNodeDb()->CreateView<pxlib::md::Instrument>(
      WrapFilter(QueryAllLevelOptionsFilter{terms, has_A}), nullptr);
  std::vector<OptionRung> rungs;
  // The strike is read from the current record, not the first snapshot; entries without one are
  // left out of the ladder.
  for (const auto& [symbol, node] : view->impl()->contents()) {
    if (node && node->current) {
      rungs.emplace_back(node->current->strike_price, symbol);
    }
  }
  // Gives three lists: in-the-money, at-the-money and out-of-the-money symbols.
  return SplitOptionLadder(std::move(rungs), underlying_price, option_class);
}

}  // namespace VxSdk2
