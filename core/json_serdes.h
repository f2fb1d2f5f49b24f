// Struct <-> JSON serialiser: one `DefineStruct` body per struct serves both directions.
//
// A `DefineStruct` body lists a struct's members, one item call per member:
//
//   namespace json_serdes {
//   void DefineStruct(CommandSerializer* s, Login& login) {
//     s->AddItemString(login.user_name, "user_name");
//     s->AddItemInt(login.unit_id, "unit_id");
//     s->AddItemArray(login.front_addresses, "front");   // std::vector of any supported element
//     s->AddItemStruct(login.extra, "extra");            // nested struct with its own DefineStruct
//     s->AddItem(login.direction, "direction", &CommandSerializer::ProcessDirection);  // own converter
//   }
//   }
//
// The serialiser's mode decides what each item does. Writing appends (key, value) to the current JSON object in
// call order, without looking for an existing key. Reading looks the key up in the current object: an absent key
// (or a current value that is not an object) leaves the member as it is with no error; JSON null, or a value the
// converter refuses, sets the read-error flag and leaves the member unchanged.
//
// A converter takes the member and one JSON value and returns true on failure. In write mode it fills the JSON
// value from the member (strings are copied into the document's allocator, so the document never points into the
// struct); in read mode it fills the member from the JSON value. Derived serialisers add their own converters
// (enumerations, currencies) and pass them to `AddItem`.
//
// `DefineStruct(Derived*, X&)` overloads are found by argument-dependent lookup, so they may live in namespace
// json_serdes (the namespace of every serialiser's base), in the derived serialiser's namespace or in X's.
#pragma once

#include "core/rapidjson_config.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace json_serdes {

/// State and type-independent converters shared by every `Serializer<T>`.
class SerializerBase {
 public:
  /// Create a serialiser over a new, empty document that it owns; no conversion is in progress.
  SerializerBase();
  SerializerBase(const SerializerBase&) = delete;
  SerializerBase& operator=(const SerializerBase&) = delete;
  virtual ~SerializerBase();

  /// Return the JSON tree that is read or written.
  rapidjson::Document& document() { return *document_; }
  const rapidjson::Document& document() const { return *document_; }
  /// Return the allocator that owns every key and string of the document.
  rapidjson::Document::AllocatorType& allocator() { return document_->GetAllocator(); }

  /// Return the object whose members the next item reads or writes (null when no conversion is in progress).
  rapidjson::Value* current_value() const { return current_value_; }
  /// Point the next items at `value`.
  void set_current_value(rapidjson::Value* value) { current_value_ = value; }

  /// Return true in struct-to-JSON mode, false in JSON-to-struct mode.
  bool writing() const { return writing_; }
  /// Choose struct-to-JSON (true) or JSON-to-struct (false).
  void set_writing(bool writing) { writing_ = writing; }

  /// Return true when a reading item found its member but could not convert it.
  bool read_error() const { return read_error_; }
  /// Set or clear the read-error flag.
  void set_read_error(bool read_error) { read_error_ = read_error; }

  /// Parse `text` (with `kJsonParseFlags`) into the document and point the serialiser, in read mode, at the root.
  /// Return false when the text is not JSON or nests too deeply; the root is then null, so items read nothing.
  bool ParseText(std::string_view text);
  /// Return why the last `ParseText` failed; empty after a successful one.
  const std::string& parse_error() const { return parse_error_; }

  /// Replace `target` with the whole document as compact JSON text (doubles through `WriteJsonDouble`).
  /// Return true: every document has a text.
  bool SerializerToJsonText(std::string& target) const;

  /// Convert a 32-bit integer member. Reading accepts a JSON number with a whole value in the int32 range.
  bool ProcessInt(int32_t& member, rapidjson::Value& value);
  /// Convert a 64-bit integer member. Reading accepts a JSON number with a whole value in the int64 range.
  bool ProcessInt64(int64_t& member, rapidjson::Value& value);
  /// Convert a double member. Reading never fails: any JSON number is taken, any other value stores NaN.
  bool ProcessDouble(double& member, rapidjson::Value& value);
  /// Convert a flag member. Reading accepts only JSON true or false.
  bool ProcessBool(bool& member, rapidjson::Value& value);
  /// Convert a text member. Writing copies all of its bytes; reading needs a JSON string and keeps the text
  /// up to its first NUL byte.
  bool ProcessString(std::string& member, rapidjson::Value& value);

 protected:
  /// Make the document root an empty object and point the serialiser, in write mode, at it.
  void BeginWritingRoot();

  /// Append (copy of key, value) to the current object; nothing when the current value is not an object.
  void AppendMember(const char* key, rapidjson::Value& value);
  /// Return the first member of the current object named `key`, or null when there is none or the current
  /// value is not an object.
  rapidjson::Value* FindMember(const char* key) const;

 private:
  std::unique_ptr<rapidjson::Document> document_;
  rapidjson::Value* current_value_ = nullptr;
  bool writing_ = true;
  bool read_error_ = false;
  std::string parse_error_;
};

/// Struct serialiser over a RapidJSON document; `T` is the derived serialiser that `DefineStruct` bodies take.
template <typename T>
class Serializer : public SerializerBase {
 public:
  /// Write `object` as the document root: make the root an empty object and run `DefineStruct` over it.
  template <typename S>
  void WriteStruct(S& object) {
    BeginWritingRoot();
    DefineStruct(derived(), object);
  }

