// Reading data-set directories; see data_set.h.
#include "pxlib/data_set.h"

#include "core/json_parse.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "pxlib/clock.h"

#ifndef PXLIB_SOURCE_DATA_DIR
#define PXLIB_SOURCE_DATA_DIR ""
#endif

namespace pxlib::standin {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Data-set texts are plain JSON: no NaN or Infinity tokens.
std::string ParseOutsideJson(rapidjson::Document& document, std::string_view text) {
  return json_serdes::ParseJsonText<rapidjson::kParseDefaultFlags>(document, text);
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream buffer;
  buffer << file.rdbuf();
  text = buffer.str();
  return !file.bad();
}

int32_t ClassCode(const std::string& name) {
  static const std::map<std::string, int32_t> codes = {{"CONT", 1},   {"FUTURE", 2}, {"OPTION", 4},
                                                       {"COMBINE", 8}, {"INDEX", 16}, {"SPOT", 32},
                                                       {"STOCK", 64},  {"BOND", 128}, {"FUND", 256}};
  const auto it = codes.find(name);
  if (it == codes.end()) throw std::invalid_argument("unknown ins_class " + name);
  return it->second;
}

std::string Text(const rapidjson::Value& object, const char* key) {
  const auto it = object.FindMember(key);
  if (it == object.MemberEnd() || it->value.IsNull()) return {};
  if (!it->value.IsString()) throw std::invalid_argument(std::string(key) + " must be a string");
  return {it->value.GetString(), it->value.GetStringLength()};
}

double Number(const rapidjson::Value& object, const char* key, double fallback) {
  const auto it = object.FindMember(key);
  if (it == object.MemberEnd() || it->value.IsNull()) return fallback;
  if (it->value.IsString() && it->value.GetStringLength() == 0) return fallback;
  if (!it->value.IsNumber()) throw std::invalid_argument(std::string(key) + " must be a number");
  return it->value.GetDouble();
}

int32_t Int(const rapidjson::Value& object, const char* key) {
  const double value = Number(object, key, 0);
  if (value != std::floor(value) || std::fabs(value) > 2147483647.0) {
    throw std::invalid_argument(std::string(key) + " must be a 32-bit integer");
  }
  return static_cast<int32_t>(value);
}

int64_t DateTime(const rapidjson::Value& object, const char* key) {
  const std::string text = Text(object, key);
  return text.empty() ? 0 : ParseChinaDateTime(text);
}

std::vector<std::vector<std::string>> Periods(const rapidjson::Value& periods, const char* which) {
  std::vector<std::vector<std::string>> result;
  if (periods.IsNull()) return result;
  if (!periods.IsArray()) throw std::invalid_argument(std::string("trading_time.") + which + " must be a list");
  for (const auto& period : periods.GetArray()) {
    if (!period.IsArray() || period.Size() != 2 || !period[0].IsString() || !period[1].IsString()) {
      throw std::invalid_argument(std::string("trading_time.") + which + " holds [start, end] pairs");
    }
    result.push_back({period[0].GetString(), period[1].GetString()});
  }
  return result;
}

std::shared_ptr<md::Instrument> InstrumentFrom(const rapidjson::Value& object) {
  if (!object.IsObject()) throw std::invalid_argument("an instrument must be an object");
  auto record = std::make_shared<md::Instrument>();
  record->symbol = Text(object, "symbol");
  if (record->symbol.empty()) throw std::invalid_argument("an instrument needs a symbol");
  try {
    record->exchange_id = Text(object, "exchange_id");
    record->ins_class = ClassCode(Text(object, "ins_class"));
    if (const auto time = object.FindMember("trading_time"); time != object.MemberEnd()) {
      if (!time->value.IsObject()) throw std::invalid_argument("trading_time must be an object");
      if (const auto day = time->value.FindMember("day"); day != time->value.MemberEnd()) {
        record->day_periods = Periods(day->value, "day");
      }
      if (const auto night = time->value.FindMember("night"); night != time->value.MemberEnd()) {
        record->night_periods = Periods(night->value, "night");
      }
    }
    record->instrument_id = Text(object, "instrument_id");
    record->instrument_name = Text(object, "instrument_name");
    record->code = Text(object, "code");
    record->price_tick = Number(object, "price_tick", 0);
    record->price_decs = Int(object, "price_decs");
    if (const auto expired = object.FindMember("expired"); expired != object.MemberEnd()) {
      if (!expired->value.IsBool()) throw std::invalid_argument("expired must be true or false");
      record->expired = expired->value.GetBool();
    }
    record->underlying_symbol = Text(object, "underlying_symbol");
    record->volume_multiple = Number(object, "volume_multiple", 0);
    record->max_market_order_volume = Int(object, "max_market_order_volume");
    record->max_limit_order_volume = Int(object, "max_limit_order_volume");
    record->expire_datetime = DateTime(object, "expire_datetime");
    record->last_exercise_datetime = DateTime(object, "last_exercise_datetime");
    record->last_exercise_date = Text(object, "last_exercise_date");
    const std::string option_class = Text(object, "option_class");
    record->option_class = option_class == "CALL" ? 1 : option_class == "PUT" ? 2 : 0;
    record->strike_price = Number(object, "strike_price", 0);
    const std::string exercise_type = Text(object, "exercise_type");
    record->exercise_type = exercise_type == "A" ? 1 : exercise_type == "E" ? 2 : 0;
    record->delivery_year = Int(object, "delivery_year");
    record->delivery_month = Int(object, "delivery_month");
    record->product_id = Text(object, "product_id");
    record->margin = Number(object, "margin", 0);
    record->commission = Number(object, "commission", 0);
  } catch (const std::invalid_argument& error) {
    throw std::invalid_argument(record->symbol + ": " + error.what());
  }
  // The quote half starts empty: no price is known before the first tick.
  for (double* price : {&record->ask_price1, &record->bid_price1, &record->ask_price2, &record->bid_price2,
                        &record->ask_price3, &record->bid_price3, &record->ask_price4, &record->bid_price4,
                        &record->ask_price5, &record->bid_price5, &record->last_price, &record->highest,
                        &record->lowest, &record->pre_close, &record->open, &record->close, &record->average,
                        &record->settlement}) {
    *price = kNaN;
  }
  record->upper_limit = Number(object, "upper_limit", kNaN);
  record->lower_limit = Number(object, "lower_limit", kNaN);
  record->pre_settlement = Number(object, "pre_settlement", kNaN);
  return record;
}

double CellNumber(const std::string& cell, double fallback) {
  if (cell.empty()) return fallback;
  size_t used = 0;
  const double value = std::stod(cell, &used);
  if (used != cell.size()) throw std::invalid_argument("not a number: " + cell);
  return value;
}

// A count from a number: absent (NaN) reads 0; a value outside T's range is refused, since converting it is
// undefined.
template <typename T>
T CountOf(const std::string& name, double value) {
  if (std::isnan(value)) return 0;
  const double limit = -static_cast<double>(std::numeric_limits<T>::min());  // 2^31 or 2^63, exactly
  if (!(value >= -limit && value < limit)) throw std::invalid_argument(name + " out of range");
  return static_cast<T>(value);
}

// Fill one tick field from a named value; shared by the CSV and the pushed-JSON readers.
void SetTickField(TickRow& tick, const std::string& name, double value, const std::string& text) {
  if (name == "datetime") {
    tick.datetime = ParseChinaDateTime(text);
  } else if (name == "trading_day") {
    tick.trading_day = text;
  } else if (name == "last_price") {
    tick.last_price = value;
  } else if (name == "volume") {
    tick.volume = CountOf<int64_t>(name, value);
  } else if (name == "amount") {
    tick.amount = value;
  } else if (name == "open_interest") {
    tick.open_interest = CountOf<int64_t>(name, value);
  } else if (name == "upper_limit") {
    tick.upper_limit = value;
  } else if (name == "lower_limit") {
    tick.lower_limit = value;
  } else if (name == "settlement") {
    tick.settlement = value;
  } else if (name.size() == 10 && (name.rfind("bid_price", 0) == 0 || name.rfind("ask_price", 0) == 0) &&
             name[9] >= '1' && name[9] <= '5') {
    (name[0] == 'b' ? tick.bid_price : tick.ask_price)[name[9] - '1'] = value;
  } else if (name.size() == 11 && (name.rfind("bid_volume", 0) == 0 || name.rfind("ask_volume", 0) == 0) &&
             name[10] >= '1' && name[10] <= '5') {
    (name[0] == 'b' ? tick.bid_volume : tick.ask_volume)[name[10] - '1'] =
        CountOf<int32_t>(name, value);
  } else if (name != "symbol") {
    throw std::invalid_argument("unknown tick field " + name);
  }
}

}  // namespace

