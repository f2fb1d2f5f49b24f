# The build settings (the project version and the cache variables set in CMakeLists.txt), compiled into one
# generated file whose accessors core/build_settings.h declares, so that a change recompiles that file alone.

# Each value as the body of a C++ string literal.
function(vx_string_literal_body out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
vx_string_literal_body(VXSDK2_VERSION_TEXT "${PROJECT_VERSION}")
foreach(setting VXSDK2_IDENTITY_CLIENT_SECRET VXSDK2_BROKER_FILE_SERVER VXSDK2_TRADING_STATUS_URL)
  vx_string_literal_body(${setting}_TEXT "${${setting}}")
endforeach()
# configure_file rewrites the output only when its text changes, so an unchanged setting rebuilds nothing.
set(VXSDK2_BUILD_SETTINGS_SOURCE ${CMAKE_BINARY_DIR}/generated/build_settings.cc)
configure_file(${PROJECT_SOURCE_DIR}/cmake/build_settings.cc.in ${VXSDK2_BUILD_SETTINGS_SOURCE} @ONLY)
