#include <gtest/gtest.h>

#include <cfloat>
#include <map>
#include <string>
#include <vector>

#include "Dealcore/base/data/helpers/accounts/CAccountDetailHelper.h"
#include "Dealcore/base/data/helpers/credit/CStkCompactsHelper.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/store/TypedRecords.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/plugin/ConfigCollector.h"
#include "Dealcore/base/plugin/CppCategory.h"
#include "Dealcore/base/plugin/TypedStock.h"
#include "recstore/records/CCalcInfo.h"
#include "recstore/records/CExchangeRateInfo.h"
#include "recstore/records/CExchangeStatus.h"
#include "recstore/records/CProduct.h"
#include "recstore/records/CStkCompacts.h"
#include "recstore/records/LoginReq.h"
#include "support/records/RecordBuilders.h"
#include "kit/store/StoreFixture.h"
#include "kit/LogCapture.h"
#include "support/records/FeeBuilders.h"
#include "toolbox/Singleton.h"
#include "Dealcore/base/data/helpers/instruments/TradingUnits.h"

using namespace zavodurez;
using namespace zavodurez::testkit;

namespace {

const std::vector<std::string> kInstrumentMarkets{"SH", "SZ", "HGT"};

CInstrumentDetailPtr instrument(const std::string& market, const std::string& code, double tick, int daysFromIpo,
                                int multiple = 1) {
    CInstrumentDetailPtr i = makeContract(market, code, multiple);
    i->m_dPriceTick = tick;
    i->m_nDayCountFromIPO = daysFromIpo;
    return i;
}

}  // namespace

// The data centre knows SZ 000001 (not listed yet), SZ 000002 (listed), SH 600000 with a
// 0.005 step and HGT 00700 with a lot of 500.
class TradingRules : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        m_dataCenter->setInstrumentDetail(kInstrumentMarkets,
                                          {instrument("SZ", "000001", 0.01, -1), instrument("SZ", "000002", 0.01, 300),
                                           instrument("SH", "600000", 0.005, 5000),
                                           instrument("HGT", "00700", 0.2, 10, 500)});
    }
    void TearDown() override {
        m_dataCenter->setInstrumentDetail(kInstrumentMarkets, {});
        StoreFixture::TearDown();
    }
};

TEST_F(TradingRules, TradeMinUnitTable) {
    struct Case {
        const char* market;
        const char* code;
        int unit;    // getTradeMinUnit
        int uiUnit;  // getUiMinUnit without the unit flag
    } cases[] = {
        {"SH", "203001", 10000, 10000}, {"SZ", "203001", 1000, 1000}, {"SH", "204001", 1000, 1000},
        {"SZ", "131810", 10, 10},       {"SZ", "131990", 100, 1},     {"SH", "010107", 10, 1},
        {"SZ", "112001", 10, 1},        {"SH", "730001", 1000, 1000}, {"SH", "780001", 1000, 1000},
        {"SZ", "000001", 500, 500},     {"SZ", "000002", 100, 1},     {"SZ", "000003", 100, 1},
        {"SH", "600000", 100, 1},       {"SH", "", 100, 1},           {"NEEQ", "430001", 1000, 1},
        {"HGT", "00700", 500, 500},     {"HGT", "00005", 1, 1},       {"IF", "IF2601", 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getTradeMinUnit(c.market, c.code), c.unit) << c.market << " " << c.code;
        EXPECT_EQ(getUiMinUnit(c.market, c.code, false), c.uiUnit) << c.market << " " << c.code;
        EXPECT_EQ(getUiMinUnit(c.market, c.code, true), c.unit) << c.market << " " << c.code;
    }
}

TEST_F(TradingRules, ValuePrecisionFromThePriceStep) {
    EXPECT_EQ(getValuePrecision(1.0, "SH", "", "600000"), 3);
    EXPECT_EQ(getValuePrecision(1.0, "SZ", "", "000001"), 2);
    EXPECT_EQ(getValuePrecision(1.0, "HGT", "", "00700"), 1);
    EXPECT_EQ(getValuePrecision(1.0, "SH", "", "999999"), 2);
}

