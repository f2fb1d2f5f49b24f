// The performance report of one account at the end of a back-test: trades, daily funds and summary ratios.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/future_records.h"
#include "core/pxlib_api.h"

namespace VxSdk2 {

/// Result of a profit report; ratios are fractions (the printed lines show percentages).
struct ProfitStatistics {
  bool computed = false;
  double annualised_return = 0;
  double final_balance = 0;  ///< balance of the last snapshot read
  double initial_balance = 0;
  double losing_amount = 0;   ///< sum of the matched losses in money, <= 0
  double losing_volume = 0;   ///< matched hands with a negative gain
  double max_drawdown = 0;
  double profit_loss_ratio = 0;
  double winning_amount = 0;  ///< sum of the matched gains in money
  double winning_volume = 0;  ///< matched hands with a gain of 0 or more
  double return_ratio = 0;
  double sharpe_ratio = 0;  ///< annualised
  double winning_rate = 0;
};

/// Build the report of one account from the history the library kept during the replay.
///
/// Every trade record of the history is listed and matched, whatever its account; snapshots are read for the
/// report's account only. The opening trades' volumes are used up by matching, so a report runs once.
class ProfitReport {
 public:
  /// Hours east of UTC of the dates and times the report shows.
  static constexpr int32_t kReportHoursEast = 8;
  /// Trading days in a year.
  static constexpr double kTradingDaysPerYear = 250;
  /// Risk-free return of one trading day.
  static constexpr double kDailyRiskFreeRate = 0.0001;

  /// Prepare the report of `account_key`; nothing is printed when `quiet`.
  ProfitReport(std::shared_ptr<pxlib::VxApi> api, bool quiet, std::string account_key, double initial_balance);

  /// Read the history, print it unless quiet, match the trades and compute the ratios; needs the GIL. Errors
  /// raised by Python's print propagate, and so does Ctrl-C: the report checks for signals at every record it
  /// reads (printed or not) and once more at its end, and stops with what the signal handler raised
  /// (KeyboardInterrupt), so that a long report neither hides the interrupt nor prints on after it.
  std::shared_ptr<ProfitStatistics> Report();

 private:
  void ReadTrades();
  void ReadSnapshots();
  void MatchCloses();
  void ComputeRatios(std::vector<double> daily_returns);
  void PrintSummary() const;
  /// Return the records of the whole history range (empty without a store).
  pxlib::AccountHisStore::Records LoadAll() const;
  /// Return the volume multiple of the published instrument of `symbol`, or nothing when there is none.
  std::optional<double> VolumeMultiple(const std::string& symbol) const;
  void Print(const std::string& line) const;
  /// Raise what a pending signal's handler raises, or an interrupt held from a Python call of the library.
  void StopWhenInterrupted() const;

  std::shared_ptr<pxlib::VxApi> api_;
  std::string account_key_;
  bool quiet_;
  std::shared_ptr<pxlib::AccountHisStore> history_;
  std::vector<pxlib::future::Trade> opens_;
  std::vector<pxlib::future::Trade> closes_;
  std::vector<double> daily_returns_;
  std::shared_ptr<ProfitStatistics> statistics_;
};

/// Format a number as a stream does by default: six significant digits, trailing zeros dropped.
std::string FormatReportNumber(double value);
/// Format a number in fixed notation with six decimals.
std::string FormatReportFixed(double value);

}  // namespace VxSdk2
