#pragma once
// What the sub-account benchmarks share: a calculator whose deal road answers at once (the
// holdings stay as they are), the persistence service in memory, futures accounts of a parent
// or its sub-accounts, and their stores with a funds record of 1e9 on the trade date.
#include <string>

#include <boost/make_shared.hpp>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "keepsake/PersistService.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CAccountInfo.h"

namespace benchsub {

// Answers every deal as applied, without touching the holdings.
class InstantEngine : public zavodurez::PositionCalculator {
public:
    int calcPositionByDeal(const AccountPtr&, const DealPtr&, int volume, const FeePtr&) override {
        return volume > 0 ? volume : 1;
    }
};

inline void install() {
    using namespace zavodurez;
    DealcorePtr core = Dealcore::instance();
    if (!core->getPrimitive()) core->setPrimitive(boost::make_shared<IPrimitive>());
    core->setCalculator(boost::make_shared<Calculator>(boost::make_shared<InstantEngine>()));
    persist::CPersistService* service = persist::CPersistService::instance();
    if (!service->isOpen()) service->init(":memory:");
}

// A futures account; `sub` empty for the parent.
inline zavodurez::CAccountInfoPtr account(const std::string& id, const std::string& sub) {
    zavodurez::CAccountInfoPtr info = boost::make_shared<zavodurez::CAccountInfo>();
    info->m_nBrokerType = zavodurez::BROKER_TYPE_FUTURE;
    info->m_nPlatformId = 20001;
    info->m_strBrokerId = "8888";
    info->m_strAccountId = id;
    info->m_strSubAccountId = sub;
    return info;
}

inline zavodurez::CAccountDataPtr store(const zavodurez::CAccountInfoPtr& info) {
    using namespace zavodurez;
    CAccountDataPtr s = boost::make_shared<CAccountData>(CAccountData::PRICE_UPDATE_OFF);
    s->setAccountInfo(info);
    s->setTradeDate("20260302");
    CAccountDetailPtr d = boost::make_shared<CAccountDetail>();
    d->m_accountInfo = info;
    d->m_dPreBalance = d->m_dBalance = d->m_dAvailable = 1e9;
    s->setData(d);
    return s;
}

}  // namespace benchsub
