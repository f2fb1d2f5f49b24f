// RapidJSON configuration and the project's JSON text writer. Include this header instead of any
// RapidJSON header, and before any of them, so every translation unit sees the same configuration.
#pragma once

#ifdef RAPIDJSON_RAPIDJSON_H_
#error "core/rapidjson_config.h must be included before any RapidJSON header"
#endif

// Let values be built from and compared with std::string.
#define RAPIDJSON_HAS_STDSTRING 1


#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>

namespace json_serdes {

/// Parse flags for our documents: doubles are read exactly (RapidJSON's fast default may be one unit in the
/// last place off), and the bare tokens Infinity and -Infinity that our writer emits read back.
inline constexpr unsigned kJsonParseFlags = rapidjson::kParseFullPrecisionFlag | rapidjson::kParseNanAndInfFlag;

/// Compact JSON writer whose doubles are written by `WriteJsonDouble`.
///
/// Finite doubles get RapidJSON's shortest round-trip text (a whole number keeps ".0"); NaN becomes the
/// JSON string "-" so the text stays parseable; infinities become the bare tokens Infinity and -Infinity.
class JsonTextWriter : public rapidjson::Writer<rapidjson::StringBuffer> {
 public:
  using Base = rapidjson::Writer<rapidjson::StringBuffer>;

  /// Write compactly into `buffer` with RapidJSON's default nesting stack and 324 decimal places.
  explicit JsonTextWriter(rapidjson::StringBuffer& buffer) : Base(buffer) {
    SetMaxDecimalPlaces(Base::kDefaultMaxDecimalPlaces);
  }

  /// Write one double value, after the separator the value needs.
  bool Double(double value) {
    Prefix(rapidjson::kNumberType);
    return EndValue(WriteJsonDouble(value));
  }

  /// Write the text of one double at the current position; every double has a text, so this never fails.
  bool WriteJsonDouble(double value) {
    if (std::isnan(value)) {
      os_->Put('"');
      os_->Put('-');
      os_->Put('"');
      return true;
    }
    if (std::isinf(value)) {
      const char* token = value < 0 ? "-Infinity" : "Infinity";
      for (const char* p = token; *p != '\0'; ++p) os_->Put(*p);
      return true;
    }
    return WriteDouble(value);
  }
};

}  // namespace json_serdes
