#include "core/json_serdes.h"

#include "core/json_parse.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace json_serdes {

namespace {

// A typical record's text fits without the buffer growing.
constexpr size_t kInitialTextCapacity = 2048;

// True when `number` is a whole value inside [low, high] (both limits are exactly representable doubles).
bool IsWholeWithin(double number, double low, double high) {
  return std::isfinite(number) && number == std::trunc(number) && number >= low && number <= high;
}

}  // namespace

SerializerBase::SerializerBase() : document_(std::make_unique<rapidjson::Document>()) {}

SerializerBase::~SerializerBase() = default;

bool SerializerBase::ParseText(std::string_view text) {
  parse_error_ = ParseJsonText(*document_, text);
  writing_ = false;
  current_value_ = document_.get();
  return parse_error_.empty();
}

bool SerializerBase::SerializerToJsonText(std::string& target) const {
  rapidjson::StringBuffer buffer(nullptr, kInitialTextCapacity);
  JsonTextWriter writer(buffer);
  document_->Accept(writer);
  // The writer escapes NUL bytes inside strings, so the text ends at its terminator.
  target.assign(buffer.GetString());
  return true;
}

void SerializerBase::BeginWritingRoot() {
  writing_ = true;
  current_value_ = document_.get();
  if (!document_->IsObject()) document_->SetObject();
  document_->RemoveAllMembers();
}

void SerializerBase::AppendMember(const char* key, rapidjson::Value& value) {
  if (current_value_ == nullptr || !current_value_->IsObject()) return;
  rapidjson::Value name(key, allocator());
  current_value_->AddMember(name, value, allocator());
}

rapidjson::Value* SerializerBase::FindMember(const char* key) const {
  if (current_value_ == nullptr || !current_value_->IsObject()) return nullptr;
  auto member = current_value_->FindMember(key);
  if (member == current_value_->MemberEnd()) return nullptr;
  return &member->value;
}

bool SerializerBase::ProcessInt(int32_t& member, rapidjson::Value& value) {
  if (writing_) {
    value.SetInt(member);
    return false;
  }
  if (value.IsInt()) {
    member = value.GetInt();
    return false;
  }
  // A floating number counts when its value is whole and fits; anything else would be silently changed.
  if (value.IsDouble() && IsWholeWithin(value.GetDouble(), std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::max())) {
    member = static_cast<int32_t>(value.GetDouble());
    return false;
  }
  return true;
}

bool SerializerBase::ProcessInt64(int64_t& member, rapidjson::Value& value) {
  if (writing_) {
    value.SetInt64(member);
    return false;
  }
  if (value.IsInt64()) {
    member = value.GetInt64();
    return false;
  }
  // 2^63 itself is out of range, so the upper limit is the largest double below it.
  constexpr double kLow = -9223372036854775808.0;
  const double high = std::nextafter(9223372036854775808.0, 0.0);
  if (value.IsDouble() && IsWholeWithin(value.GetDouble(), kLow, high)) {
    member = static_cast<int64_t>(value.GetDouble());
    return false;
  }
  return true;
}

bool SerializerBase::ProcessDouble(double& member, rapidjson::Value& value) {
  if (writing_) {
    value.SetDouble(member);
    return false;
  }
  member = value.IsNumber() ? value.GetDouble() : std::numeric_limits<double>::quiet_NaN();
  return false;
}

bool SerializerBase::ProcessBool(bool& member, rapidjson::Value& value) {
  if (writing_) {
    value.SetBool(member);
    return false;
  }
  if (!value.IsBool()) return true;
  member = value.GetBool();
  return false;
}

bool SerializerBase::ProcessString(std::string& member, rapidjson::Value& value) {
  if (writing_) {
    value.SetString(member.data(), static_cast<rapidjson::SizeType>(member.size()), allocator());
    return false;
  }
  if (!value.IsString()) return true;
  std::string_view text(value.GetString(), value.GetStringLength());
  member.assign(text.substr(0, text.find('\0')));
  return false;
}

}  // namespace json_serdes
