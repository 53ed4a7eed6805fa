#pragma once
// Shared inside the position engine by the stock road (stock orders, pledges, the day change):
// the host's pledge look-ups read safely, the standard bond's display name, the order volume
// rules and a fresh trade table.
#include <map>
#include <string>

#include <boost/shared_ptr.hpp>

#include "Dealcore/base/data/store/AccountData.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionStatics.h"
#include "recstore/records/CPledgeRateInfo.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPositionTradeTable.h"

namespace zavodurez {
namespace positions {

// The host's pledge rate of the code, or empty: no store, no look-up installed or no rate.
boost::shared_ptr<CPledgeRateInfo> pledgeRateRecord(const boost::shared_ptr<CAccountData>& store,
                                                    const std::string& market, const std::string& code);
// The bond behind a pledge code by the host's look-up alone (every market), "" without one.
std::string bondOfPledgeCode(const boost::shared_ptr<CAccountData>& store, const std::string& market,
                             const std::string& pledgeCode);
// Display name of a market's standard bond: Shenzhen's, every other market Shanghai's.
std::string standardBondName(const std::string& market);

// A trade table the engine makes: every counter 0.
boost::shared_ptr<CPositionTradeTable> newTradeTable(const std::string& key, bool mainCode);

// The volume an order withdrew (unset counts as none).
double cancelledOf(const COrderDetail& order);
// The uncancelled volume a new order freezes, cut toward zero.
int freezeOf(const COrderDetail& order);

// A holding's can-use and frozen volumes follow a new order (release false) or the end of one
// not fully traded (release true).
void moveHoldingVolumes(CPositionDetail& holding, const COrderDetail& order, bool release);
// A trade-table counter follows the order; `mainMerge` is the main code's merge counter, which
// freezes the whole entered volume less the whole withdrawn units.
void moveCounter(int& counter, const COrderDetail& order, bool release, bool mainMerge = false);
// A son code's counter follows its share (ratio) of the order.
void moveSonCounter(int& counter, const COrderDetail& order, bool release, double ratio);

// The holdings a stock-like deal may reach, by key: its instrument's, the standard bond's of a
// repo or pledge deal and the bond's behind a pledge-out code; from the store's index. A deal
// that reaches only its instrument gets the index's snapshot itself, without a copy.
RecordSnapshot stockDealHoldings(CAccountData& account, const boost::shared_ptr<CAccountData>& store,
                                 const CDealDetail& deal);

// --- order figures of the statistics ---
// Side of the statistics an order moves: a stock-option account's sell covered or not, else long.
int orderSideFlag(const COrderDetail& order);
// The order changed from `previous` (empty: new): its frozen margin and commission, the cancel
// and open counts and, for closing orders, the closable volume. The store must not be null.
void applyOrderFigures(const boost::shared_ptr<CAccountData>& account, CPositionStatics& statics,
                       const boost::shared_ptr<COrderDetail>& order, const boost::shared_ptr<COrderDetail>& previous);
// Outside futures accounts the statistics carry the first holding's frozen and can-use volumes
// (and its structured-fund volumes when asked).
void copyHoldingVolumes(const boost::shared_ptr<CAccountData>& account, CPositionStatics& statics,
                        const std::string& market, const std::string& code, bool fundVolumes);

}  // namespace positions
}  // namespace zavodurez
