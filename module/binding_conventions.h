// Helpers that every class binding uses, so the conventions of the Python surface live in one place:
// read-only properties with their `_get_<field>(flag)` partners.
#pragma once

#include <string>
#include <utility>

#include <pybind11/pybind11.h>

namespace VxSdk2 {

namespace py = pybind11;

/// Register a read-only property without a `_get_` partner.
///
/// The getter is made a method before pybind11 renders its signature, so a free function taking the view shows its
/// first argument as `self` (as a member function would) rather than `arg0`.
template <typename Class, typename Getter>
void DefProperty(Class& cls, const char* name, Getter&& getter, const char* doc) {
  cls.def_property_readonly(name, py::cpp_function(std::forward<Getter>(getter), py::is_method(cls)),
                            py::return_value_policy::reference_internal, doc);
}

/// Register the read-only property `name` (getter taking only self; docstring `doc`, "" for none)
/// followed directly by its method `_get_<name>`, which takes one unnamed bool and has no docstring.
///
/// pybind11 copies every name and docstring it is given, so the composed method name may be a temporary.
template <typename Class, typename Getter, typename FlagGetter>
void DefField(Class& cls, const char* name, Getter&& getter, FlagGetter&& flag_getter, const char* doc) {
  DefProperty(cls, name, std::forward<Getter>(getter), doc);
  const std::string method = std::string("_get_") + name;
  cls.def(method.c_str(), std::forward<FlagGetter>(flag_getter));
}


/// Register the property and `_get_` partner of a field accessor type with static `Current` and `Snapshot`.
template <typename Accessor, typename Class>
void DefAccessor(Class& cls, const char* name, const char* doc) {
  DefField(cls, name, &Accessor::Current, &Accessor::Snapshot, doc);
}

}  // namespace VxSdk2
