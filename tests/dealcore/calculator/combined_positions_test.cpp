// Combined positions after a close on one leg, through Calculator::updateDeal: both legs'
// records fall to what the closed leg still holds, the other leg's excess becomes a common
// holding, a pair closed to nothing turns the other leg common, and the pair's margin sits
// on the leg of the larger full margin (the second leg on equal margins). The legs are valued
// and the funds computed before each deal, so the funds after it can be checked.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/data/helpers/positions/CPositionDetailHelper.h"
#include "kit/calculator/FuturesDeals.h"
#include "kit/calculator/CalculatorFixture.h"
#include "kit/LogCapture.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CCombinePositionDetail.h"
#include "recstore/records/CPriceData.h"

namespace zavodurez {
namespace {

typedef boost::shared_ptr<CCombinePositionDetail> LegPtr;

class CombinedPositionsTest : public testkit::CalculatorFixture {
protected:
    void SetUp() override {
        CalculatorFixture::SetUp();
        m_real = boost::make_shared<Calculator>(boost::make_shared<PositionCalculator>());
        m_core->setCalculator(m_real);
    }
    // A pair 10/10 of combination "C1": leg 0 m2601 of the direction, leg 1 m2605 the other
    // way; margin 10% long and 12% short, or 10% on both sides when equal.
    void pair(const std::string& id, int firstDirection, bool equalRates) {
        m_store = startedStore(BROKER_TYPE_FUTURE, id);
        m_store->setTradeDate("20260105");
        for (const char* code : {"m2601", "m2605"}) {
            CInstrumentFeePtr fee =
                testkit::makeFeeWithRates(m_store->getAccountInfo(), testkit::makeContract("DCE", code, 10, 0.0, 0.0, 100.0));
            if (equalRates) testkit::setMarginRates(fee, 0.1, 0.0);
            m_store->setData(fee);
        }
        const int second = firstDirection == ENTRUST_BUY ? ENTRUST_SELL : ENTRUST_BUY;
        leg(0, "m2601", "T1", firstDirection);
        leg(1, "m2605", "T2", second);
        // The funds hold what the holdings are worth before the deal.
        m_real->calcAccountDetail(m_store);
    }
    void leg(int legId, const std::string& code, const std::string& tradeId, int direction) {
        CPositionDetailPtr h = testkit::makePosition(m_store->getAccountInfo(), "DCE", code, 10, 0, direction);
        h->m_strTradeID = tradeId;
        h->m_strOpenDate = "20260105";
        h->m_bIsToday = true;
        h->m_eSideFlag = SIDE_LONG;
        h->m_eFutureTradeType = FUTURE_TRADE_COMBINATION;
        h->m_strComTradeID = "C1";
        h->m_nLegId = legId;
        h->m_dOpenPrice = h->m_dLastPrice = h->m_dPreSettlementPrice = h->m_dSettlementPrice = 100.0;
        h->m_nCloseVolume = 0;
        h->m_dCloseAmount = 0.0;
        CPositionDetailHelper::refresh(*h, CPriceDataPtr(), m_store->getInstrumentFee("DCE", code),
                                       m_store->getCalcInfo());
        m_store->setData(h);
        LegPtr r = boost::make_shared<CCombinePositionDetail>();
        r->m_accountInfo = m_store->getAccountInfo();
        r->m_strOpenDate = "20260105";
        r->m_strExchangeID = "DCE";
        r->m_strComTradeID = "C1";
        r->m_strTradeID = tradeId;
        r->m_strInstrumentID = code;
        r->m_nHedgeFlag = HEDGE_SPECULATION;
        r->m_nDirection = direction;
        r->m_nVolume = 10;
        r->m_nLegId = legId;
        r->m_dOpenPrice = 100.0;
        r->m_dMargin = r->m_dExchMargin = r->m_dMarginRateByMoney = r->m_dMarginRateByVolume = 0.0;
        r->m_nVolumeMultiple = 0;
        r->m_bIsToday = true;
        m_store->setData(r);
    }
    // Closes `volume` of leg 0.
    int closeFirstLeg(int volume) {
        CPositionDetailPtr first = holding("m2601", "T1");
        CDealDetailPtr d = testkit::futuresDeal(m_store->getAccountInfo(), "DCE", "m2601", "D" + std::to_string(++m_deals),
                                                first->m_nDirection == ENTRUST_BUY ? ENTRUST_SELL : ENTRUST_BUY,
                                                OFFSET_CLOSE, volume, 10);
        return m_real->updateDeal(m_store, d, false);
    }
    LegPtr record(int legId) {
        LegPtr r;
        m_store->getTypedData(CCombinePositionDetail::genKey(m_store->getAccountInfo(), "DCE", "C1", legId), r);
        return r;
    }
    CPositionDetailPtr holding(const std::string& code, const std::string& tradeId) {
        for (const IDataPtr& r : m_store->getVector(CPositionDetail::TYPE_ID)) {
            CPositionDetailPtr h = boost::dynamic_pointer_cast<CPositionDetail>(r);
            if (h->m_strInstrumentID == code && h->m_strTradeID == tradeId) return h;
        }
        return CPositionDetailPtr();
    }
    std::vector<CPositionDetailPtr> holdingsOf(const std::string& code) {
        std::vector<CPositionDetailPtr> out;
        for (const IDataPtr& r : m_store->getVector(CPositionDetail::TYPE_ID)) {
            CPositionDetailPtr h = boost::dynamic_pointer_cast<CPositionDetail>(r);
            if (h->m_strInstrumentID == code) out.push_back(h);
        }
        return out;
    }

