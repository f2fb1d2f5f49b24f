// Helpers that every class binding uses, so the conventions of the Python surface live in one place:
// read-only properties with their `_get_<field>(flag)` partners, and the `self` every member must be given.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include <pybind11/pybind11.h>

#include "api/registered_type.h"
#include "core/content_node.h"

namespace VxSdk2 {

namespace py = pybind11;

/// A view's node borrowed from the Python object for the length of one call.
///
/// pybind11 converts a `std::shared_ptr<ContentNode<T>>` argument with a caster that looks the class up by its
/// type name on every call; data views' members are read once per tick by strategies, so their getters take this
/// instead, whose caster starts from the class record looked up once.
template <typename T>
struct BorrowedNode {
  const std::shared_ptr<pxlib::ContentNode<T>>* node;
};

namespace binding_detail {

template <typename F>
struct NodeGetterTraits {
  static constexpr bool kTakesNode = false;
};

template <typename R, typename T, typename... Args>
struct NodeGetterTraits<R (*)(const std::shared_ptr<pxlib::ContentNode<T>>&, Args...)> {
  static constexpr bool kTakesNode = true;
  template <typename F>
  static auto Borrowing(F getter) {
    return [getter](BorrowedNode<T> self, Args... args) -> R { return getter(*self.node, std::forward<Args>(args)...); };
  }
};

/// A getter whose first parameter is a view's node, made to take it borrowed; any other getter as it is.
template <typename Getter>
auto WithBorrowedNode(Getter&& getter) {
  using Traits = NodeGetterTraits<std::decay_t<Getter>>;
  if constexpr (Traits::kTakesNode) {
    return Traits::Borrowing(getter);
  } else {
    return std::forward<Getter>(getter);
  }
}

}  // namespace binding_detail

/// Register a read-only property without a `_get_` partner.
///
/// The getter is made a method before pybind11 renders its signature, so a free function taking the view shows its
/// first argument as `self` (as a member function would) rather than `arg0`.
template <typename Class, typename Getter>
void DefProperty(Class& cls, const char* name, Getter&& getter, const char* doc) {
  cls.def_property_readonly(name,
                            py::cpp_function(binding_detail::WithBorrowedNode(std::forward<Getter>(getter)),
                                             py::is_method(cls)),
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
  cls.def(method.c_str(), binding_detail::WithBorrowedNode(std::forward<FlagGetter>(flag_getter)));
}


/// Register the property and `_get_` partner of a field accessor type with static `Current` and `Snapshot`.
template <typename Accessor, typename Class>
void DefAccessor(Class& cls, const char* name, const char* doc) {
  DefField(cls, name, &Accessor::Current, &Accessor::Snapshot, doc);
}

/// The native object behind `self` of a member bound as a function of the Python object (so that it can hand
/// the Python object on): any other object, None included, raises TypeError, as it does for members bound to
/// the native class. The conversion stays alive with this object, and with it whatever it holds for the
/// length of the call (the api object's turn).
template <typename T>
class NativeSelf {
 public:
  explicit NativeSelf(py::handle self) {
    if (!py::isinstance<T>(self) || !caster_.load(self, false)) {
      const std::string expected = py::str(py::type::of<T>().attr("__qualname__"));
      throw py::type_error("incompatible function arguments: self must be a vxsdk2." + expected + " object");
    }
  }
  T& operator*() { return py::detail::cast_op<T&>(caster_); }

 private:
  py::detail::make_caster<T> caster_;
};

namespace binding_detail {

/// Mark `self` of every overload of the pybind11 function `function` as refusing None (see RefuseNoneSelf).
inline void RefuseNoneSelfOf(py::handle function) {
  function = py::detail::get_function(function);
  if (!function || !PyCFunction_Check(function.ptr())) return;
  py::handle data = PyCFunction_GET_SELF(function.ptr());
  if (!data || !py::isinstance<py::capsule>(data)) return;
  const auto capsule = py::reinterpret_borrow<py::capsule>(data);
  if (!py::detail::is_function_record_capsule(capsule)) return;
  for (auto* record = capsule.get_pointer<py::detail::function_record>(); record != nullptr; record = record->next) {
    if (!record->is_method || record->is_constructor || !record->args.empty()) continue;
    // What pybind11 itself records for `self` once a member has argument names; the record owns its name.
    record->args.emplace_back(strdup("self"), nullptr, py::handle(), /*convert=*/true, /*none=*/false);
  }
}

}  // namespace binding_detail

/// Make every method and property accessor of every class in `m` refuse None as `self` with TypeError.
///
/// pybind11 refuses None for `self` only in members registered with argument names; a member without them
/// converts None into a null native object and dereferences it. Run once, after every class is registered, so
/// that it covers every member whoever registered it.
inline void RefuseNoneSelf(py::module_& m) {
  for (const auto& entry : py::reinterpret_borrow<py::dict>(m.attr("__dict__"))) {
    if (!PyType_Check(entry.second.ptr())) continue;
    const auto* type = reinterpret_cast<PyTypeObject*>(entry.second.ptr());
    for (const auto& member : py::reinterpret_borrow<py::dict>(type->tp_dict)) {
      if (PyObject_IsInstance(member.second.ptr(), reinterpret_cast<PyObject*>(&PyProperty_Type)) == 1) {
        for (const char* accessor : {"fget", "fset", "fdel"}) {
          binding_detail::RefuseNoneSelfOf(member.second.attr(accessor));
        }
      } else {
        binding_detail::RefuseNoneSelfOf(member.second);
      }
    }
  }
}

/// Remove the method `_pybind11_conduit_v1_` that pybind11 (2.12 and later) adds to every class in `m`.
///
/// It lets extensions built with another pybind11 borrow the C++ object behind an instance; no extension
/// shares this module's objects, and a class's members are the module's documented surface, nothing else.
inline void DropForeignConduits(py::module_& m) {
  for (const auto& entry : py::reinterpret_borrow<py::dict>(m.attr("__dict__"))) {
    if (!PyType_Check(entry.second.ptr())) continue;
    const auto own = py::reinterpret_borrow<py::dict>(reinterpret_cast<PyTypeObject*>(entry.second.ptr())->tp_dict);
    if (own.contains("_pybind11_conduit_v1_")) py::delattr(entry.second, "_pybind11_conduit_v1_");
  }
}

}  // namespace VxSdk2

namespace pybind11::detail {

/// Loads a `BorrowedNode` through pybind11's own holder caster, copied from one made once the class is
/// registered (the same conversion, without the per-call lookup).
template <typename T>
class type_caster<VxSdk2::BorrowedNode<T>> {
  using Holder = std::shared_ptr<pxlib::ContentNode<T>>;
  using HolderCaster = copyable_holder_caster<pxlib::ContentNode<T>, Holder>;

 public:
  static constexpr auto name = make_caster<Holder>::name;
  template <typename U>
  using cast_op_type = VxSdk2::BorrowedNode<T>;

  type_caster() : holder_(VxSdk2::CasterFromPrototype<HolderCaster, pxlib::ContentNode<T>>()) {}

  bool load(handle src, bool convert) { return holder_.load(src, convert); }
  operator VxSdk2::BorrowedNode<T>() { return {&static_cast<Holder&>(holder_)}; }

 private:
  HolderCaster holder_;
};

}  // namespace pybind11::detail