TEST_F(TradingRules, NewShareCategoryAndCategoryRouting) {
    EXPECT_TRUE(isTypedStock(1062, "SH", "732001", ""));
    EXPECT_FALSE(isTypedStock(1062, "SZ", "732001", ""));
    EXPECT_TRUE(isTypedStock(1062, "SZ", "000001", ""));
    EXPECT_FALSE(isTypedStock(1062, "SZ", "000002", ""));
    EXPECT_FALSE(isTypedStock(1062, "SZ", "000009", ""));  // no instrument detail
    EXPECT_FALSE(isTypedStock(1063, "SH", "732001", ""));

    CppCategory* category = utils::CSingletonT<CppCategory>::instance();
    EXPECT_TRUE(category->isStockInCategoryForTS("SZ", "000001", "", 1062));
    EXPECT_FALSE(category->isStockInCategoryForTS("SHFE", "cu2601", "", 2101));
    EXPECT_FALSE(category->isStockInCategoryForTS("SZ", "000001", "", 2300));
}

TEST(AccountValues, ProfitRule) {
    CCalcInfoPtr calc(new CCalcInfo());
    struct Case {
        int rule;
        double profit, counted;
    } cases[] = {{'1', -5, -5}, {'2', -5, -5}, {'2', 5, 0}, {'2', 0, 0}, {'3', -5, 0},
                 {'3', 0, 0},   {'3', 5, 5},   {'4', 5, 0}, {'9', 5, 5}};
    for (const Case& c : cases) {
        calc->m_eProfitRule = c.rule;
        EXPECT_EQ(getProfit(c.profit, calc), c.counted) << char(c.rule) << " " << c.profit;
    }
    EXPECT_EQ(getProfit(-5, CCalcInfoPtr()), -5);
}

TEST(AccountValues, LoginRequestCopiesOrSharesTheAccount) {
    CAccountInfoPtr account = makeAccountInfo(BROKER_TYPE_FUTURE, "L1");
    account->m_vecLoginParams = {"user", "secret"};
    boost::shared_ptr<LoginReq> shared = genReqByAccount(account);
    EXPECT_EQ(shared->m_accountInfo, account);
    EXPECT_EQ(shared->m_vecLoginParams, account->m_vecLoginParams);
    boost::shared_ptr<LoginReq> copied = genReqByAccount(*account);
    ASSERT_TRUE(copied->m_accountInfo);
    EXPECT_NE(copied->m_accountInfo, account);
    EXPECT_EQ(copied->m_accountInfo->getKey(), account->getKey());
    EXPECT_EQ(copied->m_vecLoginParams, account->m_vecLoginParams);
}

TEST(AccountValues, FairTradeAndFastFlow) {
    CProductPtr product(new CProduct());
    product->m_bFastFlow = true;
    struct Case {
        int traderType, hedgeType;
        bool fairTrade, fair, fast;
    } cases[] = {
        {1, 0, false, false, true}, {1, 0, true, true, false}, {8, 0, true, true, false}, {2, 0, true, false, true},
        {4, 0, false, false, false}, {2, 2, false, false, false}, {2, 3, false, false, false}, {2, 1, false, false, true},
    };
    for (const Case& c : cases) {
        product->m_bFairTrade = c.fairTrade;
        const EZwTraderType trader = static_cast<EZwTraderType>(c.traderType);
        EXPECT_EQ(isFairTrade(trader, product), c.fair) << c.traderType;
        EXPECT_EQ(isRunFastFlow(trader, static_cast<EZwHedgeType>(c.hedgeType), product), c.fast)
            << c.traderType << " " << c.hedgeType;
    }
    product->m_bFastFlow = false;
    product->m_bFairTrade = false;
    EXPECT_FALSE(isRunFastFlow(TRADER_TYPE_STOCK, ZW_HEDGE_NONE, product));
    EXPECT_FALSE(isFairTrade(TRADER_TYPE_STOCK, CProductPtr()));
    EXPECT_FALSE(isRunFastFlow(TRADER_TYPE_STOCK, ZW_HEDGE_NONE, CProductPtr()));
}

