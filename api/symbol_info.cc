// The symbol information query; see symbol_info.h.
#include "api/symbol_info.h"

#include <stdexcept>

namespace py = pybind11;

namespace VxSdk2 {

// Each AddItem call pairs a record field with its JSON key. InstrumentsToJson runs this with
// writing set, so the fields are written out, not filled in.
void DefineStruct(InstrumentSerializer* s, pxlib::md::Instrument& record) {
  s->AddItemString(record.instrument_id, "instrument_id");
  s->AddItemString(record.instrument_name, "instrument_name");
  s->AddItemString(record.exchange_id, "exchange_id");
  s->AddItemString(record.product_id, "product_id");
  s->AddItemDouble(record.price_tick, "price_tick");
  s->AddItemDouble(record.volume_multiple, "volume_multiple");
  s->AddItemInt(record.max_limit_order_volume, "max_limit_order_volume");
  s->AddItemInt(record.max_market_order_volume, "max_market_order_volume");
  // The underlying is named by the symbol its published record shows, as a Quote of it would.
  std::string underlying_symbol;
  // Both links are checked. An instrument with no underlying, or one whose underlying has no
  // published snapshot, gets an empty string.
  if (record.underlying && record.underlying->first_snapshot) underlying_symbol = record.underlying->first_snapshot->symbol;
  s->AddItemString(underlying_symbol, "underlying_symbol");
  s->AddItemDouble(record.strike_price, "strike_price");
  s->AddItemBool(record.expired, "expired");
  // Nanoseconds become float seconds: 1700000000000000000 gives 1700000000.0.
  double expire_seconds = static_cast<double>(record.expire_datetime) / 1e9;
  s->AddItemDouble(expire_seconds, "expire_datetime");
  s->AddItemInt(record.delivery_year, "delivery_year");
  s->AddItemInt(record.delivery_month, "delivery_month");
  double last_exercise_seconds = static_cast<double>(record.last_exercise_datetime) / 1e9;
  s->AddItemDouble(last_exercise_seconds, "last_exercise_datetime");
  s->AddItemDouble(record.upper_limit, "upper_limit");
  s->AddItemDouble(record.lower_limit, "lower_limit");
  s->AddItemDouble(record.pre_settlement, "pre_settlement");
  s->AddItemInt(record.pre_open_interest, "pre_open_interest");
  s->AddItemDouble(record.pre_close, "pre_close");
}

std::string InstrumentsToJson(std::vector<pxlib::md::Instrument>& records) {
  InstrumentSerializer serializer;
  // Writing mode must be set before ProcessArray, which then turns the records into the document's
  // array. An empty vector gives an empty array.
  serializer.set_writing(true);
  serializer.ProcessArray(records, serializer.document());
  std::string text;
  serializer.SerializerToJsonText(text);
  return text;
}

std::string QuerySymbolInfoJson(
    py::handle symbol,
    const std::function<std::shared_ptr<pxlib::ContentNode<pxlib::md::Instrument>>(const std::string&)>& get_instrument) {
  std::vector<pxlib::md::Instrument> records;
  const auto add = [&](const std::string& text) {
    const auto node = get_instrument(text);
    // A null node, or one with no current record, stops the whole query. Nothing is returned for
    // the symbols already added.
    if (!node || !node->current) throw std::invalid_argument("合约代码不存在: " + text);
    // A copy of the current record is taken, so the JSON shows the value at query time. A symbol
    // listed twice appears twice.
    records.push_back(*node->current);
  };
  if (py::isinstance<py::list>(symbol)) {
    // Each item goes through py::str, so a non-string item such as 123 is looked up as "123"
    // rather than rejected.
    for (py::handle item : symbol) add(py::str(item).cast<std::string>());
  } else if (py::isinstance<py::str>(symbol)) {
    add(symbol.cast<std::string>());
  } else {
    // Any other type, a tuple for example, lands here.
    throw std::logic_error("参数错误, symbol 仅支持 str 和 list 类型");
  }
  return InstrumentsToJson(records);
}

}  // namespace VxSdk2
