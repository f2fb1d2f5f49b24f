// Broker-document reading: absent members leave fields alone, null or mistyped ones mark an error.
#include "accounts/http_package_serializer.h"

#include <utility>

HttpPackageSerializer::HttpPackageSerializer(std::string broker_id_)
    : broker_id(std::move(broker_id_)), document_(std::make_unique<rapidjson::Document>()) {}

void HttpPackageSerializer::Parse(const char* text, std::size_t size) {
  document_->Parse(text, size);
  current_ = document_.get();
}

template <typename Target, typename Converter>
void HttpPackageSerializer::ReadItem(const char* key, Target& target, Converter convert) {
  if (current_ == nullptr || !current_->IsObject()) return;
  const auto member = current_->FindMember(key);
  if (member == current_->MemberEnd()) return;
  if (member->value.IsNull() || convert(member->value, target)) read_error_ = true;
}

bool HttpPackageSerializer::ReadBrokerMember(BrokerInfo& info) {
  ReadItem(broker_id.c_str(), info,
           [this](const rapidjson::Value& value, BrokerInfo& target) { return ReadBrokerObject(value, target); });
  return read_error_;
}

bool HttpPackageSerializer::ReadBrokerObject(const rapidjson::Value& object, BrokerInfo& info) {
  read_error_ = false;
  const rapidjson::Value* enclosing = current_;
  current_ = &object;
  DefineBrokerInfo(info);
  const bool failed = read_error_;
  current_ = enclosing;
  return failed;
}

void HttpPackageSerializer::DefineBrokerInfo(BrokerInfo& info) {
  ReadItem("category", info.category, [this](const rapidjson::Value& value, std::vector<std::string>& target) {
    return ReadStringArray(value, target);
  });
  ReadItem("url", info.url,
           [this](const rapidjson::Value& value, std::string& target) { return ReadUrl(value, target); });
}

bool HttpPackageSerializer::ReadStringArray(const rapidjson::Value& value, std::vector<std::string>& target) {
  // A "category" that is not a list is read as one without "VX", so the broker is refused.
  if (!value.IsArray()) return true;
  target.assign(value.Size(), std::string());
  for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
    if (value[i].IsString()) target[i].assign(value[i].GetString());  // cut at an embedded NUL
  }
  return false;
}

bool HttpPackageSerializer::ReadUrl(const rapidjson::Value& value, std::string& target) {
  if (!value.IsString()) return true;
  target.assign(value.GetString());
  return false;
}