TEST(PlatformLists, VaroviPlatformsFromTheSettingSection) {
    boost::shared_ptr<ConfigCollector> config = ConfigCollector::instance();
    config->setPts({{"ctp", {7}}});
    config->readConfig("[setting]\nvarovi=21001,x,,21002\nspx=\n");
    EXPECT_TRUE(DataHelper::isVaroviIpwanPos(21001));
    EXPECT_TRUE(DataHelper::isVaroviIpwanPos(21002));
    EXPECT_FALSE(DataHelper::isVaroviIpwanPos(21003));
    EXPECT_EQ(config->getPts("spx"), std::vector<int>());
    EXPECT_TRUE(config->isSomePt("ctp", 7));  // a key the text does not hold keeps its list
    std::string original;
    config->getOriginalStr(original);
    EXPECT_EQ(original.compare(0, 9, "[setting]"), 0);
}

TEST(RepoDeals, ExpiryDateInCalendarDays) {
    struct Case {
        const char* code;
        const char* tradeDate;
        int days;
        const char* expiry;
    } cases[] = {{"204007", "20150930", 0, "20151007"}, {"131810", "20151231", 0, "20160101"},
                 {"131800", "20160227", 0, "20160301"}, {"204001", "20150930", 2, "20151003"},
                 {"600000", "20150930", 0, ""},         {"204007", "2015-09-30", 0, ""},
                 {"204007", "", 0, ""}};
    for (const Case& c : cases) {
        CDealDetailPtr deal = makeDeal(makeAccountInfo(BROKER_TYPE_STOCK, "R1"), "t", "s", 1, "SH", c.code);
        deal->m_strTradeDate = c.tradeDate;
        EXPECT_EQ(DataHelper::getRepurchaseExpireDate(deal, c.days), c.expiry) << c.code << " " << c.tradeDate;
    }
    EXPECT_EQ(DataHelper::getRepurchaseExpireDate(CDealDetailPtr(), 0), "");
}

TEST(CreditContracts, ClosedStatuses) {
    boost::shared_ptr<CStkCompacts> compact(new CStkCompacts());
    for (int status : {'0', '1', '2', '5'}) {
        compact->m_eCompactStatus = status;
        EXPECT_FALSE(isClosedCompact(compact)) << char(status);
    }
    for (int status : {'3', '4'}) {
        compact->m_eCompactStatus = status;
        EXPECT_TRUE(isClosedCompact(compact)) << char(status);
    }
    EXPECT_FALSE(isClosedCompact(boost::shared_ptr<CStkCompacts>()));
}

class StoreViews : public StoreFixture {};

TEST_F(StoreViews, FutureTradingAndTypedVectors) {
    CAccountDataPtr store = makeStore(BROKER_TYPE_FUTURE, "V1");
    EXPECT_FALSE(store->isFutureTrading());
    boost::shared_ptr<CExchangeStatus> closed(new CExchangeStatus()), open(new CExchangeStatus());
    closed->m_strExchangeID = "SHFE";
    closed->m_eExchangeStatus = EXCHANGE_NO_TRADING;
    open->m_strExchangeID = "DCE";
    open->m_eExchangeStatus = EXCHANGE_CONTINUOUS;
    store->setData(closed);
    EXPECT_FALSE(store->isFutureTrading());
    store->setData(open);
    EXPECT_TRUE(store->isFutureTrading());

    std::map<std::string, boost::shared_ptr<CExchangeStatus>> statuses;
    getTypedMap(store, statuses);
    EXPECT_EQ(statuses.size(), 2u);
    std::vector<boost::shared_ptr<CExchangeRateInfo>> rates(3);
    getTypedVector(store, rates);
    EXPECT_TRUE(rates.empty());
    getTypedVector(CAccountDataPtr(), rates);
    EXPECT_TRUE(rates.empty());
}

