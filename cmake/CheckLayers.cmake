# Fail when a file includes a header of a layer that its own layer does not build on.
#
#   cmake -DSOURCE_DIR=<tree> [-DSTAMP=<file>] -P CheckLayers.cmake
#
# Every layer compiles against the one include root, so the compiler alone would accept a core file including a
# stand-in header. The layers and what each may include mirror the libraries each one links in CMakeLists.txt:
#   core ← pxlib (the trading library) ← objects, accounts ← api ← module (bindings)
# A layer missing from the tree (a core-only build) is skipped. STAMP is written when every include passes, so
# that the build reruns the check only after a source changed.
cmake_minimum_required(VERSION 3.20)

set(allowed_core core)
set(allowed_pxlib core pxlib)
set(allowed_objects core objects)
set(allowed_accounts core pxlib accounts)
set(allowed_api core pxlib objects accounts api)
set(allowed_module core pxlib objects accounts api module)
set(layers core pxlib objects accounts api module)

set(violations "")
foreach(layer IN LISTS layers)
  file(GLOB files "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cc")
  foreach(path IN LISTS files)
    # One list element per line: characters that CMake's lists treat specially are neutralised first.
    file(READ "${path}" content)
    string(REGEX REPLACE "[][;\\]" "_" content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([A-Za-z0-9_]+)/")
        continue()
      endif()
      set(target_layer "${CMAKE_MATCH_1}")
      if(NOT target_layer IN_LIST layers OR target_layer IN_LIST allowed_${layer})
        continue()
      endif()
      file(RELATIVE_PATH relative "${SOURCE_DIR}" "${path}")
      string(STRIP "${line}" line)
      string(JOIN "/, " may ${allowed_${layer}})
      list(APPEND violations "${relative}:${number}: ${line}: ${layer}/ may include only ${may}/")
    endforeach()
  endforeach()
endforeach()

if(violations)
  foreach(violation IN LISTS violations)
    message(NOTICE "${violation}")  # one unwrapped line each, as compilers report
  endforeach()
  list(LENGTH violations count)
  message(FATAL_ERROR "${count} include(s) outside the layers a file's own layer builds on")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
