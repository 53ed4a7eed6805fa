// Position statistics: the futures sums per key, the stock copy of the key's last holding,
// the instrument rebuild (stored silently or published, the stock record of a gone code
// removed) and the price refresh (no second record, sold-out keys left alone).
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <log4cxx/logger.h>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "kit/calculator/CalculatorFixture.h"
#include "kit/LogCapture.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CPositionStatics.h"

namespace zavodurez {
namespace {

using testkit::makePosition;
// The caller owns this map and passes the same one to successive calls: a later holding finds the
// earlier one's record there, so a fresh map starts the statistics over.
typedef PositionCalculator::StaticsMap StaticsMap;

// The two builders only make holdings. A test either hands them straight to the calculator with a
// map of its own, or files them in the store first and lets a rebuild or a price refresh read them
// from there.
class PositionStatisticsTest : public testkit::CalculatorFixture {
protected:
    // Profit 10 and value 100 are fixed whatever the volume, so a sum over two holdings must give
    // 20 and 200; a result weighted by volume would show at once.
    CPositionDetailPtr futuresHolding(const CAccountDataPtr& s, const std::string& tradeId, int volume, bool today,
                                      double open, double preSettlement) const {
        CPositionDetailPtr h = makePosition(s->getAccountInfo(), "CFFEX", "IF2601", volume);
        h->m_strTradeID = tradeId;
        h->m_bIsToday = today;
        h->m_dOpenPrice = open;
        h->m_dPreSettlementPrice = preSettlement;
        h->m_dPositionProfit = h->m_dFloatProfit = 10.0;
        h->m_dInstrumentValue = 100.0;
        h->m_dSettlementPrice = h->m_dLastPrice = 105.0;
        return h;
    }
    // Side, expiry date and day are the same for each share made here, so two holdings of one code
    // fall under one key until a test changes the expiry date.
    CPositionDetailPtr share(const CAccountDataPtr& s, const std::string& code, int volume, double cost) const {
        CPositionDetailPtr h = makePosition(s->getAccountInfo(), "SH", code, volume);
        h->m_dOpenCost = cost;
        // The open price follows from the cost, 3600 / 300 = 12 for instance. Without the guard a
        // sold-out holding would get 0.0 / 0, which is NaN and would spread into whatever is
        // computed from it.
        h->m_dOpenPrice = volume ? cost / volume : 0.0;
        h->m_dLastPrice = 12.0;
        h->m_dPositionProfit = 5.0;
        h->m_nYesterdayVolume = 0;
        h->m_eSideFlag = SIDE_LONG;
        h->m_strExpireDate = "";
        h->m_bIsToday = false;
        return h;
    }
    // Counts the records filed in the store; calls that work on a StaticsMap are checked by the
    // map's own size instead.
    static int countOf(const CAccountDataPtr& s) { return static_cast<int>(s->getVector(CPositionStatics::TYPE_ID).size()); }