    CalculatorPtr m_real;
    CAccountDataPtr m_store;
    int m_deals = 0;
};

TEST_F(CombinedPositionsTest, ClosingPartOfALegCutsThePairAndSplitsTheOtherLegsExcessOff) {
    pair("combine-part", ENTRUST_BUY, false);
    EXPECT_EQ(4, closeFirstLeg(4));
    EXPECT_EQ(6, holding("m2601", "T1")->m_nVolume);
    EXPECT_EQ(6, record(0)->m_nVolume);
    EXPECT_EQ(6, record(1)->m_nVolume);

    const std::vector<CPositionDetailPtr> second = holdingsOf("m2605");
    ASSERT_EQ(2u, second.size());
    CPositionDetailPtr combined = holding("m2605", "T2");
    ASSERT_TRUE(combined);
    EXPECT_EQ(6, combined->m_nVolume);
    EXPECT_EQ(FUTURE_TRADE_COMBINATION, combined->m_eFutureTradeType);
    CPositionDetailPtr common = second[0] == combined ? second[1] : second[0];
    EXPECT_EQ(4, common->m_nVolume);
    EXPECT_EQ(FUTURE_TRADE_COMMON, common->m_eFutureTradeType);
    EXPECT_NE("T2", common->m_strTradeID) << "a fresh trade id";
    EXPECT_EQ("", m_store->verifyIndexes());

    // The pair's 6 charge the short leg (6 x 100 x 10 x 12%), the common 4 their own 480: the
    // funds after the deal are what a recomputation of the records gives.
    const CAccountDetailPtr kept = boost::dynamic_pointer_cast<CAccountDetail>(m_store->getAccountDetail()->copy());
    EXPECT_DOUBLE_EQ(1200.0, kept->m_dCurrMargin);
    EXPECT_NEAR(16000.0, kept->m_dInstrumentValue, 0.01) << "valued at 100 cut to the tolerance step above";
    m_real->calcAccountDetail(m_store);
    const CAccountDetail& full = *m_store->getAccountDetail();
    for (double CAccountDetail::*figure : {&CAccountDetail::m_dCurrMargin, &CAccountDetail::m_dInstrumentValue,
                                           &CAccountDetail::m_dLongValue, &CAccountDetail::m_dShortValue,
                                           &CAccountDetail::m_dPositionProfit, &CAccountDetail::m_dAvailable})
        EXPECT_NEAR(full.*figure, (*kept).*figure, 1e-9);
}

TEST_F(CombinedPositionsTest, ClosingAWholeLegTurnsTheOtherCommon) {
    pair("combine-whole", ENTRUST_BUY, false);
    EXPECT_EQ(10, closeFirstLeg(10));
    EXPECT_EQ(0, record(0)->m_nVolume) << "records stay at volume 0";
    EXPECT_EQ(0, record(1)->m_nVolume);
    ASSERT_EQ(1u, holdingsOf("m2605").size());
    EXPECT_EQ(10, holding("m2605", "T2")->m_nVolume);
    EXPECT_EQ(FUTURE_TRADE_COMMON, holding("m2605", "T2")->m_eFutureTradeType);
}

TEST_F(CombinedPositionsTest, TheMarginStaysOnTheLegOfTheLargerFullMargin) {
    struct Case {
        const char* name;
        int firstDirection;
        bool equalRates;
        int charged;
        double margin;  // 6 x 100 x 10 x the charged leg's rate
    };
    const std::vector<Case> cases = {
        {"second leg short, larger", ENTRUST_BUY, false, 1, 720.0},
        {"first leg short, larger", ENTRUST_SELL, false, 0, 720.0},
        {"equal margins: the second leg", ENTRUST_BUY, true, 1, 600.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pair(std::string("combine-margin-") + c.name, c.firstDirection, c.equalRates);
        closeFirstLeg(4);
        EXPECT_DOUBLE_EQ(c.margin, record(c.charged)->m_dMargin);
        EXPECT_DOUBLE_EQ(0.0, record(1 - c.charged)->m_dMargin);
    }
}

TEST_F(CombinedPositionsTest, ACloseThatLeavesTheRecordsVolumeOrLosesTheOtherLegChangesOnlyWhatItReaches) {
    pair("combine-edges", ENTRUST_BUY, false);
    // The pair holds 7 and the first leg's holding 3 beyond it: a close of those 3 leaves the
    // record at the holding's volume, and only the debug line says so.
    for (int legId : {0, 1}) {
        LegPtr r = record(legId);
        r->m_nVolume = 7;
        m_store->updateData(r, false);
    }
    CPositionDetailPtr other = holding("m2605", "T2");
    other->m_nVolume = 7;
    m_store->updateData(other, false);
    {
        testkit::ScopedLogCapture log(utils::LOG_LEVEL_DEBUG);
        closeFirstLeg(3);
        EXPECT_EQ(1, log.count("no need to dispatch"));
        EXPECT_EQ(0, log.count("[combine] position size not equal")) << "both legs hold 7";
    }
    EXPECT_EQ(7, record(1)->m_nVolume);

    // No other leg: the record falls, the warning says so, the other leg's holding stays, and
    // the margin sums report the legs that no longer agree.
    m_store->removeData(record(1));
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_WARN);
    closeFirstLeg(2);
    EXPECT_EQ(5, record(0)->m_nVolume);
    EXPECT_EQ(1, log.count("[combine] close combine but not find ref"));
    EXPECT_EQ(7, holding("m2605", "T2")->m_nVolume);
    EXPECT_EQ(1, log.count("[combine] position size not equal"));
}

// The check after positions moved between accounts.
class CheckingEngine : public PositionCalculator {
public:
    using PositionCalculator::checkCombinePositions;
};

TEST_F(CombinedPositionsTest, TheCheckCutsPairsToTheirHoldingsAndTurnsUnpairedLegsCommon) {
    pair("combine-check", ENTRUST_BUY, false);
    CheckingEngine engine;
    CPositionDetailPtr first = holding("m2601", "T1");
    first->m_nVolume = 7;
    m_store->updateData(first, false);
    engine.checkCombinePositions(m_store);
    EXPECT_EQ(7, record(0)->m_nVolume);
    EXPECT_EQ(7, record(1)->m_nVolume);
    EXPECT_EQ(FUTURE_TRADE_COMBINATION, holding("m2605", "T2")->m_eFutureTradeType);

    // The first leg's holding gone: the pair falls to 0 and the other leg trades alone.
    m_store->removeData(first);
    engine.checkCombinePositions(m_store);
    EXPECT_EQ(0, record(0)->m_nVolume);
    EXPECT_EQ(0, record(1)->m_nVolume);
    EXPECT_EQ(FUTURE_TRADE_COMMON, holding("m2605", "T2")->m_eFutureTradeType);
    EXPECT_EQ(10, holding("m2605", "T2")->m_nVolume);
}

}  // namespace
}  // namespace zavodurez
