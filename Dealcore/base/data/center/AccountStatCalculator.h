#pragma once
// AccountStatCalculator: per account and instrument, the number of distinct orders placed
// and of those cancelled. Fed by the host with every order update; each order counts once,
// by its latest status. Any thread: one recursive mutex guards both tallies.
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "toolbox/TStringMapSum.h"

namespace zavodurez {

class COrderDetail;

class DEALCORE_EXPORT AccountStatCalculator {
public:
    typedef std::map<std::string, std::map<std::string, utils::TStringMapSum<int> > > TallyMap;

    AccountStatCalculator() {}
    virtual ~AccountStatCalculator() {}

    // Ignores an empty order or one without account information.
    void updateOrderDetail(boost::shared_ptr<COrderDetail> order);
    // Instrument key -> (orders, cancels); empty for an unknown account.
    std::map<std::string, std::pair<int, int> > getAccountOrderCancelTimes(std::string accountKey) const;
    // Forgets the account's cancels; its order counts stay.
    void clearAccount(std::string accountKey);

protected:
    std::map<std::string, int> getDataImpl(const TallyMap& tallies, std::string accountKey) const;

private:
    mutable std::recursive_mutex m_mutex;
    TallyMap m_orderTallies;
    TallyMap m_cancelTallies;
};

typedef boost::shared_ptr<AccountStatCalculator> AccountStatCalculatorPtr;

}  // namespace zavodurez
