// Parsing JSON that comes from outside the process (files, pushed lines, server answers).
//
// RapidJSON's recursive parser follows the nesting of the text with the C++ stack, so a text of a few hundred
// thousand "[" overflows it. Every outside text goes through `ParseJsonText`: it parses iteratively (no recursion
// whatever the text) and refuses nesting deeper than `kMaxJsonDepth`, which no document of ours comes near, so
// code that walks a parsed tree recursively stays within the stack as well.
#pragma once

#include "core/rapidjson_config.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <system_error>

namespace json_serdes {

/// Deepest nesting of arrays and objects accepted in an outside text.
inline constexpr unsigned kMaxJsonDepth = 256;

namespace detail {

/// Passes the parser's events to a document and stops the parse when the nesting passes `kMaxJsonDepth`.
class DepthLimitedHandler {
 public:
  explicit DepthLimitedHandler(rapidjson::Document& document) : document_(document) {}

  bool Null() { return document_.Null(); }
  bool Bool(bool value) { return document_.Bool(value); }
  bool Int(int value) { return document_.Int(value); }
  bool Uint(unsigned value) { return document_.Uint(value); }
  bool Int64(int64_t value) { return document_.Int64(value); }
  bool Uint64(uint64_t value) { return document_.Uint64(value); }
  bool Double(double value) { return document_.Double(value); }
  /// Numbers arrive as text when full precision is asked for: RapidJSON 1.1's own full-precision conversion
  /// reads a zero significand with an exponent ("0E89") as a huge number, so the exact conversion is done here.
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    const char* end = text + length;
    const char* digits = text + (length > 0 && text[0] == '-' ? 1 : 0);
    const bool whole = digits < end && std::all_of(digits, end, [](char c) { return c >= '0' && c <= '9'; });
    if (whole && digits != text) {
      int64_t value = 0;
      if (std::from_chars(text, end, value).ec == std::errc()) return document_.Int64(value);
    } else if (whole) {
      uint64_t value = 0;
      if (std::from_chars(text, end, value).ec == std::errc()) return document_.Uint64(value);
    }
    double value = 0;
    const auto [used, error] = std::from_chars(text, end, value);
    if (used != end) return false;
    if (error == std::errc::result_out_of_range) {
      const char* exponent = std::find_if(text, end, [](char c) { return c == 'e' || c == 'E'; });
      if (exponent + 1 >= end || exponent[1] != '-') return false;  // too big for a double
      value = digits != text ? -0.0 : 0.0;                             // too small: zero, as RapidJSON reads it
    } else if (error != std::errc()) {
      return false;
    }
    return document_.Double(value);
  }
  bool String(const char* text, rapidjson::SizeType length, bool copy) {
    return document_.String(text, length, copy);
  }
  bool Key(const char* text, rapidjson::SizeType length, bool copy) { return document_.Key(text, length, copy); }
  bool StartObject() { return Enter() && document_.StartObject(); }
  bool EndObject(rapidjson::SizeType count) {
    --depth_;
    return document_.EndObject(count);
  }
  bool StartArray() { return Enter() && document_.StartArray(); }
  bool EndArray(rapidjson::SizeType count) {
    --depth_;
    return document_.EndArray(count);
  }

  bool too_deep() const { return too_deep_; }

 private:
  bool Enter() {
    if (++depth_ > kMaxJsonDepth) too_deep_ = true;
    return !too_deep_;
  }

  rapidjson::Document& document_;
  unsigned depth_ = 0;
  bool too_deep_ = false;
};

}  // namespace detail

/// Parse `text` into `document` with the parse flags `Flags` (plus iterative parsing). Return "" on success;
/// otherwise leave `document` null and return the reason, with the byte offset where the text went wrong.
template <unsigned Flags = kJsonParseFlags>
std::string ParseJsonText(rapidjson::Document& document, std::string_view text) {
  rapidjson::MemoryStream memory(text.data(), text.size());
  rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(memory);
  rapidjson::Reader reader;
  detail::DepthLimitedHandler handler(document);
  rapidjson::ParseResult result;
  auto generate = [&](rapidjson::Document&) {
    constexpr unsigned kNumbers = (Flags & rapidjson::kParseFullPrecisionFlag) ? rapidjson::kParseNumbersAsStringsFlag : 0;
    result = reader.Parse<Flags | kNumbers | rapidjson::kParseIterativeFlag>(stream, handler);
    return !result.IsError();
  };
  document.SetNull();
  document.Populate(generate);
  if (!result.IsError()) return {};
  document.SetNull();
  const std::string offset = std::to_string(result.Offset());
  if (handler.too_deep()) {
    return "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels at offset " + offset;
  }
  return "JSON error at offset " + offset + ": " + rapidjson::GetParseError_En(result.Code());
}

}  // namespace json_serdes
