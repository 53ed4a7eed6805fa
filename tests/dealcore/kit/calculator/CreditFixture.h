#pragma once
// Credit accounts for the contract and credit-figure tests: started stores of broker type 3
// whose funds record is a credit detail with every figure set, subjects, credit orders and
// deals, contracts in any state, and the "ist0forreturnstock" list under the test's control.
#include <string>

#include <boost/make_shared.hpp>

#include "Dealcore/base/calculator/compacts/CompactsCalculator.h"
#include "Dealcore/base/data/store/TypedRecords.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/plugin/ConfigCollector.h"
#include "recstore/records/CCreditAccountDetail.h"
#include "recstore/records/CStkCompacts.h"
#include "recstore/records/CStkSubjects.h"
#include "kit/calculator/CalculatorFixture.h"

namespace zavodurez {
namespace testkit {

// The calculator with its credit stage in reach of the tests.
class CreditCalculator : public Calculator {
public:
    explicit CreditCalculator(boost::shared_ptr<PositionCalculator> engine) : Calculator(engine) {}
    using Calculator::calcCreditAccountDetail;
};

class CreditFixture : public CalculatorFixture {
protected:
    void SetUp() override {
        CalculatorFixture::SetUp();
        m_credit = boost::make_shared<CreditCalculator>(m_engine);
        m_calculator = m_credit;
        m_core->setCalculator(m_calculator);
        ConfigCollector::instance()->getOriginalStr(m_oldConfig);
        sameDayReturnsOn({});
    }
    void TearDown() override {
        ConfigCollector::instance()->readConfig(m_oldConfig);
        for (const std::string& key : m_keys) m_dataCenter->removeAccount(key);
        CalculatorFixture::TearDown();
    }

    // Only the listed platforms keep securities of the day from the day's contracts.
    static void sameDayReturnsOn(const std::vector<int>& platforms) {
        std::string items;
        for (int p : platforms) items += std::to_string(p) + ":1;";
        ConfigCollector::instance()->readConfig("[setting]\nist0forreturnstock=" + items + "0\n");
    }

    // A started credit store of the platform; a sub-account unless `broker`.
    CAccountDataPtr creditStore(const std::string& id, int platform = 10001, bool broker = false,
                                bool initialised = true) {
        CAccountDataPtr store = makeStore(BROKER_TYPE_CREDIT, id, false);
        CAccountInfoPtr info = store->getAccountInfo();
        info->m_nPlatformId = platform;
        if (!broker) info->m_strSubAccountId = "sub-" + id;
        m_dataCenter->addAccount(info->getKey(), store);
        m_keys.push_back(info->getKey());
        store->setData(creditDetail(info, 100000.0));
        if (initialised) store->setInitialized(true);
        m_engine->calls.clear();
        return store;
    }

    // A credit detail with every input set: `funds` available, no quota used of 1,000,000 each.
    static CCreditAccountDetailPtr creditDetail(const CAccountInfoPtr& info, double funds) {
        CCreditAccountDetailPtr d = boost::make_shared<CCreditAccountDetail>();
        static_cast<CAccountDetail&>(*d) = *fundedDetail(info, funds);
        d->m_dFinMaxQuota = d->m_dSloMaxQuota = 1000000.0;
        d->m_dOtherDebt = d->m_dOtherBail = 0.0;
        d->m_dSloOrderFrozen = d->m_dSloOrderCommission = 0.0;
        d->m_dWithdrawQuota = 1000000.0;
        return d;
    }

    static CCreditAccountDetailPtr creditOf(const CAccountDataPtr& store) {
        return boost::dynamic_pointer_cast<CCreditAccountDetail>(store->getAccountDetail());
    }