std::vector<std::string> SplitCsvLine(const std::string& line) {
  std::vector<std::string> cells;
  size_t start = 0;
  for (;;) {
    const size_t comma = line.find(',', start);
    cells.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (!cells.empty() && !cells.back().empty() && cells.back().back() == '\r') cells.back().pop_back();
  return cells;
}

TickRow ParseTickCsvLine(const std::vector<std::string>& header, const std::string& line) {
  const auto cells = SplitCsvLine(line);
  if (cells.size() != header.size()) throw std::invalid_argument("wrong number of cells");
  TickRow tick;
  try {
    for (size_t i = 0; i < cells.size(); ++i) {
      const bool text_field = header[i] == "datetime" || header[i] == "trading_day";
      SetTickField(tick, header[i], text_field ? 0 : CellNumber(cells[i], kNaN), cells[i]);
    }
  } catch (const std::invalid_argument&) {
    throw;
  } catch (const std::exception& error) {  // std::stod's out_of_range among them
    throw std::invalid_argument(error.what());
  }
  return tick;
}

namespace {

std::vector<TickRow> ReadTicks(const std::string& path) {
  std::vector<TickRow> ticks;
  std::ifstream file(path);
  if (!file) return ticks;
  std::string line;
  if (!std::getline(file, line)) return ticks;
  const auto header = SplitCsvLine(line);
  int line_number = 1;
  while (std::getline(file, line)) {
    ++line_number;
    if (line.empty() || line == "\r") continue;
    try {
      ticks.push_back(ParseTickCsvLine(header, line));
    } catch (const std::invalid_argument& error) {
      throw DataSetUnreachable(path + ":" + std::to_string(line_number) + ": " + error.what());
    }
  }
  return ticks;
}

}  // namespace

TickRow::TickRow() {
  for (int i = 0; i < 5; ++i) bid_price[i] = ask_price[i] = kNaN;
  upper_limit = lower_limit = settlement = kNaN;
}

int64_t ParseChinaDateTime(const std::string& text) {
  // "YYYY-MM-DD HH:MM:SS" with an optional fraction of up to nine digits.
  const size_t dot = text.find('.');
  const std::string whole = text.substr(0, dot);
  int64_t nanos = 0;
  if (dot != std::string::npos) {
    const std::string fraction = text.substr(dot + 1);
    if (fraction.empty() || fraction.size() > 9) throw std::invalid_argument("bad date-time " + text);
    for (size_t i = 0; i < 9; ++i) {
      const char c = i < fraction.size() ? fraction[i] : '0';
      if (c < '0' || c > '9') throw std::invalid_argument("bad date-time " + text);
      nanos = nanos * 10 + (c - '0');
    }
  }
  return ParseLocalDateTime(whole.c_str(), nullptr, 8, 0) + nanos;
}

std::shared_ptr<md::Instrument> ParseInstrumentJson(const std::string& json_text) {
  rapidjson::Document document;
  if (const std::string error = ParseOutsideJson(document, json_text); !error.empty()) {
    throw std::invalid_argument("instrument: " + error);
  }
  return InstrumentFrom(document);
}

namespace {

TickRow TickFrom(const rapidjson::Value& document, int64_t now, std::string& symbol) {
  if (!document.IsObject()) throw std::invalid_argument("tick is not a JSON object");
  TickRow tick;
  tick.datetime = now;
  symbol = Text(document, "symbol");
  if (symbol.empty()) throw std::invalid_argument("tick needs a symbol");
  for (auto it = document.MemberBegin(); it != document.MemberEnd(); ++it) {
    const std::string name(it->name.GetString(), it->name.GetStringLength());
    if (it->value.IsString()) {
      SetTickField(tick, name, kNaN, it->value.GetString());
    } else if (it->value.IsNumber()) {
      SetTickField(tick, name, it->value.GetDouble(), {});
    } else if (!it->value.IsNull()) {
      throw std::invalid_argument("tick field " + name + " must be a number or text");
    }
  }
  return tick;
}

}  // namespace

TickRow ParseTickJson(const std::string& json_text, int64_t now, std::string& symbol) {
  rapidjson::Document document;
  if (const std::string error = ParseOutsideJson(document, json_text); !error.empty()) {
    throw std::invalid_argument("tick: " + error);
  }
  return TickFrom(document, now, symbol);
}

PushEvent ParsePushLine(const std::string& line, int64_t now) {
  rapidjson::Document document;
  if (const std::string error = ParseOutsideJson(document, line); !error.empty()) {
    throw std::invalid_argument(error);
  }
  if (!document.IsObject() || document.MemberCount() != 1) {
    throw std::invalid_argument("a push line is one JSON object with one member");
  }
  const auto& member = *document.MemberBegin();
  const std::string name(member.name.GetString(), member.name.GetStringLength());
  PushEvent event;
  if (name == "tick") {
    event.kind = PushEvent::Kind::kTick;
    event.tick = TickFrom(member.value, now, event.symbol);
  } else if (name == "instrument") {
    event.kind = PushEvent::Kind::kInstrument;
    event.instrument = InstrumentFrom(member.value);
  } else if (name == "notice" && member.value.IsString()) {
    event.kind = PushEvent::Kind::kNotice;
    event.text = member.value.GetString();
  } else if (name == "md" && member.value.IsString() && (member.value == "down" || member.value == "up")) {
    event.kind = member.value == "down" ? PushEvent::Kind::kMarketDataDown : PushEvent::Kind::kMarketDataUp;
  } else {
    throw std::invalid_argument("unknown push line " + name);
  }
  return event;
}

std::shared_ptr<DataSet> DataSet::Open(const std::string& directory) {
  std::string text;
  const std::string path = directory + "/instruments.json";
  if (!ReadFile(path, text)) throw DataSetUnreachable(path + ": cannot be read");
  rapidjson::Document document;
  if (const std::string error = ParseOutsideJson(document, text); !error.empty()) {
    throw DataSetUnreachable(path + ": " + error);
  }
  const rapidjson::Value* list = &document;
  if (document.IsObject()) {
    const auto it = document.FindMember("instruments");
    if (it == document.MemberEnd()) throw DataSetUnreachable(path + ": no instruments list");
    list = &it->value;
  }
  if (!list->IsArray()) throw DataSetUnreachable(path + ": instruments must be a list");
  std::shared_ptr<DataSet> set(new DataSet(directory));
  for (const auto& entry : list->GetArray()) {
    try {
      set->PutInstrument(InstrumentFrom(entry));
    } catch (const std::invalid_argument& error) {
      throw DataSetUnreachable(path + ": " + error.what());
    }
  }
  return set;
}

void DataSet::PutInstrument(std::shared_ptr<const md::Instrument> instrument) {
  instruments_[instrument->symbol] = std::move(instrument);
}

const std::vector<TickRow>& DataSet::Ticks(const std::string& symbol) {
  const auto found = ticks_.find(symbol);
  if (found != ticks_.end()) return found->second;
  // Symbols name files; refuse anything that could leave the ticks directory.
  std::vector<TickRow> ticks;
  if (symbol.find('/') == std::string::npos && symbol.find("..") == std::string::npos && !symbol.empty()) {
    ticks = ReadTicks(directory_ + "/ticks/" + symbol + ".csv");
  }
  if (ticks.empty()) {
    const auto instrument = instruments_.find(symbol);
    if (instrument != instruments_.end() && instrument->second->ins_class == 1 &&
        !instrument->second->underlying_symbol.empty() && instrument->second->underlying_symbol != symbol) {
      ticks = Ticks(instrument->second->underlying_symbol);
    }
  }
  for (const auto& tick : ticks) calendar_.insert(tick.trading_day);
  return ticks_.emplace(symbol, std::move(ticks)).first->second;
}

std::string DataSetDirectoryOf(const std::string& address) {
  if (address.rfind("file://", 0) == 0) {
    // file:///abs/path or file://localhost/abs/path
    const std::string rest = address.substr(7);
    if (rest.rfind("localhost/", 0) == 0) return rest.substr(9);
    return rest.empty() || rest[0] != '/' ? std::string() : rest;
  }
  if (address.rfind("file:", 0) == 0) return address.substr(5);
  const size_t colon = address.find(':');
  const size_t slash = address.find('/');
  if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) return {};  // another scheme
  return address;
}

std::string BundledDataSetDirectory() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&BundledDataSetDirectory), &info) != 0 && info.dli_fname != nullptr) {
    std::string library(info.dli_fname);
    const size_t slash = library.rfind('/');
    if (slash != std::string::npos) {
      const std::string beside = library.substr(0, slash) + "/vxsdk2_data/bundled";
      if (IsDirectory(beside)) return beside;
    }
  }
  const std::string source = PXLIB_SOURCE_DATA_DIR;
  if (!source.empty() && IsDirectory(source + "/bundled")) return source + "/bundled";
  return {};
}

}  // namespace pxlib::standin
