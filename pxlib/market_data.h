// Market data of one api object, served from a data-set directory: the instrument catalogue, quotes built
// from ticks up to the current time, the "md_session" login state and the live push file.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/commands.h"
#include "pxlib/data_problems.h"
#include "pxlib/data_set.h"
#include "pxlib/engine.h"
#include "pxlib/push_file_tail.h"
#include "pxlib/record_recycler.h"
#include "pxlib/settlement_calendar.h"
#include "pxlib/tick_file.h"

namespace pxlib::standin {

/// Serve the market-data commands and feed quotes; every operation runs inside the api object's run.
class MarketData {
 public:
  /// Resolve the address (empty: the configuration's md_url, else the bundled set) and open the set.
  /// An unusable address leaves the market data unreachable instead of throwing.
  MarketData(const std::string& address, const std::string& configured_address, bool ready_never, bool backtest);
  // The calendar asks this object for its days: it stays where it was made.
  MarketData(const MarketData&) = delete;
  MarketData& operator=(const MarketData&) = delete;

  /// Return true when a data set was opened.
  bool reachable() const { return data_set_ != nullptr; }
  /// Return why the address's data-set directory could not be opened ("" when it was, or when the address
  /// names no directory but another kind of server).
  const std::string& open_error() const { return open_error_; }
  /// Return the address as given (for error texts).
  const std::string& address() const { return address_; }
  /// Return the opened data set, or null.
  const std::shared_ptr<DataSet>& data_set() const { return data_set_; }

  /// File the "md_session" state 0 (at api-object creation).
  void Start(EngineContext& context);
  /// Load the instruments matching every given filter, underlyings first.
  CommandOutcome SubscribeObjectInfo(EngineContext& context, const md::SubscribeObjectInfo& command);
  /// Load the options of the given underlyings ("" = all) and the underlyings.
  CommandOutcome SubscribeOptions(EngineContext& context, const md::SubscribeOptionsByUnderlyingSymbol& command);
  /// Replace the quote set; its symbols are fed from the next release on (in this same pass).
  CommandOutcome SubscribeQuote(EngineContext& context, const md::SubscribeQuote& command);
  /// Queue a pushed tick for a symbol (the push file and the test hook).
  void PushTick(const std::string& symbol, TickRow tick);

  /// Run the market-data part of one pass: session state, push file, ticks of the fed symbols due by
  /// now. Append every instrument record it filed because of a tick to `updated`.
  void Pass(EngineContext& context, const std::set<std::string>& engine_symbols,
            std::vector<std::shared_ptr<const md::Instrument>>& updated);

  /// Hand every released tick (trading day filled in) to `sink` as well, in release order, saying whether it
  /// came from the symbol's tick file (ReplayReleased gives those again) or was pushed.
  void SetTickSink(std::function<void(EngineContext&, const std::string&, const TickRow&, bool)> sink) {
    tick_sink_ = std::move(sink);
  }

  /// Hand the ticks of `symbol`'s file released so far to `each` again, in order (trading day filled in).
  void ReplayReleased(const std::string& symbol, const std::function<void(const TickRow&)>& each);

  /// Send every refused data line (file, line and reason) to `log` too; the first of each kind per file and
  /// the count of skipped lines also go to standard error (DataProblems).
  void SetRefusalLog(std::function<void(const std::string&)> log) { problems_.SetLog(std::move(log)); }
  /// In a back-test, set the replay's bounds: a quote or chart of a symbol with no tick between them is refused.
  void SetReplayRange(int64_t start_ns, int64_t end_ns) { replay_range_ = std::make_pair(start_ns, end_ns); }
  /// Return why `symbol` cannot be fed ("" when it can): its tick file cannot be opened or has no readable
  /// header, or (in a back-test) no tick of it lies in the replay's bounds; live, it has no tick file and the data
  /// set no readable push file, the only other source of ticks. The text leads with the cause, then names the
  /// symbol, in a back-test the bounds, and the file (with the line). Answers about tick files are kept: a file
  /// is read for this once.
  const std::string& FeedProblem(const std::string& symbol);
  /// Close every tick file (reporting their skipped lines); nothing is fed afterwards.
  void Close();

