// What a deal carries into the funds record beyond its commission: a leg deal of a combination
// order releases the commission of its own leg, a deal releases by its order's fee, reverse-repo
// deals lend money out only when they open, and every account but a credit one keeps its assure
// asset net of debt and repo.
#include <gtest/gtest.h>

#include <string>

#include <boost/make_shared.hpp>

#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/plugin/ConfigCollector.h"
#include "kit/calculator/FundsFixture.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CStkExchangeRateLimit.h"

namespace zavodurez {
namespace {

class FundsByDealReleaseTest : public testkit::FundsFixture {
protected:
    void applyDeal(const CAccountDataPtr& store, const CDealDetailPtr& deal) {
        CAccountData::Lock lock(store);
        m_funds->calcAccountDetailByDeal(store, deal);
    }
    static CDealDetailPtr repoDeal(const CAccountInfoPtr& account, const std::string& id, int offset, double amount) {
        CDealDetailPtr d = testkit::makeDeal(account, id, "R" + id, 10, "SH", "204001");
        d->m_nOffsetFlag = offset;
        d->m_dTradeAmount = amount;
        d->m_dComssion = 0.0;
        return d;
    }
};

// A gold account releases what its orders froze (a futures account's frozen money is recounted).
TEST_F(FundsByDealReleaseTest, ALegDealOfACombinationOrderReleasesTheCommissionOfItsOwnLeg) {
    CAccountDataPtr store = started(BROKER_TYPE_GOLD, "combination-deal");
    CAccountInfoPtr account = store->getAccountInfo();
    const std::string combination = "SP m2609&m2701";
    for (const auto& leg : {std::make_pair("m2609", 2.0), std::make_pair("m2701", 3.0)}) {
        CInstrumentFeePtr fee =
            testkit::makeFeeWithRates(account, testkit::makeContract("DCE", leg.first, 10, 3000.0, 2000.0, 2500.0));
        testkit::setMarginRates(fee, 0.0, 0.0);
        testkit::setCommissionPerContract(fee, leg.second, leg.second, leg.second);
        store->setData(fee);
    }
    CInstrumentFeePtr spread =
        testkit::makeFeeWithRates(account, testkit::makeContract("DCE", combination, 10, 50.0, -50.0, 10.0));
    testkit::setMarginRates(spread, 0.0, 0.0);
    store->setData(spread);

    m_funds->updateOrder(store,
                         workingOrder(account, "1", "S1", "DCE", combination, ENTRUST_BUY, OFFSET_OPEN, 4, 10.0));
    // Both legs: 4 x (2 + 3).
    EXPECT_DOUBLE_EQ(20.0, store->getAccountDetail()->m_dFrozenCommission);

    CDealDetailPtr deal = testkit::makeDeal(account, "T1", "S1", 1, "DCE", "m2609");
    deal->m_nOffsetFlag = OFFSET_OPEN;
    deal->m_nHedgeFlag = HEDGE_SPECULATION;
    deal->m_dComssion = 0.0;
    applyDeal(store, deal);
    EXPECT_DOUBLE_EQ(18.0, store->getAccountDetail()->m_dFrozenCommission) << "one contract of the first leg";
}

// The deal road hands in the fee it read for the deal's instrument; a deal reported under
// another code than its order's still releases what the order's own fee froze.
TEST_F(FundsByDealReleaseTest, ADealReleasesByItsOrdersFeeWhateverFeeItIsHanded) {
    CAccountDataPtr store = started(BROKER_TYPE_STOCK, "order-fee");
    CAccountInfoPtr account = store->getAccountInfo();
    auto filedFee = [&](const std::string& code, double rate) {
        CInstrumentFeePtr fee = testkit::makeInstrumentFee(account, "SH", code, "");
        fee->m_stkRate = boost::make_shared<CStkExchangeRateLimit>();
        fee->m_stkRate->m_dCommissionRate = rate;
        fee->m_stkRate->m_dMinCommission = fee->m_stkRate->m_dTransFee = fee->m_stkRate->m_dBidStampTax = 0.0;
        store->setData(fee);
        return fee;
    };
    filedFee("600000", 0.001);
    const CInstrumentFeePtr dealsOwn = filedFee("600001", 0.01);
    m_funds->updateOrder(store, workingOrder(account, "1", "S1", "SH", "600000", ENTRUST_BUY, OFFSET_OPEN, 1000, 10.0));
    const double frozen = store->getAccountDetail()->m_dFrozenCommission;

    CDealDetailPtr deal = testkit::makeDeal(account, "T1", "S1", 100, "SH", "600001");
    deal->m_nOffsetFlag = OFFSET_OPEN;
    deal->m_dComssion = 0.0;
    {
        CAccountData::Lock lock(store);
        m_funds->calcAccountDetailByDeal(store, deal, dealsOwn);
    }
    EXPECT_DOUBLE_EQ(frozen - 1.0, store->getAccountDetail()->m_dFrozenCommission) << "100 x 10 at the order's 0.001";
}

TEST_F(FundsByDealReleaseTest, OnlyOpeningReverseRepoDealsLendMoneyOut) {
    for (bool listed : {false, true}) {
        SCOPED_TRACE(listed ? "platform listed for debt" : "platform not listed");
        ConfigCollector::instance()->readConfig(listed ? "[setting]\nneedcalcdebt=10001\n" : "[setting]\n");
        CAccountDataPtr store = started(BROKER_TYPE_STOCK, listed ? "repo-listed" : "repo-plain");
        CAccountInfoPtr account = store->getAccountInfo();
        store->getAccountDetail()->m_dRepurchaseBalance = 7.0;

        applyDeal(store, repoDeal(account, "1", OFFSET_OPEN, 1000.0));
        applyDeal(store, repoDeal(account, "2", OFFSET_CLOSE, 500.0));
        applyDeal(store, repoDeal(account, "3", OFFSET_OPEN, 2000.0));
        // Listed: the account's own sum of opening deals; else the sum grows from what was there.
        EXPECT_DOUBLE_EQ(listed ? 3000.0 : 3007.0, store->getAccountDetail()->m_dRepurchaseBalance);
        EXPECT_DOUBLE_EQ(listed ? 3000.0 : 0.0, store->m_dRepurchaseByDeals);
    }
}

TEST_F(FundsByDealReleaseTest, TheAssureAssetOfEveryAccountButCreditIsNetOfDebtAndRepo) {
    for (int kind : {BROKER_TYPE_STOCK, BROKER_TYPE_FUTURE, BROKER_TYPE_GOLD, BROKER_TYPE_HGT, BROKER_TYPE_NEEQ}) {
        SCOPED_TRACE(kind);
        CAccountDataPtr store = started(kind, "assure-" + std::to_string(kind));
        CAccountDetailPtr d = store->getAccountDetail();
        d->m_dTotalDebt = 2000.0;
        d->m_dRepurchaseBalance = 10000.0;
        {
            CAccountData::Lock lock(store);
            m_funds->recalcAccountDetail(store, d, 0.0, 0.0);
        }
        // 100,000 + 10,000 lent out by repo, less the debt and the repo.
        EXPECT_DOUBLE_EQ(110000.0, d->m_dBalance);
        EXPECT_DOUBLE_EQ(98000.0, d->m_dAssureAsset);
    }
}

}  // namespace
}  // namespace zavodurez
