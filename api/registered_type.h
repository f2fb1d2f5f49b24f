// pybind11's record of a bound class, looked up once per process.
//
// pybind11 finds a class's record by hashing the C++ type's mangled name, twice (module-local, then global
// registry), on every conversion of an argument of that class. On the per-step calls (`wait_update`,
// `is_changing`) that lookup cost more than the rest of the call, so the few classes converted there keep
// their record here. A record lives as long as the interpreter that registered it, which the module never
// outlives; nothing is kept until the class is registered.
#pragma once

#include <optional>
#include <typeinfo>

#include <pybind11/pybind11.h>

namespace VxSdk2 {

template <typename T>
const pybind11::detail::type_info* RegisteredTypeInfo() {
  static const pybind11::detail::type_info* cached = nullptr;  // written only with the interpreter lock held
  if (cached == nullptr) cached = pybind11::detail::get_type_info(typeid(T));
  return cached;
}

/// A pybind11 caster for the bound class `T`. A caster's own constructor looks the class up by its type name, so
/// once the class is registered one caster is kept and each call copies it; before that, each call makes a new one.
template <typename Caster, typename T>
Caster CasterFromPrototype() {
  static std::optional<Caster> prototype;  // written only with the interpreter lock held
  if (!prototype && RegisteredTypeInfo<T>() != nullptr) prototype.emplace();
  return prototype ? Caster(*prototype) : Caster();
}

}  // namespace VxSdk2
