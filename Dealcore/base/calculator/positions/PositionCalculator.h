#pragma once
// PositionCalculator: the position engine. Stateless; works on the account store it is given
// on the caller's thread. The price-map and instrument forms of updatePositionStatics take the
// store's CAccountData::Lock themselves; the other operations run inside the caller's lock.
//
// Positions are not computed yet: every operation leaves the store as it is (and answers 0 or
// an empty record). The operations are virtual so that the calculator can be given another
// engine.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class CAccountData;
class CDealDetail;
class COrderDetail;
class CPositionDetail;
class CPositionStatics;
class CPriceData;
class StockQueryPledgeResp;

class DEALCORE_EXPORT PositionCalculator {
public:
    typedef boost::shared_ptr<CAccountData> AccountPtr;
    typedef std::map<std::pair<std::string, std::string>, boost::shared_ptr<CPriceData> > PriceMap;
    typedef std::map<std::string, boost::shared_ptr<CPositionStatics> > StaticsMap;

    virtual ~PositionCalculator() {}

    // Applies the deal's volume to the positions; the calculator returns the answer to its caller.
    virtual int calcPositionByDeal(AccountPtr account, boost::shared_ptr<CDealDetail> deal, int volume);
    // The statistics that the order freezes; `previous` is the order's earlier state or empty.
    virtual void updatePositionStaticsByOrder(AccountPtr account, boost::shared_ptr<COrderDetail> order,
                                              boost::shared_ptr<COrderDetail> previous);
    // Rebuilds the position statistics of the matching instruments (empty market and code:
    // every instrument); with apply each one goes through CAccountData::updateData.
    virtual void updatePositionStatics(AccountPtr account, std::string market, std::string code, bool apply);
    // The statistics after a batch of prices.
    virtual void updatePositionStatics(AccountPtr account, const PriceMap& prices);
    virtual boost::shared_ptr<CPositionStatics> updatePositionStatics(AccountPtr account, StaticsMap& statics,
                                                                      boost::shared_ptr<CPositionDetail> position);
    virtual int updatePositionByStkOrder(AccountPtr account, boost::shared_ptr<COrderDetail> order, bool flag);
    virtual void updatePositionByDelivery(AccountPtr account);

    // Positions read from the broker's answers on pledged bonds: one bond's record, a market's
    // standard bond (from the store's pledge records or from the given ones) and the number of
    // standard bonds the given records make for a market.
    typedef std::vector<boost::shared_ptr<StockQueryPledgeResp> > PledgeList;
    virtual boost::shared_ptr<CPositionDetail> getPositionbyQueryPledgeresp(
        AccountPtr account, boost::shared_ptr<StockQueryPledgeResp> pledge);
    virtual boost::shared_ptr<CPositionDetail> getPosStandbyQueryPledgeresp(AccountPtr account, int market,
                                                                            std::string text);
    virtual boost::shared_ptr<CPositionDetail> getStandPositonbyQueryPledgeresp(AccountPtr account,
                                                                                PledgeList pledges,
                                                                                std::string market);
    virtual int64_t getStandardBondNumbyQueryPledgeresp(AccountPtr account, const PledgeList& pledges,
                                                        std::string market);
};

typedef boost::shared_ptr<PositionCalculator> PositionCalculatorPtr;

}  // namespace zavodurez
