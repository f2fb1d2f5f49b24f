#include "api/target_pos_task.h"

#include <limits>
#include <string>
#include <stdexcept>
#include <utility>

#include "accounts/held_interrupt.h"
#include "accounts/vx_base_account.h"
#include "api/python_error_text.h"
#include "api/python_text.h"
#include "api/vx_python_api.h"
#include "core/utf8_text.h"

namespace VxSdk2 {

namespace py = pybind11;

namespace {

/// A Python object that may be let go on any thread: it takes the GIL to drop its reference.
class GilGuardedObject {
 public:
  explicit GilGuardedObject(py::object object) : object_(std::move(object)) {}
  GilGuardedObject(const GilGuardedObject&) = delete;
  GilGuardedObject& operator=(const GilGuardedObject&) = delete;
  ~GilGuardedObject() {
    py::gil_scoped_acquire gil;
    object_ = py::object();
  }

  const py::object& get() const { return object_; }

 private:
  py::object object_;
};

// The failure text of a price function that returned something other than a number: what it returned, as
// Python shows it (cut short: a price function may return a large object).
std::string NotANumberText(const py::object& result) {
  constexpr size_t kLongest = 200;
  std::string text =
      "TypeError: 价格函数须返回数值, 返回了 " + Utf8ForMessage(py::str(py::type::handle_of(result).attr("__name__")));
  try {
    std::string shown = Utf8ForMessage(py::repr(result));
    if (shown.size() > kLongest) shown = std::string(utf8::Prefix(shown, kLongest)) + "...";
    text += ": " + shown;
  } catch (const py::error_already_set& failure) {
    // Ctrl-C while repr() ran is the user's interrupt, not part of the text.
    if (IsInterrupt(failure)) throw;
    // Its repr() raised: the type alone says enough.
  }
  return text;
}

}  // namespace

pxlib::extension::TargetPosAgent::PriceFunction TargetPosPriceCallback(py::object callable) {
  auto guarded = std::make_shared<GilGuardedObject>(std::move(callable));
  return [guarded](pxlib::future::Direction direction) {
    constexpr double kWait = std::numeric_limits<double>::quiet_NaN();
    py::gil_scoped_acquire gil;
    // The strategy is being stopped: the rest of the library's run asks Python nothing more.
    if (InterruptHeld()) return kWait;
    // Ctrl-C in the function, or while its failure's text is made, would otherwise become the task's failure,
    // which a strategy that catches RuntimeError goes on from: the strategy could not be stopped.
    std::string failure;
    try {
      const py::object result = guarded->get()(direction == pxlib::future::kBuy ? "BUY" : "SELL");
      try {
        return result.cast<double>();
      } catch (const py::cast_error&) {
        failure = NotANumberText(result);
      }
    } catch (py::error_already_set& error) {
      if (IsInterrupt(error)) {
        HoldInterrupt(error);
        return kWait;
      }
      // The failure reaches the strategy later, from wait_update: it says what the function raised, not
      // pybind11's dump of the C++ stack the error passed through.
      try {
        failure = PythonErrorText(error);
      } catch (py::error_already_set& interrupt) {
        HoldInterrupt(interrupt);
        return kWait;
      }
    }
    throw std::runtime_error(failure);
  };
}

VxTargetPosTask::VxTargetPosTask(py::object api, const std::string& symbol, py::object price,
                                 const std::string& offset_priority, py::object account, std::int32_t trading_unit) {
  owner_ = ApiObjectOf(api);
  const auto turn = owner_->EnterTurn();
  std::string price_text = "ACTIVE";
  py::object price_object = py::none();
  if (py::isinstance<py::str>(price)) {
    price_text = price.cast<std::string>();
  } else {
    price_object = std::move(price);
  }
  agent_ = owner_->GetTargetPosAgent(symbol, price_text, offset_priority, trading_unit, std::move(account),
                                    std::move(price_object));
}

void VxTargetPosTask::SetTargetVolume(std::int32_t volume) {
  const auto turn = owner_->EnterTurn();
  owner_->SetTargetVolume(agent_, volume);
}

void VxPythonApi::SetTargetVolume(const std::shared_ptr<pxlib::extension::TargetPosAgent>& agent,
                                  std::int32_t volume) {
  RequireOpen();
  agent->SetTargetVolume(volume);  // clears the agent's failure
  reported_agent_failures_.erase(agent.get());
}

void VxPythonApi::CheckTargetPosAgents() {
  for (const auto& [key, agent] : target_pos_agents_) {
    // A failure is raised once; the agent stays stopped until a new target. Raised on every update, it would
    // end each update before its back-test step, and a strategy that catches it would never reach the end.
    if (agent->GetStatus() < 0 && reported_agent_failures_.insert(agent.get()).second) {
      throw std::runtime_error(agent->error_text);
    }
  }
}

std::shared_ptr<pxlib::extension::TargetPosAgent> VxPythonApi::GetTargetPosAgent(
    const std::string& symbol, const std::string& price, const std::string& offset_priority,
    std::int32_t trading_unit, py::object account, py::object price_object) {
  RequireOpen();
  const auto resolved = ResolveAccount(std::move(account));
  if (!resolved) throw std::invalid_argument("无该账户实例, 请确认账户实例参数 account 是否正确");
  const std::string key = resolved->account_key + "-" + symbol + "-" + std::to_string(trading_unit);
  if (const auto cached = target_pos_agents_.find(key); cached != target_pos_agents_.end()) {
    return cached->second;
  }
  GetInstrument(symbol);
  pxlib::extension::TargetPosAgent::PriceFunction price_function;
  if (!price_object.is_none()) price_function = TargetPosPriceCallback(std::move(price_object));
  auto agent = pxlib::extension::TargetPosAgent::Create(api_, resolved->account_key, symbol, trading_unit, price,
                                                        offset_priority, std::move(price_function));
  target_pos_agents_.emplace(key, agent);
  return agent;
}

}  // namespace VxSdk2
