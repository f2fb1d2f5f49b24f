// The Python type name of an object, by which the api object tells the kinds of view it is given apart.
#pragma once

#include <string>

#include <pybind11/pybind11.h>

namespace VxSdk2 {

inline std::string TypeNameOf(pybind11::handle obj) {
  return pybind11::str(pybind11::type::handle_of(obj).attr("__name__")).cast<std::string>();
}

}  // namespace VxSdk2
