// The trading engines plugged into each api object. Until they exist, the api object answers the
// trading command ids with "unknown command" so that every command still finishes.
#include "pxlib/engine.h"

namespace pxlib::standin {

std::vector<std::unique_ptr<Engine>> MakeTradingEngines(EngineContext& context) {
  (void)context;
  return {};
}

}  // namespace pxlib::standin
