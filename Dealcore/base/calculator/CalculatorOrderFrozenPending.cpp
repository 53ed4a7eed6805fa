// Stand-in until the order update brings the frozen volume of working close orders: no order
// is counted yet, so the out value keeps what the caller set.
#include "Dealcore/base/calculator/Calculator.h"

namespace zavodurez {

void Calculator::getFrozen(AccountPtr, std::string, std::string, int, int, int, const std::vector<int>&, int*) {}

}  // namespace zavodurez
