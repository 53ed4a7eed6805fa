// The account's holdings against the broker's queried positions: totals per code, direction
// and hedge flag decide, a split between today and yesterday is only logged, a key one side
// lacks fails wherever it falls in key order, the broker's combination codes never fail.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "kit/calculator/CalculatorFixture.h"
#include "kit/LogCapture.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/PositionStatics.h"

namespace zavodurez {
namespace {

using testkit::makePosition;

const char kDiffers[] = "account position check with queried error";
const char kSplit[] = "account position check with queried today and pre is not equal";

class BrokerPositionCheck : public testkit::CalculatorFixture {
protected:
    CPositionDetailPtr holding(const CAccountDataPtr& s, const std::string& code, int volume, bool today,
                               const std::string& tradeId = "T1") const {
        CPositionDetailPtr h = makePosition(s->getAccountInfo(), "SHFE", code, volume);
        h->m_bIsToday = today;
        h->m_strTradeID = tradeId;
        return h;
    }
    void hold(const CAccountDataPtr& s, const std::string& code, int volume, bool today, const std::string& tradeId) {
        s->setData(holding(s, code, volume, today, tradeId));
    }
    static IDataPtr brokerStatics(const std::string& code, int direction, int yesterday, double total) {
        PositionStaticsPtr p = boost::make_shared<PositionStatics>();
        p->m_strInstrumentID = code;
        p->m_nDirection = direction;
        p->m_nHedgeFlag = HEDGE_SPECULATION;
        p->m_nYdPosition = yesterday;
        p->m_dPosition = total;
        return p;
    }

