// The api object's turn for every bound function that receives it.
//
// pybind11 converts `self` (and any api argument taken by reference or pointer) with this caster, which stays
// alive until the bound function and the conversion of its result are done. Entering the api object's turn
// when the native object is handed over makes every member of VxApi, whoever binds it, refuse a second Python
// thread with RuntimeError while another thread is inside the api object (also while that thread has released
// the interpreter lock inside the trading library). Included at the end of vx_python_api.h, so that every
// translation unit that can convert the api object sees this specialisation.
#pragma once

#include <optional>

#include <pybind11/pybind11.h>

#include "api/registered_type.h"
#include "core/thread_turn.h"

namespace pybind11::detail {

template <>
class type_caster<VxSdk2::VxPythonApi> : public type_caster_base<VxSdk2::VxPythonApi> {
  using Base = type_caster_base<VxSdk2::VxPythonApi>;

 public:
  template <typename T>
  using cast_op_type = detail::cast_op_type<T>;

  // Built on every call of every member: copied from one made once the class is registered, instead of
  // looking the class up by its type name each time.
  type_caster() : Base(VxSdk2::CasterFromPrototype<Base, VxSdk2::VxPythonApi>()) {}

  operator VxSdk2::VxPythonApi*() {
    auto* api = Base::operator VxSdk2::VxPythonApi*();
    if (api != nullptr) Enter(*api);
    return api;
  }
  operator VxSdk2::VxPythonApi&() {
    VxSdk2::VxPythonApi& api = Base::operator VxSdk2::VxPythonApi&();
    Enter(api);
    return api;
  }

 private:
  void Enter(VxSdk2::VxPythonApi& api) {
    if (!entry_) entry_.emplace(api.EnterTurn());
  }

  std::optional<ThreadTurn::Entry> entry_;
};

}  // namespace pybind11::detail