  /// Read `object` from the current value (after `ParseText`: the root) by running `DefineStruct` in read mode.
  /// Errors accumulate in `read_error()`.
  template <typename S>
  void ReadStruct(S& object) {
    set_writing(false);
    DefineStruct(derived(), object);
  }

  /// Add or read a 32-bit integer member under `key`.
  void AddItemInt(int32_t& member, const char* key) { AddItem(member, key, &SerializerBase::ProcessInt); }
  /// Add or read a 64-bit integer member under `key`.
  void AddItemInt64(int64_t& member, const char* key) { AddItem(member, key, &SerializerBase::ProcessInt64); }
  /// Add or read a double member under `key`.
  void AddItemDouble(double& member, const char* key) { AddItem(member, key, &SerializerBase::ProcessDouble); }
  /// Add or read a flag member under `key`.
  void AddItemBool(bool& member, const char* key) { AddItem(member, key, &SerializerBase::ProcessBool); }
  /// Add or read a text member under `key`.
  void AddItemString(std::string& member, const char* key) {
    AddItem(member, key, &SerializerBase::ProcessString);
  }
  /// Add or read a nested struct (described by its own `DefineStruct`) under `key`.
  template <typename S>
  void AddItemStruct(S& member, const char* key) {
    AddItem(member, key, [this](S& m, rapidjson::Value& v) { return ProcessStruct(m, v); });
  }
  /// Add or read a list under `key`; the elements are of any kind these items support.
  template <typename E>
  void AddItemArray(std::vector<E>& member, const char* key) {
    AddItem(member, key, [this](std::vector<E>& m, rapidjson::Value& v) { return ProcessArray(m, v); });
  }

  /// Add or read `member` under `key` with `convert`: a callable `bool(Member&, rapidjson::Value&)` returning true
  /// on failure, or a pointer to such a member function of this serialiser or of `T`.
  template <typename Member, typename Converter>
  void AddItem(Member& member, const char* key, Converter&& convert) {
    if (writing()) {
      rapidjson::Value value;
      Convert(convert, member, value);
      AppendMember(key, value);
      return;
    }
    rapidjson::Value* value = FindMember(key);
    if (value == nullptr) return;  // absent: the member keeps its value
    if (value->IsNull() || Convert(convert, member, *value)) set_read_error(true);
  }

  /// Convert a nested struct. Writing makes `value` an object filled by the struct's `DefineStruct`; reading
  /// runs it over `value` and returns true when the nested read failed. An error noted before the nested read
  /// stays noted.
  template <typename S>
  bool ProcessStruct(S& member, rapidjson::Value& value) {
    rapidjson::Value* saved_current = current_value();
    if (writing()) value.SetObject();
    const bool earlier_error = read_error();
    set_read_error(false);
    set_current_value(&value);
    DefineStruct(derived(), member);
    const bool nested_error = read_error();
    set_current_value(saved_current);
    set_read_error(earlier_error || nested_error);
    return nested_error;
  }

  /// Convert a list. Writing makes `value` an array of the elements; reading needs a JSON array, gives the list
  /// the array's length and returns true when the value is not an array or an element did not convert (such an
  /// element keeps its default value).
  template <typename E>
  bool ProcessArray(std::vector<E>& member, rapidjson::Value& value) {
    if (writing()) {
      value.SetArray();
      value.Reserve(static_cast<rapidjson::SizeType>(member.size()), allocator());
      for (E& element : member) {
        rapidjson::Value element_value;
        ProcessElement(element, element_value);
        value.PushBack(element_value, allocator());
      }
      return false;
    }
    if (!value.IsArray()) return true;
    std::vector<E> elements(value.Size());
    bool failed = false;
    for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
      if (value[i].IsNull() || ProcessElement(elements[i], value[i])) failed = true;
    }
    member = std::move(elements);
    return failed;
  }

 protected:
  Serializer() = default;

 private:
  T* derived() { return static_cast<T*>(this); }

  template <typename Converter, typename Member>
  bool Convert(Converter& convert, Member& member, rapidjson::Value& value) {
    if constexpr (std::is_member_function_pointer_v<std::decay_t<Converter>>) {
      return (derived()->*convert)(member, value);
    } else {
      return convert(member, value);
    }
  }

  bool ProcessElement(int32_t& element, rapidjson::Value& value) { return ProcessInt(element, value); }
  bool ProcessElement(int64_t& element, rapidjson::Value& value) { return ProcessInt64(element, value); }
  bool ProcessElement(double& element, rapidjson::Value& value) { return ProcessDouble(element, value); }
  bool ProcessElement(bool& element, rapidjson::Value& value) { return ProcessBool(element, value); }
  bool ProcessElement(std::string& element, rapidjson::Value& value) { return ProcessString(element, value); }
  template <typename E>
  bool ProcessElement(std::vector<E>& element, rapidjson::Value& value) {
    return ProcessArray(element, value);
  }
  template <typename S>
  bool ProcessElement(S& element, rapidjson::Value& value) {
    return ProcessStruct(element, value);
  }
};

}  // namespace json_serdes
