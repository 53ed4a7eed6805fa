#pragma once
// The roll of a store's positions to a new trading day, for the sub-account's day change: the
// position engine has no day roll of its own yet. The caller holds the store's lock and hands in
// the store's live position map (CAccountData::getMapDataRef), so the in-place changes reach
// the store's indexes when the scope closes.
#include <map>
#include <string>

#include <boost/shared_ptr.hpp>

#include "recstore/IData.h"

namespace zavodurez {

class CAccountData;

namespace subaccount {

// Every position: frozen volume 0, usable and yesterday volumes its volume, no longer today's.
// closedAmount gains the close profit of each position whose volume is below 1. Answers the
// day's settlement difference: for each position with a usable settlement price, (settlement
// - basis) x volume x the contract's multiple, signed by direction; the basis is the open
// price of a position opened today, the previous settlement price otherwise. The settlement
// price then becomes the position's previous settlement price.
double calcPositionForDateChange(std::map<std::string, IDataPtr>& positions, const std::string& date,
                                 double& closedAmount, const boost::shared_ptr<CAccountData>& store);

}  // namespace subaccount
}  // namespace zavodurez
