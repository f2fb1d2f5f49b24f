// Interpreter-version rule of the module entry; no Python here so it can be tested alone.
#pragma once

#include <cctype>
#include <cstring>

namespace VxSdk2 {

/// Whether the interpreter's version text `runtime` belongs to the minor version `compiled`
/// ("3.11"): it must start with `compiled` and the next character must not be a digit, so
/// "3.11.2" and "3.11 (main...)" pass while "3.110" and "3.1.5" do not.
inline bool InterpreterVersionMatches(const char* compiled, const char* runtime) {
  const std::size_t length = std::strlen(compiled);
  if (std::strncmp(runtime, compiled, length) != 0) return false;
  return std::isdigit(static_cast<unsigned char>(runtime[length])) == 0;
}

}  // namespace VxSdk2
