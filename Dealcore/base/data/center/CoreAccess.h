#pragma once
// Short ways from the record helpers to the root object's centres, and the broker-kind tests
// the helpers share. Every call fetches the current pointer; each may be empty (no root
// object late at exit, no gateway or calculator installed yet). Any thread.
#include <boost/shared_ptr.hpp>

#include <vector>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CExchangeRateInfo.h"

namespace zavodurez {

class IPrimitive;
class Calculator;

inline boost::shared_ptr<DataCenter> coreDataCenter() {
    DealcorePtr core = Dealcore::instance();
    return core ? core->getDataCenter() : boost::shared_ptr<DataCenter>();
}

inline boost::shared_ptr<IPrimitive> coreGateway() {
    DealcorePtr core = Dealcore::instance();
    return core ? core->getPrimitive() : boost::shared_ptr<IPrimitive>();
}

inline boost::shared_ptr<Calculator> coreCalculator() {
    DealcorePtr core = Dealcore::instance();
    return core ? core->getCalculator() : boost::shared_ptr<Calculator>();
}

// The first exchange-rate record (type 636) of a store, or empty.
inline boost::shared_ptr<CExchangeRateInfo> firstExchangeRate(const boost::shared_ptr<CAccountData>& store) {
    if (!store) return boost::shared_ptr<CExchangeRateInfo>();
    std::vector<IDataPtr> rates = store->getVector(CExchangeRateInfo::TYPE_ID);
    return rates.empty() ? boost::shared_ptr<CExchangeRateInfo>()
                         : boost::dynamic_pointer_cast<CExchangeRateInfo>(rates.front());
}

// The same of the registered store of an account.
inline boost::shared_ptr<CExchangeRateInfo> firstExchangeRate(const boost::shared_ptr<CAccountInfo>& account) {
    boost::shared_ptr<DataCenter> dc = coreDataCenter();
    return dc ? firstExchangeRate(dc->getAccount(genAccountKey(account))) : boost::shared_ptr<CExchangeRateInfo>();
}

}  // namespace zavodurez
