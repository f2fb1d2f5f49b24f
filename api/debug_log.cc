// The debug log: one process-wide file stream behind a stream chain that accepts a single device.
#include "api/debug_log.h"

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <boost/iostreams/filtering_stream.hpp>

#include "core/fieldlog.h"

namespace VxSdk2 {

namespace py = pybind11;

namespace {

constexpr std::streamsize kDebugLogBufferSize = 4096;

std::ofstream& DebugLogFile() {
  static std::ofstream file;
  return file;
}

boost::iostreams::filtering_ostream& DebugLogChain() {
  static boost::iostreams::filtering_ostream chain;
  return chain;
}

// The api object whose file is attached; null while none is.
const void*& AttachedOwner() {
  static const void* owner = nullptr;
  return owner;
}

std::string DefaultLogFileName() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof(stamp), "%Y%m%d%H%M%S ", &local);
  return std::string(stamp) + "-" + std::to_string(getpid()) + ".log";
}

}  // namespace

std::ostream& DebugLogStream() { return DebugLogChain(); }

void SetupDebugLog(py::handle debug, const void* owner) {
  fieldlog::SetLogLevel(4);
  const std::string text = py::isinstance<py::str>(debug) ? debug.cast<std::string>() : py::str(debug).cast<std::string>();
  if (text != "False") {
    // The chain holds one device. Refused before the new file is opened: opening it could truncate the file
    // the other api object is writing (the same name), and closing the file stream would end that log. The
    // text is the stream chain's own, which callers match.
    if (!DebugLogChain().empty()) {
      throw std::logic_error("chain complete");
    }
    const std::filesystem::path directory = std::filesystem::current_path() / "vxsdk2" / "logs";
    std::filesystem::create_directories(directory);
    const std::string name = text == "True" ? DefaultLogFileName() : text;
    // A file that cannot be opened leaves the stream failed: its lines are lost, nothing is raised.
    std::ofstream file(directory / name, std::ios::out | std::ios::trunc);
    DebugLogFile().close();
    DebugLogFile() = std::move(file);
    DebugLogChain().push(DebugLogFile(), kDebugLogBufferSize);
    AttachedOwner() = owner;
  }
  // Without a device the lines are discarded; the logger is given no stream rather than an empty chain,
  // which must never be written to.
  fieldlog::SetLogStream(DebugLogChain().empty() ? nullptr : &DebugLogStream());
}

void TeardownDebugLog(const void* owner) {
  if (AttachedOwner() != nullptr && AttachedOwner() != owner) return;
  AttachedOwner() = nullptr;
  fieldlog::SetLogStream(nullptr);
  auto& chain = DebugLogChain();
  if (!chain.empty()) {
    chain.pop();  // flushes the device's buffer into the file before dropping it
  }
  chain.reset();
  DebugLogFile().close();
}

}  // namespace VxSdk2
