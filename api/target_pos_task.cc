#include "api/target_pos_task.h"

#include <stdexcept>
#include <utility>

#include "accounts/vx_base_account.h"
#include "api/vx_python_api.h"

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

}  // namespace

pxlib::extension::TargetPosAgent::PriceFunction TargetPosPriceCallback(py::object callable) {
  auto guarded = std::make_shared<GilGuardedObject>(std::move(callable));
  return [guarded](pxlib::future::Direction direction) {
    py::gil_scoped_acquire gil;
    const py::object result = guarded->get()(direction == pxlib::future::kBuy ? "BUY" : "SELL");
    return result.cast<double>();
  };
}

VxTargetPosTask::VxTargetPosTask(py::object api, const std::string& symbol, py::object price,
                                 const std::string& offset_priority, py::object account, std::int32_t trading_unit) {
  const auto owner = ApiObjectOf(api);
  std::string price_text = "ACTIVE";
  py::object price_object = py::none();
  if (py::isinstance<py::str>(price)) {
    price_text = price.cast<std::string>();
  } else {
    price_object = std::move(price);
  }
  agent_ = owner->GetTargetPosAgent(symbol, price_text, offset_priority, trading_unit, std::move(account),
                                    std::move(price_object));
}

void VxTargetPosTask::SetTargetVolume(std::int32_t volume) { agent_->SetTargetVolume(volume); }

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
