// Account store: plain record operations, order and deal indexes, position trade tables,
// exchange status, settlement prices and orderable-volume conversion.
#include <cfloat>
#include <sstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "recstore/records/CCalcInfo.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CExchangeStatus.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CPositionTradeTable.h"
#include "kit/store/StoreFixture.h"
#include "kit/LogCapture.h"

namespace zavodurez {
namespace {

using testkit::makeAccountInfo;
using testkit::makeDeal;
using testkit::makeOrder;

// Googletest builds a new fixture object for each test, so the member initialisers give every test
// its own store and account, and nothing filed in one test reaches the next. SetUp then hands the
// account to the store before the test body runs.
class StoreTest : public ::testing::Test {
protected:
    CAccountDataPtr m_store = boost::make_shared<CAccountData>(CAccountData::PRICE_UPDATE_OFF);
    CAccountInfoPtr m_account = makeAccountInfo(BROKER_TYPE_FUTURE, "fut-9", 20001);

    void SetUp() override { m_store->setAccountInfo(m_account); }

    // Takes the code before the product, while addStatus takes the product before the code. All of
    // them are strings, so a swapped pair still compiles and describes the wrong instrument. The
    // fee is built for m_account, the account the store was given in SetUp.
    void addFee(const std::string& exchange, const std::string& code, const std::string& product,
                double lastSettlement) {
        m_store->setData(testkit::makeInstrumentFee(m_account, exchange, code, product, lastSettlement));
    }
    void addStatus(const std::string& exchange, const std::string& product, const std::string& code, int status) {
        m_store->updateData(testkit::makeExchangeStatus(exchange, status, product, code));
    }
};

TEST_F(StoreTest, NewStoreHoldsTheDefaultCalculationRecordOnly) {
    EXPECT_TRUE(m_store->getCalcInfo());
    EXPECT_FALSE(m_store->getData(999, "x"));
    // The look-up of type 999 above added nothing, so only the default record's type is counted.
    EXPECT_EQ(1u, m_store->getDatas().size());
    // Asking for the live map of a type creates it, hence one type before this call and two after
    // it, although no record was filed.
    m_store->getMapDataRef(999);
    EXPECT_EQ(2u, m_store->getDatas().size());
    EXPECT_TRUE(m_store->getVector(998).empty());
    m_store->clear();
    EXPECT_FALSE(m_store->getCalcInfo()) << "the default record goes with clear";
}

TEST_F(StoreTest, RequestIdsCountUpFromOne) {
    EXPECT_EQ(1, m_store->getRequestId());
    EXPECT_EQ(2, m_store->getRequestId());
}

TEST_F(StoreTest, StoreWithoutIdentityLooksTheDetailUpUnderTheEmptyKey) {
    CAccountDataPtr anonymous = boost::make_shared<CAccountData>(CAccountData::PRICE_UPDATE_OFF);
    CAccountDetailPtr detail = boost::make_shared<CAccountDetail>();
    // Pins the precondition: the detail, which was given no account information, must have the key
    // that a store without identity asks for. If this fails, the look-up below says nothing about
    // the store.
    ASSERT_EQ("", detail->getKey());
    anonymous->setData(detail);
    EXPECT_EQ(detail, anonymous->getAccountDetail());
}

TEST_F(StoreTest, OrdersAreIndexedBySystemIdAndTagOnceTheyCarryThem) {
    COrderDetailPtr order = makeOrder(m_account, "1");
    m_store->updateData(order);
    EXPECT_FALSE(m_store->getOrderById(""));
    EXPECT_FALSE(m_store->getOrderByZwTag(CZwOrderTagPtr()));

    // Built with the same reference "1", but now carrying a system id and a tag. The expectations
    // compare pointers, so both indexes must lead to this newer object and not to the first one.
    COrderDetailPtr later = makeOrder(m_account, "1", "S1");
    later->m_orderTag = boost::make_shared<CZwOrderTag>();
    later->m_orderTag->m_strDate = "20260302";
    later->m_orderTag->m_nRequestID = 7;
    m_store->updateData(later);
    EXPECT_EQ(later, m_store->getOrderById("S1"));
    EXPECT_EQ(later, m_store->getOrderByZwTag(later->m_orderTag));
}

TEST_F(StoreTest, GetDealsAppendsTheOrdersDealsOnItsExchange) {
    // Two unrelated deals are already in the list, so a getDeals that cleared its output would be
    // caught. The result is 2 + 3 = 5 entries: t4 is on another exchange and t5 belongs to another
    // order. Checking places 2 and 4 also pins the order of the appended deals.
    std::vector<CDealDetailPtr> out = {makeDeal(m_account, "x1", "other", 1), makeDeal(m_account, "x2", "other", 1)};
    for (const char* id : {"t1", "t2", "t3"}) m_store->updateData(makeDeal(m_account, id, "S1", 100));
    m_store->updateData(makeDeal(m_account, "t4", "S1", 100, "SZ"));
    m_store->updateData(makeDeal(m_account, "t5", "S2", 100));
    m_store->getDeals("S1", "SH", out);
    ASSERT_EQ(5u, out.size());
    EXPECT_EQ("t1", out[2]->m_strTradeID);
    EXPECT_EQ("t3", out[4]->m_strTradeID);

    // A futures exchange answers under either of its spellings.
    m_store->updateData(makeDeal(m_account, "f1", "S3", 1, "SF"));
    std::vector<CDealDetailPtr> futures;
    m_store->getDeals("S3", "SHFE", futures);
    ASSERT_EQ(1u, futures.size());
    EXPECT_EQ("f1", futures[0]->m_strTradeID);
}

TEST_F(StoreTest, UnrevealedDealVolumeIsTradedMinusDeals) {
    // The two deals filed below sum to 120 + 80 = 200, so 300 traded leaves 100. With 0 or -5
    // traded the plain difference would be negative, -200 or -205, and the answer is 0 instead. An
    // order without a system id gives 0 too, even with 300 traded.
    const struct {
        int traded;
        const char* sysId;
        int expected;
    } cases[] = {{300, "S1", 100}, {0, "S1", 0}, {-5, "S1", 0}, {300, "", 0}};
    m_store->updateData(makeDeal(m_account, "t1", "S1", 120));
    m_store->updateData(makeDeal(m_account, "t2", "S1", 80));
    for (const auto& c : cases) {
        COrderDetailPtr order = makeOrder(m_account, "1", c.sysId);
        order->m_nVolumeTraded = c.traded;
        EXPECT_EQ(c.expected, m_store->getUnRevDealVolume(order)) << c.traded << " " << c.sysId;
    }
    // A null order is accepted input and has no unrevealed volume.
    EXPECT_EQ(0, m_store->getUnRevDealVolume(COrderDetailPtr()));
}

// A change in place told for the deals (or every type) leaves the index built: its next look-up
// moves the deals whose order changed and reads the others as they now stand.
TEST_F(StoreTest, DealsChangedInPlaceAndToldAreFoundUnderTheirOrderAsItNowStands) {
    // Runs the same script for both ways of telling the store. The casts give the braced list a
    // single element type, which the range loop needs.
    for (int told : {static_cast<int>(CDealDetail::TYPE_ID), static_cast<int>(RecordNotices::ANY_TYPE)}) {
        SCOPED_TRACE(told);
        // The second pass files the same deal ids again, so the records of the first pass have to
        // go.
        m_store->clear();
        m_store->setAccountInfo(m_account);
        CDealDetailPtr t1 = makeDeal(m_account, "t1", "S1", 10), t2 = makeDeal(m_account, "t2", "S1", 20);
        CDealDetailPtr t3 = makeDeal(m_account, "t3", "S2", 30);
        for (const CDealDetailPtr& d : {t1, t2, t3}) m_store->updateData(d);
        COrderDetailPtr s1 = makeOrder(m_account, "1", "S1"), s2 = makeOrder(m_account, "2", "S2");
        s1->m_nVolumeTraded = s2->m_nVolumeTraded = 100;
        // 100 traded minus 10 + 20. Asking before the changes matters: they then meet an index
        // that has already answered once.
        ASSERT_EQ(70, m_store->getUnRevDealVolume(s1));

        // One deal changes its order and another only its volume. S1 keeps t1 alone, 100 - 15 =
        // 85, and S2 gets t2 beside t3, 100 - (20 + 30) = 50.
        t2->m_strOrderSysID = "S2";
        t1->m_nVolume = 15;
        // Writing to a record's fields does not pass through the store, so the store learns of it
        // from this call.
        m_store->noteChangedInPlace(told);
        EXPECT_EQ(85, m_store->getUnRevDealVolume(s1));
        EXPECT_EQ(50, m_store->getUnRevDealVolume(s2));
        std::vector<CDealDetailPtr> ofS2;
        m_store->getDeals("S2", "SH", ofS2);
        ASSERT_EQ(2u, ofS2.size());
        EXPECT_EQ(t2, ofS2[0]) << "in deal-key order";
        EXPECT_EQ(t3, ofS2[1]);
        EXPECT_EQ("", m_store->verifyIndexes());

        // Moved back, with nothing else changed.
        t2->m_strOrderSysID = "S1";
        m_store->noteChangedInPlace(told);
        // S1 now has 15 + 20, leaving 65, and S2 only 30, leaving 70. The volume changed earlier
        // must survive the move back.
        EXPECT_EQ(65, m_store->getUnRevDealVolume(s1));
        EXPECT_EQ(70, m_store->getUnRevDealVolume(s2));
        EXPECT_EQ("", m_store->verifyIndexes());
    }
}

TEST_F(StoreTest, RemovingAnOrderKeepsItsDealsAndTheOtherWayRound) {
    COrderDetailPtr order = makeOrder(m_account, "1", "S1");
    m_store->updateData(order);
    m_store->updateData(makeDeal(m_account, "t1", "S1", 10));
    // Removal goes by system id, yet the order must leave both the id index and the record map,
    // where it sits under its own key. Otherwise one of the two look-ups below would still find
    // it.
    m_store->removeOrder("S1");
    EXPECT_FALSE(m_store->getOrderById("S1"));
    EXPECT_FALSE(m_store->getData(COrderDetail::TYPE_ID, order->getKey()));
    std::vector<CDealDetailPtr> deals;
    m_store->getDeals("S1", "SH", deals);
    EXPECT_EQ(1u, deals.size());

    // Files the order again so that the second half can show it outliving its deals.
    m_store->updateData(order);
    m_store->reomveDeals("S1");
    // getDeals appends, so the earlier result has to be emptied before the list can prove
    // anything.
    deals.clear();
    m_store->getDeals("S1", "SH", deals);
    EXPECT_TRUE(deals.empty());
    EXPECT_TRUE(m_store->getMapData(CDealDetail::TYPE_ID).empty());
    EXPECT_EQ(order, m_store->getOrderById("S1"));
}

TEST_F(StoreTest, PositionTradeTablesAreIndexedByTheirKey) {
    boost::shared_ptr<CPositionTradeTable> table = boost::make_shared<CPositionTradeTable>();
    table->m_strKey = "SH600000";
    m_store->updateData(table);
    EXPECT_EQ(table, m_store->getPositionTradeTable("SH600000"));
    // A reset replaces the whole index and takes the keys of the given map, not the tables' own
    // m_strKey: the same table is now found as "alias" and no longer as "SH600000". A null entry
    // is accepted and reads back as null.
    m_store->resetPositionTradeTable({{"alias", table}, {"empty", boost::shared_ptr<CPositionTradeTable>()}});
    EXPECT_FALSE(m_store->getPositionTradeTable("SH600000"));
    EXPECT_EQ(table, m_store->getPositionTradeTable("alias"));
    EXPECT_FALSE(m_store->getPositionTradeTable("empty"));
    m_store->resetPositionTradeTable({});
    EXPECT_FALSE(m_store->getPositionTradeTable("alias"));
}

TEST_F(StoreTest, ExchangeStatusOfAFuturesInstrumentFallsBackToProductThenMarket) {
    // The fee record comes first because it carries the instrument detail, which names the
    // product. The status records are then added from the widest to the narrowest, market,
    // product, instrument, and each must win over those before it. An instrument without a detail
    // gets EXCHANGE_CONTINUOUS even though the SHFE market record says otherwise.
    addFee("SHFE", "cu2605", "cu", 70000.0);
    EXPECT_EQ(EXCHANGE_CONTINUOUS, m_store->getExchangeStatus("SHFE", "cu2605")) << "no status record at all";
    addStatus("SHFE", "", "", EXCHANGE_NO_TRADING);
    EXPECT_EQ(EXCHANGE_NO_TRADING, m_store->getExchangeStatus("SHFE", "cu2605"));
    addStatus("SHFE", "cu", "", EXCHANGE_AUCTION_ORDERING);
    EXPECT_EQ(EXCHANGE_AUCTION_ORDERING, m_store->getExchangeStatus("SHFE", "cu2605"));
    addStatus("SHFE", "cu", "cu2605", EXCHANGE_CLOSED);
    EXPECT_EQ(EXCHANGE_CLOSED, m_store->getExchangeStatus("SHFE", "cu2605"));
    EXPECT_EQ(EXCHANGE_CONTINUOUS, m_store->getExchangeStatus("SHFE", "al2605")) << "no instrument detail";
}

TEST_F(StoreTest, StockMarketStatusIgnoresInstrumentRecords) {
    // This status names the instrument, which would decide the answer for a futures exchange. For
    // SH only the record without product and code counts, and until that one is filed the answer
    // is the default, EXCHANGE_CONTINUOUS.
    addStatus("SH", "", "600000", EXCHANGE_CLOSED);
    EXPECT_EQ(EXCHANGE_CONTINUOUS, m_store->getExchangeStatus("SH", "600000"));
    addStatus("SH", "", "", EXCHANGE_BEFORE_OPEN);
    EXPECT_EQ(EXCHANGE_BEFORE_OPEN, m_store->getExchangeStatus("SH", "600000"));
}

TEST_F(StoreTest, LastSettlementOfFuturesComesFromTheMapFirst) {
    addFee("SHFE", "cu2605", "cu", 70000.0);
    addFee("SH", "600000", "", 10.5);
    // The map is keyed by code alone, without the exchange. Each code gets a value different from
    // its fee record's, 71000 against 70000 and 11.0 against 10.5, so the expectations show which
    // source answered.
    m_store->setLastSettlement({{"cu2605", 71000.0}, {"600000", 11.0}});
    EXPECT_DOUBLE_EQ(71000.0, m_store->getLastSettlement("SHFE", "cu2605"));
    EXPECT_DOUBLE_EQ(10.5, m_store->getLastSettlement("SH", "600000")) << "the map is for futures only";
    EXPECT_EQ(INVALID_DOUBLE, m_store->getLastSettlement("SH", "600001"));
    // An unset value in the map does not hide the fee record: the answer falls back to 70000.
    m_store->setLastSettlement({{"cu2605", INVALID_DOUBLE}});
    EXPECT_DOUBLE_EQ(70000.0, m_store->getLastSettlement("SHFE", "cu2605"));
}

TEST_F(StoreTest, InstrumentDetailComesFromTheAccountsFeeRecord) {
    addFee("SHFE", "cu2605", "cu", 70000.0);
    ASSERT_TRUE(m_store->getInstrumentDetail("SHFE", "cu2605"));
    EXPECT_EQ("cu", m_store->getInstrumentDetail("SHFE", "cu2605")->m_strProductID);
    // The cu2605 record does not help another code of the same exchange: without its own fee
    // record the detail is null.
    EXPECT_FALSE(m_store->getInstrumentDetail("SHFE", "al2605"));
}

// The funds watch writes one line per change of the trust status, the first test included.
TEST_F(StoreTest, FundsWatchWritesALineOnlyWhenTheTrustStatusChanges) {
    testkit::ScopedLogCapture capture(utils::LOG_LEVEL_INFO);
    // The balance stays at 1000 and only the reference value changes, so the trust status depends
    // on entrust alone. With 1000 the two agree, logged as status 0; with 0 they do not, logged as
    // status 1.
    const auto detailWith = [&](CAccountInfoPtr account, double entrust) {
        CAccountDetailPtr detail = testkit::makeAccountDetail(account, 1000.0);
        detail->m_dAssureAsset = 0.0;
        detail->m_dEntrustAsset = entrust;
        return detail;
    };
    // The log line starts with the store's address, so the expected text has to be put together at
    // run time.
    std::ostringstream prefix;
    prefix << "[" << static_cast<const void*>(m_store.get()) << "] [zavodurez::CAccountData::onAccountDetailUpdate] ";
    const std::string tail =
        " : m_dBalance: 1000, m_dPreBalance: 1000, m_dAvailable: 1000, m_dAssureAsset: 0, m_dEntrustAsset: ";

    m_store->updateData(detailWith(CAccountInfoPtr(), 1000.0));
    EXPECT_EQ(0, capture.count("onAccountDetailUpdate")) << "a detail without identity is not tested";
    // The first tested detail writes a line although there is no earlier status to differ from,
    // and the equal one after it is silent. The next two go in by setData, which shows that both
    // ways of filing feed the same watch.
    m_store->updateData(detailWith(m_account, 1000.0));
    m_store->updateData(detailWith(m_account, 1000.0));
    m_store->setData(detailWith(m_account, 0.0));
    m_store->setData(detailWith(m_account, 0.0));
    const std::string key = detailWith(m_account, 0.0)->getKey();
    // Compares the whole list, so an extra line from the repeated details would fail as surely as
    // a missing one.
    EXPECT_EQ(std::vector<std::string>({prefix.str() + key + " status 0" + tail + "1000",
                                        prefix.str() + key + " status 1" + tail + "0"}),
              capture.lines());
}

class StoreVolumeTest : public testkit::StoreFixture {};

// A missing figure is INVALID_DOUBLE and not zero, so a caller has to test for it before using the
// volume in arithmetic.
TEST_F(StoreVolumeTest, NoFigureBecomesTheLargestDouble) {
    CAccountDataPtr store = makeStore(BROKER_TYPE_FUTURE, "vol-1");
    EXPECT_EQ(INVALID_DOUBLE, store->getCanOrderVolume("SHFE", "cu2605", 14, '1', 70000.0));
    EXPECT_EQ(INVALID_DOUBLE, store->getSingleOpVolume("SHFE", "cu2605", 0, '1', 70000.0, 10.9));
    // Taking the calculator away must give the same answer, not a call through a null pointer.
    m_core->setCalculator(CalculatorPtr());
    EXPECT_EQ(INVALID_DOUBLE, store->getCanOrderVolume("SHFE", "cu2605", 0, '1', 70000.0)) << "no calculator installed";
}

}  // namespace
}  // namespace zavodurez
