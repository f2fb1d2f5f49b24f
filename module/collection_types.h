// The six collection map types are bound classes, never converted to dicts. Include this header in every
// translation unit that binds, takes or returns one of them before pybind11/stl.h is used with them, so that all
// units agree on how pybind11 casts them.
#pragma once

#include <pybind11/pybind11.h>

#include "core/future_records.h"
#include "core/security_records.h"
#include "objects/collection_view.h"

PYBIND11_MAKE_OPAQUE(VxSdk2::NodeMap<pxlib::future::Order>)
PYBIND11_MAKE_OPAQUE(VxSdk2::NodeMap<pxlib::future::Trade>)
PYBIND11_MAKE_OPAQUE(VxSdk2::NodeMap<pxlib::future::Position>)
PYBIND11_MAKE_OPAQUE(VxSdk2::NodeMap<pxlib::security::Position>)
PYBIND11_MAKE_OPAQUE(VxSdk2::NodeMap<pxlib::security::Order>)
PYBIND11_MAKE_OPAQUE(VxSdk2::NodeMap<pxlib::security::Trade>)
