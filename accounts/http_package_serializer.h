// Reader of the file server's broker-information document.
#pragma once

#include <string>
#include <vector>

#include "core/json_serdes.h"

/// One broker's entry: the product words it admits and its trading front address.
struct BrokerInfo {
  std::vector<std::string> category;
  std::string url;
};

/// Serialiser of the broker-information document: one member per broker, named by the broker id.
class HttpPackageSerializer : public json_serdes::Serializer<HttpPackageSerializer> {
 public:
  explicit HttpPackageSerializer(std::string broker_id);

  /// Read the member named `broker_id` of the current object into `info`.
  void ReadBrokerMember(BrokerInfo& info);
  /// Read (or write) one broker object through DefineBrokerInfo; true when a member failed.
  bool ReadBrokerObject(BrokerInfo& info, rapidjson::Value& value);
  /// List the entry's members: "category", then "url".
  void DefineBrokerInfo(BrokerInfo& info);
  /// Convert a list of texts; elements that are not texts read as empty texts.
  bool ReadStringArray(std::vector<std::string>& texts, rapidjson::Value& value);
  /// Convert one text.
  bool ReadUrl(std::string& text, rapidjson::Value& value);

  std::string broker_id;
};