    PositionCalculator m_positions;
};

// The open price is weighted by volume, (2 x 100 + 3 x 110) / 5 = 106. The position price equals
// it for today's holdings, while older ones give (2 x 90 + 3 x 95) / 5 = 93.
TEST_F(PositionStatisticsTest, FuturesHoldingsOfAKeySum) {
    struct Case {
        const char* name;
        bool today;
        double positionPrice;
    };
    // 2 @ 100 (last settlement 90), then 3 @ 110 (last settlement 95): open price 106 either way;
    // older holdings are priced at their last settlement.
    const std::vector<Case> cases = {
        {"today", true, 106.0},
        {"older", false, (2 * 90.0 + 3 * 95.0) / 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAccountDataPtr s = startedStore(BROKER_TYPE_FUTURE, std::string("stat-f-") + c.name);
        StaticsMap statics;
        // The returned record is dropped on purpose: the map alone has to carry the first holding
        // over to the next call.
        m_positions.updatePositionStatics(s, statics, futuresHolding(s, "T1", 2, c.today, 100.0, 90.0));
        boost::shared_ptr<CPositionStatics> r =
            m_positions.updatePositionStatics(s, statics, futuresHolding(s, "T2", 3, c.today, 110.0, 95.0));
        ASSERT_TRUE(r);
        // The holdings differ in their trade id, T1 and T2, so a single entry shows that the trade
        // id is no part of the key.
        EXPECT_EQ(1u, statics.size());
        EXPECT_EQ(5, r->m_nPosition);
        EXPECT_EQ(5, r->m_nCanCloseVolume);
        EXPECT_DOUBLE_EQ(106.0, r->m_dOpenPrice);
        EXPECT_DOUBLE_EQ(c.positionPrice, r->m_dPositionPrice);
        EXPECT_DOUBLE_EQ(20.0, r->m_dFloatProfit);
        EXPECT_DOUBLE_EQ(200.0, r->m_dInstrumentValue);
        EXPECT_DOUBLE_EQ(0.0, r->m_dProfitRate) << "no fee record: no position cost";
        EXPECT_EQ(statics.begin()->first, r->getKey()) << "filed under its own key";
    }
}

// A volume of 0 leaves nothing to divide the weighted prices by, so the record has to show 0; a
// NaN would fail these comparisons. The holding's value of 100 must not get in either, while its
// last price of 105 is still taken over.
TEST_F(PositionStatisticsTest, AFuturesHoldingWithoutVolumeMakesAnEmptyRecord) {
    CAccountDataPtr s = startedStore(BROKER_TYPE_FUTURE, "stat-f-empty");
    StaticsMap statics;
    boost::shared_ptr<CPositionStatics> r =
        m_positions.updatePositionStatics(s, statics, futuresHolding(s, "T1", 0, true, 100.0, 90.0));
    ASSERT_TRUE(r);
    EXPECT_EQ(0, r->m_nPosition);
    EXPECT_DOUBLE_EQ(0.0, r->m_dOpenPrice);
    EXPECT_DOUBLE_EQ(0.0, r->m_dInstrumentValue);
    EXPECT_DOUBLE_EQ(105.0, r->m_dLastPrice);
}

// Unlike the futures sums, the second call replaces what the first left: 300 shares at a cost of
// 3600, not 400 at 4600.
TEST_F(PositionStatisticsTest, AStockRecordCopiesTheKeysLastHoldingAsToday) {
    CAccountDataPtr s = startedStore(BROKER_TYPE_STOCK, "stat-s");
    StaticsMap statics;
    m_positions.updatePositionStatics(s, statics, share(s, "600000", 100, 1000.0));
    boost::shared_ptr<CPositionStatics> r = m_positions.updatePositionStatics(s, statics, share(s, "600000", 300, 3600.0));
    ASSERT_TRUE(r);
    EXPECT_EQ(1u, statics.size());
    EXPECT_EQ(300, r->m_nPosition);
    EXPECT_DOUBLE_EQ(3600.0, r->m_dPositionCost);
    EXPECT_DOUBLE_EQ(12.0, r->m_dOpenPrice);
    // The builder marks the holding as not today's, so this flag is set by the calculator and not
    // copied.
    EXPECT_TRUE(r->m_bIsToday);
    EXPECT_EQ(statics.begin()->first, r->getKey());
}

// Holdings of two keys interleaved in key order: each key's record is its last holding's
// copy, whether or not each copy is logged.
TEST_F(PositionStatisticsTest, AnInstrumentRebuildGivesEachKeyItsLastHoldingWithOrWithoutTheCopyLines) {
    // Both passes must end in the same records, so that logging the copies cannot change what is
    // kept.
    for (const bool logged : {false, true}) {
        SCOPED_TRACE(logged ? "debug lines on" : "debug lines off");
        CAccountDataPtr s = startedStore(BROKER_TYPE_STOCK, std::string("stat-runs-") + (logged ? "on" : "off"));
        for (int i = 1; i <= 5; ++i) {
            CPositionDetailPtr h = share(s, "600000", 100 * i, 1000.0 * i);
            h->m_strTradeID = "T" + std::to_string(i);
            // Odd numbers go without an expiry date and even ones with it, so the two keys
            // alternate. The last of each is number 5 with 500 shares and number 4 with 400, which
            // are the figures expected below.
            h->m_strExpireDate = i % 2 ? "" : "20270630";
            s->setData(h);
        }
        // Filled only in the logged pass, but declared outside the condition so that the capture
        // is still alive when its lines are counted after the rebuild.
        std::unique_ptr<testkit::ScopedLogCapture> lines;
        log4cxx::LoggerPtr standard = log4cxx::Logger::getLogger(utils::LOGGER_STD);
        // The logger is shared by the whole process, so its level has to be put back for the tests
        // that follow. A logger without a level of its own returns null here, and setting null
        // makes it inherit again.
        const log4cxx::LevelPtr before = standard->getLevel();
        if (logged)
            lines.reset(new testkit::ScopedLogCapture(utils::LOG_LEVEL_DEBUG));
        else
            standard->setLevel(log4cxx::Level::getWarn());
        m_positions.updatePositionStatics(s, "SH", "600000", false);
        if (!logged) standard->setLevel(before);

        ASSERT_EQ(2, countOf(s));
        for (const IDataPtr& record : s->getVector(CPositionStatics::TYPE_ID)) {
            // A cast to a reference throws on a record of another type, so a wrong entry ends the
            // test instead of being skipped.
            const CPositionStatics& r = dynamic_cast<const CPositionStatics&>(*record);
            const bool dated = !r.m_strExpireDate.empty();
            EXPECT_EQ(dated ? 400 : 500, r.m_nPosition) << r.m_strExpireDate;
            EXPECT_DOUBLE_EQ(dated ? 4000.0 : 5000.0, r.m_dPositionCost) << r.m_strExpireDate;
        }
        if (logged) {
            // One line for each of the five holdings although only two records remain: the earlier
            // copies of a key are made and then replaced.
            EXPECT_EQ(5, lines->count("updateStockPositionStatics : staticsPtr->toString()"));
        }
    }
}

// The store is taken through three states: one code rebuilt silently, all codes rebuilt and
// published, and a code whose holdings are gone.
TEST_F(PositionStatisticsTest, TheRebuildStoresOrPublishesAndDropsAGoneCodesRecord) {
    CAccountDataPtr s = startedStore(BROKER_TYPE_STOCK, "stat-rebuild");
    s->setData(share(s, "600000", 100, 1000.0));
    s->setData(share(s, "600001", 200, 2000.0));
    // Declared before the subscription because the callback writes to it by reference.
    int published = 0;
    SubRequestPtr sub = s->subscribe(CPositionStatics::TYPE_ID, "", [&](const IDataPtr&) { ++published; });

    // With publishing off, the record is stored but the subscriber hears nothing; the other code
    // has no record yet because only the named one is rebuilt.
    m_positions.updatePositionStatics(s, "SH", "600000", false);
    EXPECT_EQ(1, countOf(s));
    EXPECT_EQ(0, published);
    // Empty market and code select every instrument. The record of 600000 exists already and is
    // published again along with the new one, hence 2 and not 1.
    m_positions.updatePositionStatics(s, "", "", true);
    EXPECT_EQ(2, countOf(s));
    EXPECT_EQ(2, published);

    // The last holding of 600001 goes: its record goes with the next rebuild of the code.
    for (const IDataPtr& r : s->getVector(CPositionDetail::TYPE_ID))
        if (boost::dynamic_pointer_cast<CPositionDetail>(r)->m_strInstrumentID == "600001") s->removeData(r);
    // No holding is left to make a record from, so a rebuild that only wrote records would leave
    // the old position of 200 shares standing.
    m_positions.updatePositionStatics(s, "SH", "600001", true);
    ASSERT_EQ(1, countOf(s));
    EXPECT_EQ("600000", boost::dynamic_pointer_cast<CPositionStatics>(s->getVector(CPositionStatics::TYPE_ID)[0])->m_strInstrumentID);
}

TEST_F(PositionStatisticsTest, APriceRefreshRevaluesWithoutASecondRecord) {
    CAccountDataPtr s = startedStore(BROKER_TYPE_STOCK, "stat-price");
    CInstrumentFeePtr fee = stockFee(s->getAccountInfo(), "SH", "600000");
    fee->m_instrumentDetail->m_nVolumeMultiple = 1;
    s->setData(fee);
    s->setData(share(s, "600000", 100, 1000.0));
    CPositionDetailPtr soldOut = share(s, "600001", 0, 0.0);
    // The holding stays in the store with yesterday's volume but none now, so the refresh has to
    // go by the current volume and not by the mere presence of a holding.
    soldOut->m_nYesterdayVolume = 50;
    s->setData(soldOut);
    int published = 0;
    SubRequestPtr sub = s->subscribe(CPositionStatics::TYPE_ID, "", [&](const IDataPtr&) { ++published; });

    PositionCalculator::PriceMap prices;
    prices[std::make_pair(std::string("SH"), std::string("600000"))] = testkit::makePrice("SH", "600000", 15.0, 15.0);
    prices[std::make_pair(std::string("SH"), std::string("600001"))] = testkit::makePrice("SH", "600001", 15.0, 15.0);
    // No rebuild has run, so the first refresh must create the record itself. The second meets
    // that record and has to revalue it; filing it under a different key would make the count 2.
    m_positions.updatePositionStatics(s, prices);
    m_positions.updatePositionStatics(s, prices);
    EXPECT_EQ(1, countOf(s)) << "one record of the held code; none of the sold-out one";
    EXPECT_EQ(0, published) << "a price refresh publishes nothing";
}

// A tick over two instruments whose holdings interleave two keys each: every key gets one
// record, its last holding's copy, valued at its own instrument's quote and lot.
TEST_F(PositionStatisticsTest, ATickGivesEachKeyOfEachQuotedInstrumentItsLastHoldingAtItsOwnQuote) {
    CAccountDataPtr s = startedStore(BROKER_TYPE_STOCK, "stat-tick-keys");
    // Price and lot both differ between the codes, so a quote or fee carried over from one
    // instrument to the next changes the value.
    const struct {
        const char* code;
        int multiple;
        double last;
    } instruments[] = {{"600000", 1, 15.0}, {"600001", 10, 20.0}};
    PositionCalculator::PriceMap prices;
    for (const auto& in : instruments) {
        CInstrumentFeePtr fee = stockFee(s->getAccountInfo(), "SH", in.code);
        fee->m_instrumentDetail->m_nVolumeMultiple = in.multiple;
        s->setData(fee);
        for (int i = 1; i <= 5; ++i) {
            CPositionDetailPtr h = share(s, in.code, 100 * i, 1000.0 * i);
            h->m_strTradeID = "T" + std::to_string(i);
            h->m_strExpireDate = i % 2 ? "" : "20270630";
            s->setData(h);
        }
        prices[std::make_pair(std::string("SH"), std::string(in.code))] = testkit::makePrice("SH", in.code, in.last);
    }
    m_positions.updatePositionStatics(s, prices);

    // Two instruments with two expiry dates each make four keys out of ten holdings.
    ASSERT_EQ(4, countOf(s));
    for (const IDataPtr& record : s->getVector(CPositionStatics::TYPE_ID)) {
        const CPositionStatics& r = dynamic_cast<const CPositionStatics&>(*record);
        SCOPED_TRACE(r.m_strInstrumentID + " " + r.m_strExpireDate);
        const bool second = r.m_strInstrumentID == "600001";
        const double last = second ? 20.0 : 15.0;
        const int position = r.m_strExpireDate.empty() ? 500 : 400;
        EXPECT_EQ(position, r.m_nPosition);
        EXPECT_DOUBLE_EQ(last, r.m_dLastPrice);
        // For 600001 without an expiry date this is 500 x 20 x 10 = 100000; for the dated key of
        // 600000 it is 400 x 15 x 1 = 6000.
        EXPECT_NEAR(position * last * (second ? 10 : 1), r.m_dInstrumentValue, 0.01);
        // The pointers are compared, so the lookup has to return this very record and not an equal
        // one filed elsewhere.
        EXPECT_EQ(record, s->getData(CPositionStatics::TYPE_ID, r.getKey())) << "filed under its own key";
    }
}

}  // namespace
}  // namespace zavodurez
