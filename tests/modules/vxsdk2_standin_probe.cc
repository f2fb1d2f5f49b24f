// Test-only module: drives the pxlib stand-in from Python, so that the Python test kit's configurations,
// data sets and pushed events are checked against the real stand-in.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <set>
#include <string>
#include <tuple>

#include "core/commands.h"
#include "core/fieldlog.h"
#include "core/node_db.h"
#include "core/pxlib_api.h"

namespace py = pybind11;

namespace {

// One api object: sends requests and reads what they published.
class StandinProbe {
 public:
  explicit StandinProbe(const std::string& md_url) {
    pxlib::VxApiOptions options;
    options.md_url = md_url;
    api_ = pxlib::VxApi::Create(options, fieldlog::GetRootLogger());
  }

  // Sends one quote subscription and blocks in SyncRequest until it completes, then returns the
  // command's error code and text, so Python can check both accepted and refused subscriptions.
  std::tuple<int, std::string> Subscribe(const std::set<std::string>& symbols) {
    auto command = std::make_shared<pxlib::md::SubscribeQuote>();
    command->symbols = symbols;
    pxlib::SyncRequest(api_, command);
    return {command->error_code, command->error_text};
  }

  // Runs one pass of the api's loop with a zero argument and passes back RunOnce's result
  // unchanged.
  bool Run() { return api_->RunOnce(0); }

  // Returns None while the symbol has no instrument node or no first snapshot, for example before
  // Run has handled the subscription. Only two field names are read; any other raises
  // std::invalid_argument, which pybind11 turns into a Python ValueError.
  py::object Quote(const std::string& symbol, const std::string& field) {
    const auto node = api_->GetNodeDb()->GetNode<pxlib::md::Instrument>(symbol);
    if (!node || !node->first_snapshot) return py::none();
    const auto& quote = *node->first_snapshot;
    if (field == "trading_day") return py::str(quote.trading_day);
    if (field == "last_price") return py::float_(quote.last_price);
    throw std::invalid_argument("unknown field " + field);
  }

  // Gives -1 when the "md_session" node or its first snapshot is missing; otherwise it gives that
  // snapshot's status.
  int Session() {
    const auto node = api_->GetNodeDb()->GetNode<pxlib::md::LoginState>("md_session");
    return node && node->first_snapshot ? node->first_snapshot->status : -1;
  }

  std::vector<std::string> Notices() {
    std::vector<std::string> texts;
    // Walks every notice node in the table's own order and keeps only those that already hold a
    // first snapshot.
    for (const auto& [key, node] : api_->GetNodeDb()->first_store()->table<pxlib::future::Notice>()) {
      if (node->first_snapshot) texts.push_back(node->first_snapshot->content);
    }
    return texts;
  }

  void Close() { api_->Close(); }

 private:
  std::shared_ptr<pxlib::VxApi> api_;
};

// Uses a fresh client for each call and reads the user name and token after the attempt. The
// client is closed before returning, and all four values come back even when the login fails.
std::tuple<bool, std::string, std::string, std::string> Login(const std::string& user, const std::string& password) {
  auto client = pxlib::OrvaneId::Create(fieldlog::GetRootLogger(), "orvane_vx", "probe", "", "");
  std::string error;
  const bool ok = client->Login(user, password, error, "");
  std::tuple<bool, std::string, std::string, std::string> result{ok, error, client->GetUserName(),
                                                                 client->GetAccessToken()};
  client->Close();
  return result;
}

}  // namespace

PYBIND11_MODULE(vxsdk2_standin_probe, m) {
  m.def("login", &Login);
  py::class_<StandinProbe>(m, "Api")
      .def(py::init<const std::string&>())
      .def("subscribe", &StandinProbe::Subscribe)
      .def("run", &StandinProbe::Run)
      .def("quote", &StandinProbe::Quote)
      .def("session", &StandinProbe::Session)
      .def("notices", &StandinProbe::Notices)
      .def("close", &StandinProbe::Close);
}
