// Python text quoted in a message the module makes.
#pragma once

#include <string>

#include <pybind11/pybind11.h>

namespace VxSdk2 {

/// Return the UTF-8 bytes of `text`, a Python str that a message quotes (an exception's text, a repr, a class
/// name). A lone surrogate, which such a text may hold (a file name decoded with "surrogateescape" holds one per
/// byte that is not UTF-8), is shown as "\udcb6" instead of failing the message that quotes it. Needs the GIL.
std::string Utf8ForMessage(const pybind11::str& text);

}  // namespace VxSdk2