  /// Return the time of the first tick of a fed symbol (quote set or `engine_symbols`) or of the first
  /// settlement of the data set's calendar strictly after `now`; nothing when neither is left. The
  /// calendar is walked as a cursor: `now` never goes back in a replay.
  std::optional<int64_t> NextEventAfter(const std::set<std::string>& engine_symbols, int64_t now);
  /// Return the latest trading day ("YYYYMMDD") of the calendar that settled (17:00 UTC+8) at or before
  /// `ns` since the replay began, or "" when none did.
  const std::string& LastSettledDay(int64_t ns);

  /// Return how often the calendar searched for its next day (a test hook reads it).
  int64_t calendar_lookups() const { return calendar_.lookups(); }

  /// Return the symbols whose quotes are subscribed.
  const std::set<std::string>& quote_set() const { return quote_set_; }

  /// File an instrument of the data set (underlying first) unless the table has it; return false when
  /// the data set does not know the symbol.
  bool LoadInstrument(EngineContext& context, const std::string& symbol);

 private:
  struct FeedState {
    std::unique_ptr<TickFile> file;  // the data-set ticks not yet released; opened on the first feed
    std::string path;               // the file it reads ("" when the symbol has none)
    int64_t file_released = 0;      // ticks of the file released so far
    std::deque<TickRow> pushed;
    std::string trading_day;
    double open = 0, highest = 0, lowest = 0, last_price = 0, settlement = 0;
    double pre_close = 0, pre_settlement = 0;
    int64_t open_interest = 0, pre_open_interest = 0;
    bool has_previous_day = false;
    RecordRecycler<md::Instrument> records;  // the symbol's quote records, reused once retired
  };

  bool IsExpired(const md::Instrument& instrument, int64_t as_of, int64_t now) const;
  void SetSession(EngineContext& context, int32_t status);
  void TailPushFile(EngineContext& context, const std::set<std::string>& engine_symbols,
                    std::vector<std::shared_ptr<const md::Instrument>>& updated);
  void FeedAll(EngineContext& context, const std::set<std::string>& engine_symbols,
               std::vector<std::shared_ptr<const md::Instrument>>& updated);
  bool Feed(EngineContext& context, const std::string& symbol, FeedState& feed, int64_t now,
            std::vector<std::shared_ptr<const md::Instrument>>& updated);
  FeedState& FeedOf(const std::string& symbol) { return Opened(symbol, feeds_[symbol]); }
  FeedState& Opened(const std::string& symbol, FeedState& feed);
  int32_t CalendarDayFrom(int32_t day);

  std::string address_;
  std::string directory_;
  std::shared_ptr<DataSet> data_set_;
  bool ready_never_ = false;
  bool backtest_ = false;
  bool down_ = false;
  int32_t session_status_ = -1;  // the status last filed
  std::set<std::string> quote_set_;
  // The feeds of quote_set_ in its order (entries of feeds_, which are never erased), so that a pass need
  // not look each symbol up.
  std::vector<std::pair<const std::string*, FeedState*>> quote_feeds_;
  std::set<std::string> loading_;  // instruments whose underlyings are being loaded
  std::map<std::string, FeedState> feeds_;
  std::unique_ptr<PushFileTail> push_file_;  // live only: the lines appended after creation are news
  std::function<void(EngineContext&, const std::string&, const TickRow&, bool)> tick_sink_;
  DataProblems problems_;
  std::string open_error_;  // why the data set could not be opened
  std::optional<std::pair<int64_t, int64_t>> replay_range_;
  std::map<std::string, std::string> feed_problems_;  // FeedProblem's answers
  std::string unfed_live_;  // FeedProblem's answer for a live symbol without a tick file
  bool closed_ = false;
  int64_t push_refused_ = 0;  // push lines that could not be read
  std::string push_problem_;  // why the push file could not be read, as last reported
  // The replay's settlement calendar, over the tick files' trading days.
  SettlementCalendar calendar_{[this](int32_t from) { return CalendarDayFrom(from); }};
};

}  // namespace pxlib::standin
