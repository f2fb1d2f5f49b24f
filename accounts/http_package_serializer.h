// Reader of the file server's broker-information document.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

/// One broker's entry: the product words it admits and its trading front address.
struct BrokerInfo {
  std::vector<std::string> category;
  std::string url;
};

/// Read the member named after a broker id from a broker-information document.
class HttpPackageSerializer {
 public:
  explicit HttpPackageSerializer(std::string broker_id);

  /// Parse `size` bytes of JSON text into the owned document and point at its root.
  void Parse(const char* text, std::size_t size);
  /// Read the broker's member of the current object into `info`; true when a read failed.
  bool ReadBrokerMember(BrokerInfo& info);

  std::string broker_id;

 private:
  bool ReadBrokerObject(const rapidjson::Value& object, BrokerInfo& info);
  void DefineBrokerInfo(BrokerInfo& info);
  bool ReadStringArray(const rapidjson::Value& value, std::vector<std::string>& target);
  bool ReadUrl(const rapidjson::Value& value, std::string& target);
  /// Look `key` up in the current object and convert it; absent keys leave the target alone.
  template <typename Target, typename Converter>
  void ReadItem(const char* key, Target& target, Converter convert);

  std::unique_ptr<rapidjson::Document> document_;
  const rapidjson::Value* current_ = nullptr;
  bool read_error_ = false;
};
