// Broker-document reading: absent members leave fields alone, null or mistyped ones mark an error.
#include "accounts/http_package_serializer.h"

#include <utility>

HttpPackageSerializer::HttpPackageSerializer(std::string broker_id_) : broker_id(std::move(broker_id_)) {}

void HttpPackageSerializer::ReadBrokerMember(BrokerInfo& info) {
  AddItem(info, broker_id.c_str(), &HttpPackageSerializer::ReadBrokerObject);
}

bool HttpPackageSerializer::ReadBrokerObject(BrokerInfo& info, rapidjson::Value& value) {
  if (writing()) value.SetObject();
  set_read_error(false);
  rapidjson::Value* enclosing = current_value();
  set_current_value(&value);
  DefineBrokerInfo(info);
  set_current_value(enclosing);
  return read_error();
}

void HttpPackageSerializer::DefineBrokerInfo(BrokerInfo& info) {
  AddItem(info.category, "category", &HttpPackageSerializer::ReadStringArray);
  AddItem(info.url, "url", &HttpPackageSerializer::ReadUrl);
}

bool HttpPackageSerializer::ReadStringArray(std::vector<std::string>& texts, rapidjson::Value& value) {
  if (writing()) {
    value.SetArray();
    for (std::string& text : texts) {
      rapidjson::Value element;
      ProcessString(text, element);
      value.PushBack(element, allocator());
    }
    return false;
  }
  // A "category" that is not a list is read as one without "VX", so the broker is refused.
  if (!value.IsArray()) return true;
  texts.assign(value.Size(), std::string());
  for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
    if (value[i].IsString()) ProcessString(texts[i], value[i]);
  }
  return false;
}

bool HttpPackageSerializer::ReadUrl(std::string& text, rapidjson::Value& value) { return ProcessString(text, value); }
