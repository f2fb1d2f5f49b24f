// The symbol information query: instrument records of one symbol or a list of symbols as one JSON array.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "core/content_node.h"
#include "core/json_serdes.h"
#include "core/md_records.h"

namespace VxSdk2 {

/// Write-only serialiser of instrument records for the symbol information table.
class InstrumentSerializer : public json_serdes::Serializer<InstrumentSerializer> {
 public:
  InstrumentSerializer() = default;
};

/// Describe one instrument record as the members of one row of the symbol information table.
void DefineStruct(InstrumentSerializer* serializer, pxlib::md::Instrument& record);

/// Return the records as one compact JSON array of objects, one per record, in order.
std::string InstrumentsToJson(std::vector<pxlib::md::Instrument>& records);

/// Validate each symbol of `symbol` (a str or a list) with `get_instrument`, which throws for an unknown one,
/// and return the JSON array of copies of their current records; any other type throws std::logic_error.
std::string QuerySymbolInfoJson(
    pybind11::handle symbol,
    const std::function<std::shared_ptr<pxlib::ContentNode<pxlib::md::Instrument>>(const std::string&)>& get_instrument);

}  // namespace VxSdk2
