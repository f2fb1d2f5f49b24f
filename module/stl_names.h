// pybind11's STL conversions, with the list names of the module's signatures. Include this header instead of
// pybind11/stl.h, in every translation unit that converts one of the vectors below, so that all units agree on
// their casters.
//
// pybind11 2.12 and later name a converted vector "list[T]" in signatures, docstrings and argument errors; the
// module's surface reads "List[T]", as Python's typing module spells it, and pybind11 has no setting for it. The
// casters below convert exactly as pybind11's own list caster does and differ only in the name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "core/content_node.h"
#include "core/md_records.h"

namespace pybind11::detail {

template <typename Vector>
struct TypingListCaster : list_caster<Vector, typename Vector::value_type> {
  static constexpr auto name =
      const_name("List[") + make_caster<typename Vector::value_type>::name + const_name("]");
};

template <>
struct type_caster<std::vector<std::string>> : TypingListCaster<std::vector<std::string>> {};
template <>
struct type_caster<std::vector<std::vector<std::string>>> : TypingListCaster<std::vector<std::vector<std::string>>> {
};
template <>
struct type_caster<std::vector<std::int32_t>> : TypingListCaster<std::vector<std::int32_t>> {};
// Quotes, as the api object loads them.
template <>
struct type_caster<std::vector<std::shared_ptr<pxlib::ContentNode<pxlib::md::Instrument>>>>
    : TypingListCaster<std::vector<std::shared_ptr<pxlib::ContentNode<pxlib::md::Instrument>>>> {};

}  // namespace pybind11::detail