    // The subject of a security under the store's account: ratios and daily rates of both sides.
    static CStkSubjectsPtr subject(const CAccountDataPtr& store, const std::string& market, const std::string& code,
                                   double finRatio, double finRate, double sloRatio, double sloRate,
                                   double assureRatio = 0.0) {
        CAccountInfoPtr info = store->getAccountInfo();
        CStkSubjectsPtr s = boost::make_shared<CStkSubjects>();
        s->m_nPlatformId = info->m_nPlatformId;
        s->m_strBrokerId = info->m_strBrokerId;
        s->m_strAccountId = info->m_strAccountId;
        s->m_strExchangeID = market;
        s->m_strInstrumentID = code;
        s->m_dFinRatio = finRatio;
        s->m_dFinRate = finRate;
        s->m_eFinStatus = '0';
        s->m_dSloRatio = sloRatio;
        s->m_dSloRate = sloRate;
        s->m_eSloStatus = '0';
        s->m_dAssureRatio = assureRatio;
        s->m_eAssureStatus = '0';
        store->setData(s);
        return s;
    }

    // A working credit order of the entrust type and offset flag, entered on `date` at `time`.
    static COrderDetailPtr creditOrder(const CAccountInfoPtr& info, const std::string& sysId, int entrustType,
                                       int offset, int volume, double price, const std::string& date = "20151213",
                                       const std::string& time = "93000") {
        COrderDetailPtr o = limitOrder(info, sysId, sysId, offset == '0' ? '0' : '1', volume, price);
        o->m_eEntrustType = entrustType;
        o->m_nOffsetFlag = offset;
        o->m_strInsertDate = date;
        o->m_strInsertTime = time;
        o->m_dCancelVolume = 0.0;
        o->m_dFrozenCommission = 0.0;
        return o;
    }

    // A credit deal of the order `sysId`.
    static CDealDetailPtr creditDeal(const CAccountInfoPtr& info, const std::string& tradeId, const std::string& sysId,
                                     int entrustType, int offset, int volume, double amount,
                                     const std::string& code = "600000", const std::string& date = "20151213") {
        CDealDetailPtr d = makeDeal(info, tradeId, sysId, volume, "SH", code);
        d->m_nDirection = offset == '0' ? '0' : '1';
        d->m_eEntrustType = entrustType;
        d->m_nOffsetFlag = offset;
        d->m_nHedgeFlag = '1';
        d->m_dTradeAmount = amount;
        d->m_dPrice = volume ? amount / volume : 0.0;
        d->m_dComssion = 0.0;
        d->m_strTradeDate = date;
        d->m_eBrokerPriceType = '2';
        return d;
    }

    // A stored contract of the type ('0' financing, '1' lending) and status, nothing owed yet.
    static CStkCompactsPtr contract(const CAccountDataPtr& store, const std::string& entrustNo, int type, int status,
                                    int openTime = 93000, const std::string& code = "600000",
                                    const std::string& market = "SH", int openDate = 20151213) {
        CStkCompactsPtr c = boost::make_shared<CStkCompacts>();
        c->m_accountInfo = store->getAccountInfo();
        c->m_strExchangeID = market;
        c->m_strInstrumentID = code;
        c->m_nOpenDate = openDate;
        c->m_strEntrustNo = entrustNo;
        c->m_eCompactType = type;
        c->m_eCompactStatus = status;
        c->m_nOpenTime = openTime;
        c->m_dEntrustPrice = 10.0;
        c->m_nEntrustVol = c->m_nBusinessVol = c->m_nRealCompactVol = c->m_nRepaidVol = c->m_nCancelVol = 0;
        c->m_dBusinessBalance = c->m_dRealCompactBalance = c->m_dRealCompactFare = c->m_dRealCompactInterest = 0.0;
        c->m_dRepaidBalance = c->m_dRepaidInterest = c->m_dBusinessFare = c->m_dUsedBailBalance = 0.0;
        c->m_dBailRatio = 0.0;
        c->m_dLastPrice = 10.0;
        c->m_strDateClear = "";
        store->setData(c);
        return c;
    }

    CompactsCalculatorPtr compacts() { return m_calculator->getCompactsCalculator(); }

    boost::shared_ptr<CreditCalculator> m_credit;

private:
    std::string m_oldConfig;
    std::vector<std::string> m_keys;
};

}  // namespace testkit
}  // namespace zavodurez
