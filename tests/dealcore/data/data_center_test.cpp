// Data centre: the account table and its global store, routing, and the market tables.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/center/PortfolioManager.h"
#include "recstore/records/CExchangeDetail.h"
#include "recstore/records/CExchangeStatus.h"
#include "recstore/records/CInstrumentDetail.h"
#include "kit/store/StoreFixture.h"

namespace zavodurez {
namespace {

using testkit::makeAccountInfo;
using testkit::makeOrder;

// The day is stored as given, without a check, so tests can also pass "0" or an empty text for an
// exchange that has no usable day.
boost::shared_ptr<CExchangeDetail> makeExchange(const std::string& exchange, const std::string& day) {
    boost::shared_ptr<CExchangeDetail> e = boost::make_shared<CExchangeDetail>();
    e->m_strExchangeID = exchange;
    e->m_strTradingDay = day;
    return e;
}

// A data centre of its own: its stores are never the registered ones, so nothing pushes.
class DataCenterTest : public ::testing::Test {
protected:
    // GoogleTest constructs the fixture anew for each test, so every test starts with just the
    // stores that DataCenter creates itself.
    DataCenter m_center;

    // The one filed order makes clearing visible: the order table has one entry before a store is
    // cleared and none after. The account id goes into the account info only; tests choose the
    // registration key themselves.
    CAccountDataPtr storeWithOrder(const std::string& accountId) {
        CAccountDataPtr store = boost::make_shared<CAccountData>(CAccountData::PRICE_UPDATE_OFF);
        store->setAccountInfo(makeAccountInfo(BROKER_TYPE_STOCK, accountId));
        store->setData(makeOrder(store->getAccountInfo(), "1"));
        return store;
    }
};

// The global store is an ordinary entry of the account table under the empty key, so getAccounts
// returns it too. Code that loops over the accounts has to expect it.
TEST_F(DataCenterTest, StartsWithTheGlobalStoreAndThePortfolioManager) {
    const std::vector<CAccountDataPtr> accounts = m_center.getAccounts();
    ASSERT_EQ(1u, accounts.size());
    EXPECT_EQ(m_center.getGlobalData(), accounts[0]);
    EXPECT_EQ(m_center.getGlobalData(), m_center.getAccount(""));
    EXPECT_EQ(CAccountData::DEFAULT_PRICE_UPDATE_INTERVAL, m_center.getGlobalData()->getPriceUpdateInterval());
    EXPECT_TRUE(m_center.getPortfolioManager());
    EXPECT_FALSE(m_center.isUpToDate());
}

// Replacement is decided by comparing stores, not keys. Another store under the same key empties
// the one it displaces, while removeAccount just takes the entry out and leaves the data to
// whoever still holds the store.
TEST_F(DataCenterTest, ReplacingAStoreClearsTheOldOneOnly) {
    CAccountDataPtr first = storeWithOrder("a");
    CAccountDataPtr second = storeWithOrder("a");
    m_center.addAccount("k", first);
    // Without the check for the same store, this second call would wipe the live data of the
    // account it registers.
    m_center.addAccount("k", first);
    EXPECT_EQ(1u, first->getMapData(COrderDetail::TYPE_ID).size())
        << "adding the registered store again clears nothing";
    m_center.addAccount("k", second);
    EXPECT_TRUE(first->getMapData(COrderDetail::TYPE_ID).empty());
    EXPECT_EQ(second, m_center.getAccount("k"));
    m_center.removeAccount("k");
    EXPECT_FALSE(m_center.getAccount("k"));
    EXPECT_EQ(1u, second->getMapData(COrderDetail::TYPE_ID).size()) << "removal does not clear";
}

// The stores are added as b, then a, and come back sorted by key. The global store is first
// because the empty key sorts before any other.
TEST_F(DataCenterTest, AccountsComeInKeyOrderAfterTheGlobalStore) {
    CAccountDataPtr b = storeWithOrder("b"), a = storeWithOrder("a");
    m_center.addAccount("b-key", b);
    m_center.addAccount("a-key", a);
    EXPECT_EQ(std::vector<CAccountDataPtr>({m_center.getGlobalData(), a, b}), m_center.getAccounts());
}

// The empty key is special: a different store is turned away while the global one is registered,
// instead of replacing and clearing it. The refused store keeps its order, so the refusal has no
// side effect on it.
TEST_F(DataCenterTest, SecondGlobalStoreIsRefusedAndRoutingStaysWithTheFirst) {
    CAccountDataPtr global = m_center.getGlobalData();
    CAccountDataPtr intruder = storeWithOrder("x");
    m_center.addAccount("", intruder);
    EXPECT_EQ(global, m_center.getAccount(""));
    EXPECT_EQ(global, m_center.getGlobalData());
    EXPECT_EQ(1u, intruder->getMapData(COrderDetail::TYPE_ID).size());

    COrderDetailPtr order = makeOrder(makeAccountInfo(BROKER_TYPE_STOCK, "y"), "9");
    m_center.updateData(CAccountInfo().getKey(), order);
    EXPECT_EQ(order, global->getData(COrderDetail::TYPE_ID, order->getKey()))
        << "the empty identity's key reaches the global store";
    EXPECT_FALSE(intruder->getData(COrderDetail::TYPE_ID, order->getKey()));
    global->removeData(order);
}

// The data centre holds the global store apart from the table. After removal getGlobalData still
// returns it, but updateData routes through the table and therefore no longer finds it.
TEST_F(DataCenterTest, GlobalStoreLeavesTheTableLikeAnyOtherAndComesBack) {
    CAccountDataPtr global = m_center.getGlobalData();
    m_center.removeAccount("");
    EXPECT_FALSE(m_center.getAccount(""));
    EXPECT_TRUE(m_center.getAccounts().empty());
    EXPECT_EQ(global, m_center.getGlobalData());

    COrderDetailPtr order = makeOrder(makeAccountInfo(BROKER_TYPE_STOCK, "y"), "9");
    m_center.updateData(CAccountInfo().getKey(), order);
    EXPECT_FALSE(global->getData(COrderDetail::TYPE_ID, order->getKey())) << "an unregistered key is dropped";

    // With the empty key vacant, the same global store is accepted again, and the update that was
    // dropped above now arrives.
    m_center.addAccount("", global);
    EXPECT_EQ(global, m_center.getAccount(""));
    EXPECT_TRUE(global->getCalcInfo()) << "registering it again clears nothing";
    m_center.updateData(CAccountInfo().getKey(), order);
    EXPECT_EQ(order, global->getData(COrderDetail::TYPE_ID, order->getKey()));
}

// An unknown key yields a null subscription, and an update for it is discarded. It does not fall
// back to the global store, which would mix one account's records into the common data.
TEST_F(DataCenterTest, UnknownAccountsGetNothing) {
    EXPECT_FALSE(m_center.subscribe("nobody", COrderDetail::TYPE_ID, "", [](const IDataPtr&) {}));
    m_center.updateData("nobody", makeOrder(makeAccountInfo(BROKER_TYPE_STOCK, "z"), "1"));
    EXPECT_TRUE(m_center.getGlobalData()->getMapData(COrderDetail::TYPE_ID).empty());
}

// The store already holds order "1" when the subscription starts. The count of one shows that
// existing records are not replayed and that the callback has run by the time updateData returns.
TEST_F(DataCenterTest, SubscribeReachesTheStoresTable) {
    CAccountDataPtr store = storeWithOrder("s");
    m_center.addAccount("s-key", store);
    int calls = 0;
    SubRequestPtr sub = m_center.subscribe("s-key", COrderDetail::TYPE_ID, "", [&](const IDataPtr&) { ++calls; });
    ASSERT_TRUE(sub);
    m_center.updateData("s-key", makeOrder(store->getAccountInfo(), "2"));
    EXPECT_EQ(1, calls);
}

TEST_F(DataCenterTest, PriceDiffFindsTheBandAtOrAboveThePrice) {
    m_center.setPriceDiff("510050", 1.0, 0.001);
    m_center.setPriceDiff("510050", 10.0, 0.005);
    const struct {
        const char* code;
        double price;
        double diff;
    } cases[] = {
        {"510050", 0.5, 0.001}, {"510050", 1.000005, 0.001}, {"510050", 1.0001, 0.005},
        {"510050", 5.0, 0.005}, {"510050", 20.0, 0.01},      {"600000", 1.0, 0.01},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.diff, m_center.getPriceDiff(c.code, c.price)) << c.price;
}

// A futures code is looked up under the other futures exchanges when the given market is a futures
// one or empty. For stock markets the market must match, since the same digits may mean different
// securities in SH and SZ.
TEST_F(DataCenterTest, FuturesCodeIsFoundUnderAnyFuturesExchange) {
    m_center.setInstrumentDetail({"SHFE", "SH"}, {testkit::makeInstrument("SHFE", "cu2605", "cu2605", "cu"),
                                                  testkit::makeInstrument("SH", "600000", "PFYH")});
    const struct {
        const char* market;
        const char* code;
        bool found;
    } cases[] = {
        {"SHFE", "cu2605", true}, {"DCE", "cu2605", true}, {"", "cu2605", true},
        {"SH", "cu2605", false},  {"SZ", "600000", false}, {"SH", "600000", true},
    };
    for (const auto& c : cases) {
        CInstrumentDetailPtr d = m_center.getInstrument(c.market, c.code);
        EXPECT_EQ(c.found, bool(d)) << c.market << " " << c.code;
    }
    // Both queries build on that lookup. For an unknown code getRealMarket hands back the market
    // it was given, whereas getProduct returns an empty text.
    EXPECT_EQ("cu", m_center.getProduct("DCE", "cu2605"));
    EXPECT_EQ("SHFE", m_center.getRealMarket("", "cu2605"));
    EXPECT_EQ("ZF", m_center.getRealMarket("ZF", "unknown"));
    EXPECT_EQ("", m_center.getProduct("SH", "unknown"));
}

// The first argument names the markets whose main entries are replaced. Passing SHFE alone drops
// al2605 there and leaves SH as it was, but the exchange and product indexes only gain entries, so
// they can return instruments that getInstrument no longer finds.
TEST_F(DataCenterTest, ReplacingAMarketKeepsOtherMarketsAndTheSecondaryIndexes) {
    CInstrumentDetailPtr old = testkit::makeInstrument("SHFE", "al2605", "al2605", "al");
    m_center.setInstrumentDetail({"SHFE", "SH"}, {old, testkit::makeInstrument("SH", "600000")});
    m_center.setInstrumentDetail({"SHFE"}, {testkit::makeInstrument("SHFE", "cu2605", "cu2605", "cu")});
    EXPECT_FALSE(m_center.getInstrument("SHFE", "al2605"));
    EXPECT_TRUE(m_center.getInstrument("SH", "600000"));
    EXPECT_EQ(2u, m_center.getExchangeInstruments("SHFE").size()) << "the exchange index keeps al2605";
    EXPECT_EQ(1u, m_center.getProductInstruments("al").size());
    EXPECT_EQ(3u, m_center.getAllProductInstruments().size());
}

TEST_F(DataCenterTest, ProductNameIsTheNameWithoutItsTrailingDigits) {
    // Names without trailing digits, and names made of digits alone, give no product. The
    // multibyte literal is split before "2605" because a hex escape in C++ would otherwise take
    // the digits in as part of itself.
    const struct {
        const char* name;
        const char* product;
    } cases[] = {{"IF1509", "IF"}, {"\xe6\xb2\xaa\xe9\x93\x9c" "2605", "\xe6\xb2\xaa\xe9\x93\x9c"}, {"IFX", ""},
                 {"1509", ""},     {"", ""}};
    for (const auto& c : cases) {
        CInstrumentDetailPtr d = testkit::makeInstrument("CFFEX", std::string("c-") + c.name, c.name);
        // With no market listed nothing is replaced, yet the instrument is still taken in, and its
        // product name is written into the very record that was passed.
        m_center.setInstrumentDetail({}, {d});
        EXPECT_EQ(c.product, d->m_strProductName) << c.name;
    }
}

// Uses the store fixture for its gateway, whose clock the test sets; today's date comes from there
// when no exchange supplies a day.
class StockTradeDayTest : public testkit::StoreFixture {};

TEST_F(StockTradeDayTest, LaterOfShanghaiAndShenzhenOrTodayFromTheGateway) {
    DataCenter center;
    m_gateway->setNow(1772415000);  // 2026-03-02 09:30 in the exchanges' zone
    EXPECT_EQ("20260302", center.getStockTradeDay()) << "no exchange stored";
    center.setExchanges({makeExchange("SH", "20260302"), makeExchange("SZ", "20260303")});
    EXPECT_EQ("20260303", center.getStockTradeDay());
    // Neither "0" nor an empty day is usable, so the days stored before are overwritten and the
    // answer falls back to the gateway's date.
    center.setExchanges({makeExchange("SZ", "0"), makeExchange("SH", "")});
    EXPECT_EQ("20260302", center.getStockTradeDay()) << "a zero day is replaced by today";
    // The null entry is skipped. SH and SZ stay stored, as this call names neither, and SHFE
    // counts for the maximum over the markets.
    center.setExchanges({boost::shared_ptr<CExchangeDetail>(), makeExchange("SHFE", "20260304")});
    EXPECT_EQ("20260304", center.getMaxTradeDay());
    EXPECT_EQ("20260304", center.getMarketTradeDay("SHFE"));
    EXPECT_EQ("", center.getMarketTradeDay("DCE"));
    // The lists are appended to, not cleared: one entry that was there before plus SH, SZ and SHFE
    // makes four in each.
    std::vector<std::string> keys(1, "kept"), days(1, "kept");
    center.getMarketAndTradeDay(keys, days);
    EXPECT_EQ(4u, keys.size());
    EXPECT_EQ(4u, days.size());
}

// The two setters treat a repeated market in opposite ways: SH keeps its time of 100 although 200
// follows, but its status goes from 1 to 2. A market never set reads as 0 in both.
TEST_F(DataCenterTest, MarketTimesKeepTheFirstValueAndStatusTheLast) {
    m_center.setMarketTime({{"SH", 100}});
    m_center.setMarketTime({{"SH", 200}, {"SZ", 300}});
    EXPECT_EQ(100, m_center.getMarketTime("SH"));
    EXPECT_EQ(300, m_center.getMarketTime("SZ"));
    EXPECT_EQ(0, m_center.getMarketTime("NEEQ"));
    m_center.setMarketStatus("SH", 1);
    m_center.setMarketStatus("SH", 2);
    EXPECT_EQ(2, m_center.getMarketStatus("SH"));
    EXPECT_EQ(0, m_center.getMarketStatus("SZ"));
}

// A null status is ignored, and continuous trading reported for the single product "cu" doesn't
// make SHFE count. DCE counts once a status without a product says so.
TEST_F(DataCenterTest, OnlyExchangeWideContinuousTradingCounts) {
    m_center.updateExchangeStatus(boost::shared_ptr<CExchangeStatus>());
    m_center.updateExchangeStatus(testkit::makeExchangeStatus("SHFE", EXCHANGE_CONTINUOUS, "cu"));
    m_center.updateExchangeStatus(testkit::makeExchangeStatus("DCE", EXCHANGE_NO_TRADING));
    EXPECT_FALSE(m_center.isAnyMarketTrading());
    m_center.updateExchangeStatus(testkit::makeExchangeStatus("DCE", EXCHANGE_CONTINUOUS));
    EXPECT_TRUE(m_center.isAnyMarketTrading());
}

// The second call does not merge: acc-1 and acc-2 are gone, so a caller must pass the complete set
// each time.
TEST_F(DataCenterTest, SettlementRatesAreReplacedWhole) {
    CSettlementRateInfoConfig a;
    m_center.updateHGTAccountSettlementRate({{"acc-1", a}, {"acc-2", a}});
    m_center.updateHGTAccountSettlementRate({{"acc-3", a}});
    const std::map<std::string, CSettlementRateInfoConfig> rates = m_center.getHGTAccountSettlementRate();
    ASSERT_EQ(1u, rates.size());
    EXPECT_EQ("acc-3", rates.begin()->first);
}

}  // namespace
}  // namespace zavodurez
