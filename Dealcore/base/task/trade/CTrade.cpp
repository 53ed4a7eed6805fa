#include "Dealcore/base/task/trade/CTrade.h"

namespace zavodurez {

CTrade::~CTrade() {}

}  // namespace zavodurez
