// Test entry: one embedded interpreter for the whole run, held by the main thread like a strategy's.
#include <gmock/gmock.h>
#include <pybind11/embed.h>

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  pybind11::scoped_interpreter interpreter;
  return RUN_ALL_TESTS();
}
