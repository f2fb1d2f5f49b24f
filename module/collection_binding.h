// Read-only mapping binding shared by the six collections: a module-local class over `NodeMap<T>` with its own
// keys, values and items view classes named after the collection, plus the collection's extra members.
//
// pybind11's own map binding would name the views after the key and value types and add `__setitem__` and
// `__delitem__`; a collection is a view of a map that an account owns, so Python may read it but never change it.
// Its holder shares ownership of what owns the map (see `VxPythonApi::OrderMap`): the collection stays valid for as
// long as Python holds it, whatever becomes of the api object and the account it came from.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "module/binding_conventions.h"
#include "module/collection_types.h"
#include "module/stl_names.h"
#include "objects/collection_view.h"


namespace VxSdk2 {

namespace py = pybind11;

/// Keys view of one collection type: length, keys in map order, membership.
template <typename T>
struct CollectionKeysView {
  NodeMap<T>& map;
};

/// Values view of one collection type: length, record views in key order.
template <typename T>
struct CollectionValuesView {
  NodeMap<T>& map;
};

/// Items view of one collection type: length, (key, record view) pairs in key order.
template <typename T>
struct CollectionItemsView {
  NodeMap<T>& map;
};

/// Register the collection class `name` over `NodeMap<T>` and its three view classes in `m`.
template <typename T>
void RegisterCollection(py::module_& m, const std::string& name) {
  using Map = NodeMap<T>;
  using KeysView = CollectionKeysView<T>;
  using ValuesView = CollectionValuesView<T>;
  using ItemsView = CollectionItemsView<T>;

  // The class first, then its views (before any member that returns one, so signatures can name them).
  py::class_<Map, std::shared_ptr<Map>> cls(m, name.c_str(), py::module_local());

  py::class_<KeysView, std::unique_ptr<KeysView>> keys_view(m, ("KeysView[" + name + "]").c_str(),
                                                              py::module_local());
  keys_view.def("__len__", [](const KeysView& view) { return view.map.size(); });
  keys_view.def(
      "__iter__", [](KeysView& view) { return py::make_key_iterator(view.map.begin(), view.map.end()); },
      py::keep_alive<0, 1>());
  keys_view.def("__contains__",
                [](const KeysView& view, const std::string& key) { return view.map.count(key) != 0; });
  keys_view.def("__contains__", [](const KeysView&, const py::object&) { return false; });

  py::class_<ValuesView, std::unique_ptr<ValuesView>> values_view(m, ("ValuesView[" + name + "]").c_str(),
                                                                  py::module_local());
  values_view.def("__len__", [](const ValuesView& view) { return view.map.size(); });
  values_view.def(
      "__iter__", [](ValuesView& view) { return py::make_value_iterator(view.map.begin(), view.map.end()); },
      py::keep_alive<0, 1>());

  py::class_<ItemsView, std::unique_ptr<ItemsView>> items_view(m, ("ItemsView[" + name + "]").c_str(),
                                                               py::module_local());
  items_view.def("__len__", [](const ItemsView& view) { return view.map.size(); });
  items_view.def(
      "__iter__", [](ItemsView& view) { return py::make_iterator(view.map.begin(), view.map.end()); },
      py::keep_alive<0, 1>());

  cls.def(py::init<>());
  cls.def(
      "__repr__",
      [name](const Map& map) {
        std::ostringstream text;
        text << name << '{';
        bool first = true;
        for (const auto& [key, node] : map) {
          if (!first) text << ", ";
          first = false;
          text << key << ": " << node;
        }
        text << '}';
        return text.str();
      },
      "Return the canonical string representation of this map.");
  cls.def(
      "__bool__", [](const Map& map) -> bool { return !map.empty(); }, "Check whether the map is nonempty");
  cls.def(
      "__iter__", [](Map& map) { return py::make_key_iterator(map.begin(), map.end()); }, py::keep_alive<0, 1>());
  cls.def(
      "keys", [](Map& map) { return std::make_unique<KeysView>(KeysView{map}); }, py::keep_alive<0, 1>());
  cls.def(
      "values", [](Map& map) { return std::make_unique<ValuesView>(ValuesView{map}); }, py::keep_alive<0, 1>());
  cls.def(
      "items", [](Map& map) { return std::make_unique<ItemsView>(ItemsView{map}); }, py::keep_alive<0, 1>());
  cls.def(
      "__getitem__",
      [](Map& map, const std::string& key) -> NodePtr<T>& {
        auto found = map.find(key);
        if (found == map.end()) throw py::key_error(key);
        return found->second;
      },
      py::return_value_policy::reference_internal);
  cls.def("__contains__", [](const Map& map, const std::string& key) { return map.count(key) != 0; });
  cls.def("__contains__", [](const Map&, const py::object&) { return false; });
  cls.def("__len__", [](const Map& map) { return map.size(); });

  DefProperty(cls, "_unit_id", &CollectionUnitId<T>, "");
  DefProperty(
      cls, "_keys",
      [](const Map& map) {
        py::list keys;
        for (const auto& entry : map) keys.append(py::str(entry.first));
        return keys;
      },
      "");
  DefProperty(cls, "_user_key", &CollectionUserKey<T>, "多账户中用于区分用户");
  // Appended after the map's own overloads, which always match first; kept for the docstrings they add.
  cls.def("keys", [](const Map& map) { return CollectionKeys<T>(map); });
  cls.def("values", [](const Map& map) {
    py::list values;
    for (const auto& entry : map) values.append(py::cast(entry.second));
    return values;
  });
  cls.def("__str__", &CollectionText<T>);
}

}  // namespace VxSdk2
