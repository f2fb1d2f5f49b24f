# Every third-party dependency of the C++ build, with its minimum version, in one place.
# The Debian package names live in scripts/setup.sh; the Python pins in pyproject.toml.
set(VXSDK2_PYBIND11_VERSION 2.13)   # exact minor: our Python surface is written against its rendering

# What core needs: it is all a core-only configure looks for.
find_package(Threads REQUIRED)
find_package(RapidJSON 1.1 REQUIRED CONFIG)
if(NOT TARGET RapidJSON::RapidJSON)
  add_library(RapidJSON::RapidJSON INTERFACE IMPORTED)
  set_target_properties(RapidJSON::RapidJSON PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${RAPIDJSON_INCLUDE_DIRS}")
endif()
if(VXSDK2_BUILD_TESTS)
  find_package(GTest 1.12 REQUIRED CONFIG)
endif()
if(VXSDK2_CORE_ONLY)
  return()
endif()

find_package(Boost 1.74 REQUIRED COMPONENTS system iostreams)
find_package(OpenSSL 3.0 REQUIRED)
find_package(CURL 7.88 REQUIRED)

if(VXSDK2_BUILD_TESTS)
  find_package(Python 3.10 REQUIRED COMPONENTS Interpreter Development.Module Development.Embed)
else()
  find_package(Python 3.10 REQUIRED COMPONENTS Interpreter Development.Module)
endif()
find_package(pybind11 ${VXSDK2_PYBIND11_VERSION} REQUIRED CONFIG)
if(NOT pybind11_VERSION VERSION_GREATER_EQUAL ${VXSDK2_PYBIND11_VERSION}
   OR pybind11_VERSION VERSION_GREATER_EQUAL 2.14)
  message(FATAL_ERROR "pybind11 ${VXSDK2_PYBIND11_VERSION}.x is required, found ${pybind11_VERSION}")
endif()
