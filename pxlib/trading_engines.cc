// The trading engines plugged into each api object.
#include "pxlib/engine.h"
#include "pxlib/trading_engine.h"

namespace pxlib::standin {

std::vector<std::unique_ptr<Engine>> MakeTradingEngines(EngineContext& context) {
  std::vector<std::unique_ptr<Engine>> engines;
  engines.push_back(std::make_unique<TradingEngine>(context.Options()));
  return engines;
}

}  // namespace pxlib::standin