TEST_F(StoreViews, StockConnectRateAndItsErrorLine) {
    CAccountDataPtr hgt = makeStore(BROKER_TYPE_HGT, "H1");
    boost::shared_ptr<CExchangeRateInfo> rate(new CExchangeRateInfo());
    rate->m_dBuyRate = 0.85;
    rate->m_dBuyFloatRatio = 0.03;
    rate->m_dSellRate = 0.84;
    rate->m_dSellFloatRatio = -0.03;
    hgt->setData(rate);
    EXPECT_NEAR(CAccountDetailHelper::getAccountRate(hgt->getAccountInfo(), OFFSET_OPEN, true), 0.8755, 1e-12);
    EXPECT_DOUBLE_EQ(CAccountDetailHelper::getAccountRate(hgt->getAccountInfo(), OFFSET_OPEN, false), 0.85);
    EXPECT_NEAR(CAccountDetailHelper::getAccountRate(hgt->getAccountInfo(), OFFSET_CLOSE, true), 0.8148, 1e-12);
    EXPECT_DOUBLE_EQ(CAccountDetailHelper::getAccountRate(hgt->getAccountInfo(), OFFSET_CLOSE, false), 0.84);

    ScopedLogCapture capture(utils::LOG_LEVEL_ERROR);
    EXPECT_EQ(CAccountDetailHelper::getAccountRate(makeAccountInfo(BROKER_TYPE_FUTURE, "F9"), OFFSET_OPEN, true), 0.0);
    EXPECT_EQ(capture.count("[zavodurez::CAccountDetailHelper::getAccountRate] return error exchangeRate 0.0, "
                            "account:F9, type:48"),
              1);
    // A Stock Connect account without a registered store.
    EXPECT_EQ(CAccountDetailHelper::getAccountRate(makeAccountInfo(BROKER_TYPE_HGT, "H2"), OFFSET_CLOSE, false), 0.0);
    EXPECT_EQ(capture.count("account:H2, type:49"), 1);
}

TEST(AccountDetailLog, AvailableJumps) {
    struct Case {
        double oldAvailable, newAvailable;
        bool logged;
    } cases[] = {{100.0, 149.0, false},
                 {100.0, 150.0, true},
                 {100.0, 40.0, true},
                 {0.0, 0.0, false},
                 {0.0, 1.0, true},
                 {INVALID_DOUBLE, 10.0, true},
                 {10.0, INVALID_DOUBLE, true},
                 {INVALID_DOUBLE, INVALID_DOUBLE, false}};
    for (const Case& c : cases) {
        CAccountDetailPtr before = makeAccountDetail(makeAccountInfo(BROKER_TYPE_FUTURE, "D1"));
        CAccountDetailPtr after = makeAccountDetail(makeAccountInfo(BROKER_TYPE_FUTURE, "D1"));
        before->m_dAvailable = c.oldAvailable;
        after->m_dAvailable = c.newAvailable;
        ScopedLogCapture capture(utils::LOG_LEVEL_INFO);
        CAccountDetailHelper::testLogAccountDetail("calc", before, after);
        EXPECT_EQ(capture.count("[zavodurez::CAccountDetailHelper::testLogAccountDetail] [calc] old : [ account: D1"),
                  c.logged ? 1 : 0)
            << c.oldAvailable << " -> " << c.newAvailable;
    }
    ScopedLogCapture capture(utils::LOG_LEVEL_INFO);
    CAccountDetailHelper::testLogAccountDetail("calc", CAccountDetailPtr(),
                                               makeAccountDetail(makeAccountInfo(BROKER_TYPE_FUTURE, "D1")));
    EXPECT_EQ(capture.count("testLogAccountDetail"), 0);
}