    PositionCalculator m_positions;
};

TEST_F(BrokerPositionCheck, TotalsDecideAndASplitIsOnlyLogged) {
    struct Case {
        const char* name;
        int brokerToday, brokerYesterday;
        bool result;
        int differs, split;
    };
    // Own: today 3, yesterday 2 of cu1709.
    const std::vector<Case> cases = {
        {"same split", 3, 2, true, 0, 0},
        {"same total, other split", 1, 4, true, 0, 1},
        {"total 4 against 5", 1, 3, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAccountDataPtr s = startedStore(BROKER_TYPE_FUTURE, std::string("chk-") + c.name);
        hold(s, "cu1709", 3, true, "T1");
        hold(s, "cu1709", 2, false, "T2");
        const std::vector<IDataPtr> queried = {holding(s, "cu1709", c.brokerToday, true),
                                               holding(s, "cu1709", c.brokerYesterday, false, "T2")};
        testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
        EXPECT_EQ(c.result, m_positions.checkParentAccount(s, queried, ""));
        EXPECT_EQ(c.differs, log.count(kDiffers));
        EXPECT_EQ(c.split, log.count(kSplit));
        if (c.differs) {
            EXPECT_EQ(1, log.count("zw volume(3, 2), compare volume(1, 3)"));
        }
        if (c.split) {
            EXPECT_EQ(1, log.count("direction(48), hedge(49), zw volume(3, 2), compare volume(1, 4)"));
        }
    }
}

TEST_F(BrokerPositionCheck, OneSidedKeysFailWhereverTheyFall) {
    CAccountDataPtr empty = startedStore(BROKER_TYPE_FUTURE, "chk-empty");
    {
        testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
        EXPECT_TRUE(m_positions.checkParentAccount(empty, {}, ""));
        EXPECT_TRUE(log.lines().empty());
    }
    // Volume 0 on one side, nothing on the other: never reported.
    EXPECT_TRUE(m_positions.checkParentAccount(empty, {holding(empty, "al1709", 0, true), IDataPtr()}, ""));

    // "ag" < "cu" < "zn": a key before the other side's last key is judged as one left over.
    CAccountDataPtr s = startedStore(BROKER_TYPE_FUTURE, "chk-sides");
    hold(s, "ag1709", 4, false, "T1");
    hold(s, "cu1709", 1, true, "T2");
    {
        testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
        EXPECT_FALSE(m_positions.checkParentAccount(s, {holding(s, "cu1709", 1, true), holding(s, "zn1709", 2, true)}, ""))
            << "own ag1709 passed over in the walk";
        EXPECT_EQ(1, log.count("ag1709, direction(48), hedge(49), zw volume(4)"));
        EXPECT_EQ(1, log.count("zn1709, direction(48), hedge(49), compare volume(2)"));
    }
    EXPECT_FALSE(m_positions.checkParentAccount(
        s, {holding(s, "ag1709", 4, false), holding(s, "al1709", 1, true), holding(s, "cu1709", 1, true)}, ""))
        << "queried al1709 passed over in the walk";
}

TEST_F(BrokerPositionCheck, ManyKeysAreReportedInKeyOrderWhateverTheOrderFiledOrQueried) {
    // Own holdings filed out of order, one code in two markets (one key), both directions.
    CAccountDataPtr s = startedStore(BROKER_TYPE_FUTURE, "chk-order");
    const auto held = [&](const std::string& market, const std::string& code, int direction, int volume,
                          const std::string& tradeId) {
        CPositionDetailPtr h = holding(s, code, volume, true, tradeId);
        h->m_strExchangeID = market;
        h->m_nDirection = direction;
        return h;
    };
    s->setData(held("SHFE", "zn1709", ENTRUST_BUY, 1, "T1"));
    s->setData(held("SHFE", "cu1709", ENTRUST_SELL, 2, "T2"));
    s->setData(held("SHFE", "ag1709", ENTRUST_BUY, 3, "T3"));
    s->setData(held("DCE", "cu1709", ENTRUST_BUY, 4, "T4"));
    s->setData(held("SHFE", "cu1709", ENTRUST_BUY, 5, "T5"));
    // The broker: every total one more, queried in yet another order.
    const std::vector<IDataPtr> queried = {held("SHFE", "cu1709", ENTRUST_BUY, 10, "Q1"),
                                           held("SHFE", "zn1709", ENTRUST_BUY, 2, "Q2"),
                                           held("SHFE", "cu1709", ENTRUST_SELL, 3, "Q3"),
                                           held("SHFE", "ag1709", ENTRUST_BUY, 4, "Q4")};
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    EXPECT_FALSE(m_positions.checkParentAccount(s, queried, ""));
    const std::vector<std::string> expected = {"ag1709, direction(48), hedge(49), zw volume(3, 0), compare volume(4, 0)",
                                               "cu1709, direction(48), hedge(49), zw volume(9, 0), compare volume(10, 0)",
                                               "cu1709, direction(49), hedge(49), zw volume(2, 0), compare volume(3, 0)",
                                               "zn1709, direction(48), hedge(49), zw volume(1, 0), compare volume(2, 0)"};
    std::vector<std::string> reported;
    for (const std::string& line : log.lines())
        for (const std::string& e : expected)
            if (line.find(e) != std::string::npos) reported.push_back(e);
    EXPECT_EQ(expected, reported);
}

TEST_F(BrokerPositionCheck, AHoldingChangedAndFiledAgainIsCheckedAsItStands) {
    // The second check reads the holdings as they were changed after the first.
    CAccountDataPtr s = startedStore(BROKER_TYPE_FUTURE, "chk-again");
    CPositionDetailPtr kept = holding(s, "cu1709", 3, true, "T1");
    CPositionDetailPtr gone = holding(s, "ag1709", 1, true, "T2");
    s->setData(kept);
    s->setData(gone);
    const std::vector<IDataPtr> broker = {holding(s, "cu1709", 5, false), holding(s, "zn1709", 2, true)};
    EXPECT_FALSE(m_positions.checkParentAccount(s, broker, ""));

    kept->m_nVolume = 2;
    kept->m_bIsToday = false;
    s->updateData(kept);
    hold(s, "cu1709", 3, false, "T3");
    hold(s, "zn1709", 2, true, "T4");
    s->removeData(gone);
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    EXPECT_TRUE(m_positions.checkParentAccount(s, broker, ""));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(BrokerPositionCheck, CombinationStatisticsCountOnlyWithTheirMark) {
    CAccountDataPtr s = startedStore(BROKER_TYPE_FUTURE, "chk-combi");
    hold(s, "cu1709", 1, true, "T1");
    const std::vector<IDataPtr> queried = {holding(s, "cu1709", 1, true),
                                           brokerStatics("cu1709", '2', 7, 9.0),
                                           brokerStatics("SP cu1709&cu1710", '3', 2, 5.0)};
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    EXPECT_TRUE(m_positions.checkParentAccount(s, queried, "")) << "the combination is logged, never failing";
    EXPECT_EQ(0, log.count("cu1709, direction(48)")) << "statistics without '&' are ignored";
    // Short '3' becomes '1'; 2 yesterday then 5.0 - 2 more.
    EXPECT_EQ(1, log.count("SP cu1709&cu1710, direction(49), hedge(49), compare volume(5)"));
}

TEST_F(BrokerPositionCheck, AGivenCodeNarrowsOwnHoldingsOnItsPlatforms) {
    struct Case {
        const char* name;
        int platform;
        bool result;
    };
    // Own cu1709 1 and ag1709 4; the broker reports cu1709 1 and zn1709 2.
    const std::vector<Case> cases = {
        {"narrowing platform", 20001, false},
        {"other narrowing platform", 21001, false},
        {"other platform: own left-overs not judged", 10001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAccountDataPtr s = startedStore(BROKER_TYPE_FUTURE, std::string("chk-code-") + c.name);
        CAccountInfoPtr info = boost::make_shared<CAccountInfo>(*s->getAccountInfo());
        info->m_nPlatformId = c.platform;
        s->setAccountInfo(info);
        hold(s, "cu1709", 1, true, "T1");
        hold(s, "ag1709", 4, true, "T2");
        testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
        EXPECT_EQ(c.result, m_positions.checkParentAccount(s, {holding(s, "cu1709", 1, true),
                                                                holding(s, "zn1709", 2, true)}, "cu1709"));
        EXPECT_EQ(0, log.count("ag1709")) << "own keys of other codes are never reported with a code";
        EXPECT_EQ(1, log.count("zn1709")) << "queried records are never filtered";
    }
    // Without the broker's zn1709, a narrowing platform passes; another platform compares ag1709
    // only where both sides have it, so it passes too.
    for (int platform : {20001, 10001}) {
        CAccountDataPtr s = startedStore(BROKER_TYPE_FUTURE, "chk-code-pass-" + std::to_string(platform));
        CAccountInfoPtr info = boost::make_shared<CAccountInfo>(*s->getAccountInfo());
        info->m_nPlatformId = platform;
        s->setAccountInfo(info);
        hold(s, "cu1709", 1, true, "T1");
        hold(s, "ag1709", 4, true, "T2");
        EXPECT_TRUE(m_positions.checkParentAccount(s, {holding(s, "cu1709", 1, true)}, "cu1709")) << platform;
    }
}

}  // namespace
}  // namespace zavodurez
