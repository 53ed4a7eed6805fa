// Market trading status with the circuit breaker, its display text, the exchange clock and the
// order-parameter helpers of the rule checks.
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/scriptbridge/TaskScriptbridge.h"
#include "Dealcore/base/scriptbridge/YvRuleChecker.h"
#include "Dealcore/base/task/TaskCenter.h"
#include "Dealcore/base/task/trade/CCommonTradeFunc.h"
#include "kit/LogCapture.h"
#include "kit/store/StoreFixture.h"
#include "recstore/records/CExchangeStatus.h"
#include "recstore/records/CStockInfo.h"
#include "scriptbridge/ScriptKit.h"
#include "toolbox/DateTime.h"

namespace zavodurez {
namespace {

// Exercises two layers that together decide whether an account may trade: the market status held
// by the data centre, which carries the circuit breaker, and the exchange status held as a record
// in an account's store. The tests set either one through the fixture and read back the flag, the
// text or the log line. Teardown puts the four markets used here back to MARKET_STATUS_NONE while
// the data centre is still at hand, so a halt set in one test does not decide the outcome of the
// next.
class MarketStatusTest : public testkit::StoreFixture {
protected:
    void TearDown() override {
        for (const char* m : {"SH", "SZ", "IF", "CFFEX"}) m_dataCenter->setMarketStatus(m, MARKET_STATUS_NONE);
        StoreFixture::TearDown();
    }
    // Product and instrument are left empty, so the record speaks for the whole market and not for
    // one code.
    void setExchangeStatus(const CAccountDataPtr& store, const std::string& market, int status, int delta = 0) {
        auto record = boost::make_shared<CExchangeStatus>();
        record->m_strExchangeID = market;
        record->m_strProductID = "";
        record->m_strInstrumentID = "";
        record->m_eExchangeStatus = status;
        record->m_nTimeDelta = delta;
        store->updateData(record, false);
    }
};

struct StatusCase {
    const char* market;
    const char* code;
    int marketStatus;
    int expected;
    const char* text;  // "" : the exchange status's own text
};

// Both stock exchanges are set to continuous trading first, so a flag other than TRADE can come
// from the breaker alone. A halt to the close leaves affected SH codes with CANCEL, while index
// futures get NONE under either breaker status.
TEST_F(MarketStatusTest, CircuitBreakerDecidesBeforeTheExchangeStatus) {
    CAccountDataPtr store = makeStore(0, "10086");
    setExchangeStatus(store, "SH", EXCHANGE_CONTINUOUS);
    setExchangeStatus(store, "SZ", EXCHANGE_CONTINUOUS);
    const std::string continuous = exchangeStatusToString(EXCHANGE_CONTINUOUS);
    // The rows mark the edges of the rule: a one-character code matches no category, SZ stays open
    // under the same halt, and 600000 under MARKET_STATUS_CIRCUIT_BREAK still trades although an
    // index future does not.
    const StatusCase cases[] = {
        {"SH", "600000", MARKET_STATUS_HALT_TO_CLOSE, MARKET_TRADE_STATUS_FLAG_CANCEL, "熔断至收盘"},
        {"SH", "600000", MARKET_STATUS_CIRCUIT_BREAK, MARKET_TRADE_STATUS_FLAG_TRADE, ""},
        {"SH", "500001", MARKET_STATUS_HALT_TO_CLOSE, MARKET_TRADE_STATUS_FLAG_CANCEL, "熔断至收盘"},
        // 51: only by a built-in category (convertible bonds 110/128/132 are held by one)
        {"SH", "510050", MARKET_STATUS_HALT_TO_CLOSE, MARKET_TRADE_STATUS_FLAG_TRADE, ""},
        {"SH", "132001", MARKET_STATUS_HALT_TO_CLOSE, MARKET_TRADE_STATUS_FLAG_CANCEL, "熔断至收盘"},
        {"SH", "6", MARKET_STATUS_HALT_TO_CLOSE, MARKET_TRADE_STATUS_FLAG_TRADE, ""},
        {"SZ", "000001", MARKET_STATUS_HALT_TO_CLOSE, MARKET_TRADE_STATUS_FLAG_TRADE, ""},
        {"IF", "IF1606", MARKET_STATUS_CIRCUIT_BREAK, MARKET_TRADE_STATUS_FLAG_NONE, "熔断"},
        {"IF", "IF1606", MARKET_STATUS_HALT_TO_CLOSE, MARKET_TRADE_STATUS_FLAG_NONE, "熔断至收盘"},
        {"CFFEX", "IH1606", MARKET_STATUS_CIRCUIT_BREAK, MARKET_TRADE_STATUS_FLAG_NONE, "熔断"},
        {"CFFEX", "IC1606", MARKET_STATUS_HALT_TO_CLOSE, MARKET_TRADE_STATUS_FLAG_NONE, "熔断至收盘"},
        // not an index future: the exchange status (continuous without an instrument) decides
        {"IF", "TF1606", MARKET_STATUS_CIRCUIT_BREAK, MARKET_TRADE_STATUS_FLAG_TRADE, ""},
    };
    for (const StatusCase& c : cases) {
        m_dataCenter->setMarketStatus(c.market, c.marketStatus);
        SCOPED_TRACE(std::string(c.market) + " " + c.code + " status " + std::to_string(c.marketStatus));
        EXPECT_EQ(c.expected, getAccountMarketTradeStatus(store->getAccountInfo(), c.market, c.code));
        // An empty text in the table means that the breaker did not decide, so the display text
        // has to be that of the continuous exchange status.
        EXPECT_EQ(*c.text ? std::string(c.text) : continuous,
                  getAccountMarketTradeStatusString(store->getAccountInfo(), c.market, c.code));
        // Cleared after each row, so a market's status does not carry over into a later row.
        m_dataCenter->setMarketStatus(c.market, MARKET_STATUS_NONE);
    }
}

// With no breaker set, the exchange status alone selects the flag. Ordering auctions accept what
// continuous trading does, the balance and match phases give ORDER, and an unknown status such as
// '9' gives NONE, so an unexpected code closes the market instead of opening it.
TEST_F(MarketStatusTest, ExchangeStatusGivesTheAcceptedRequests) {
    CAccountDataPtr store = makeStore(0, "10087");
    const std::pair<int, int> cases[] = {
        {EXCHANGE_BEFORE_OPEN, MARKET_TRADE_STATUS_FLAG_NONE},    {EXCHANGE_NO_TRADING, MARKET_TRADE_STATUS_FLAG_NONE},
        {EXCHANGE_CONTINUOUS, MARKET_TRADE_STATUS_FLAG_TRADE},    {EXCHANGE_AUCTION_ORDERING, MARKET_TRADE_STATUS_FLAG_TRADE},
        {EXCHANGE_AUCTION_BALANCE, MARKET_TRADE_STATUS_FLAG_ORDER}, {EXCHANGE_AUCTION_MATCH, MARKET_TRADE_STATUS_FLAG_ORDER},
        {EXCHANGE_CLOSED, MARKET_TRADE_STATUS_FLAG_NONE},         {'9', MARKET_TRADE_STATUS_FLAG_NONE},
    };
    for (const auto& c : cases) {
        // Each round writes the status for the same market again, and the query has to follow the
        // latest one.
        setExchangeStatus(store, "SZ", c.first);
        EXPECT_EQ(c.second, getAccountMarketTradeStatus(store->getAccountInfo(), "SZ", "000001")) << c.first;
    }
    // The store still holds '9' from the last round, a status without a text, so the result is an
    // empty string.
    EXPECT_EQ("", getAccountMarketTradeStatusString(store->getAccountInfo(), "SZ", "000001"));
}

// An account without a store has no exchange record, and the defaults are continuous trading and a
// time difference of 0. The breaker is kept per market in the data centre, not in the account's
// store, so it applies to such an account too.
TEST_F(MarketStatusTest, AccountWithoutStoreTradesContinuouslyUnlessTheBreakerSays) {
    CAccountInfoPtr stranger = testkit::makeAccountInfo(0, "no-store");
    EXPECT_EQ(EXCHANGE_CONTINUOUS, getAccountExchangeStatus(stranger, "SH", "600000"));
    EXPECT_EQ(0, getAccountExchangeTimeDelta(stranger, "SH"));
    EXPECT_EQ(MARKET_TRADE_STATUS_FLAG_TRADE, getAccountMarketTradeStatus(stranger, "SH", "600000"));
    m_dataCenter->setMarketStatus("SH", MARKET_STATUS_HALT_TO_CLOSE);
    EXPECT_EQ(MARKET_TRADE_STATUS_FLAG_CANCEL, getAccountMarketTradeStatus(stranger, "SH", "600000"));
    // An empty account argument must not fail.
    EXPECT_EQ(MARKET_TRADE_STATUS_FLAG_CANCEL, getAccountMarketTradeStatusWithLog(CAccountInfoPtr(), "SH", "600000", true));
}

TEST_F(MarketStatusTest, TimeDeltaReadsTheMarketRecord) {
    CAccountDataPtr store = makeStore(0, "10088");
    setExchangeStatus(store, "SH", EXCHANGE_CONTINUOUS, -7);
    EXPECT_EQ(-7, getAccountExchangeTimeDelta(store->getAccountInfo(), "SH"));
    // The store has no record for SZ, and the difference of SH must not be taken in its place.
    EXPECT_EQ(0, getAccountExchangeTimeDelta(store->getAccountInfo(), "SZ"));
}

// The two functions reach the same decision; the plain one leaves no line, and the other writes
// one when its last argument is true.
TEST_F(MarketStatusTest, DecisionIsLoggedOnlyWhenAsked) {
    CAccountDataPtr store = makeStore(0, "10089");
    testkit::ScopedLogCapture log;
    m_dataCenter->setMarketStatus("SH", MARKET_STATUS_HALT_TO_CLOSE);
    getAccountMarketTradeStatus(store->getAccountInfo(), "SH", "600000");
    EXPECT_EQ(0, log.count("getAccountMarketTradeStatusWithLog"));
    getAccountMarketTradeStatusWithLog(store->getAccountInfo(), "SH", "600000", true);
    EXPECT_EQ(1, log.count("[zavodurez::getAccountMarketTradeStatusWithLog] [account|"));
    // Status 5 is the halt set above and v = 2 the resulting CANCEL flag. This line has no
    // exchange_status because the breaker settled the matter before the exchange was asked.
    EXPECT_EQ(1, log.count("] [SH____600000] status = 5, stock_circuit = true, trade_affected = true, v = 2."));
    getAccountMarketTradeStatusWithLog(store->getAccountInfo(), "SZ", "000001", true);
    // SZ has neither a breaker status nor an exchange record, so the line shows the default
    // exchange status, 50, and v = 3, the TRADE flag.
    EXPECT_EQ(1, log.count("] [SZ____000001] status = 0, stock_circuit = true, trade_affected = false, "
                           "exchange_status = 50, v = 3."));
}

TEST_F(MarketStatusTest, ClockAndFlags) {
    // Seconds since 1970 are shown as time of day at UTC+8, whatever the day. Zero is therefore
    // 08:00:00, and 57600, which is 16 hours, makes 24:00 and wraps to 00:00:00.
    EXPECT_EQ("08:00:00", secondToString(0));
    EXPECT_EQ("00:00:00", secondToString(57600));
    EXPECT_EQ("09:30:05", secondToString(1772415005));
    // The value is 2^32 + 5, just past 32 bits, so the upper part is dropped and 5 remains.
    m_gateway->setNow(0x100000005LL);
    EXPECT_EQ(5, now());  // the low 32 bits
    m_dataCenter->setUpToDate(true);
    EXPECT_TRUE(isExchangeUpToDate());
    m_dataCenter->setUpToDate(false);
    EXPECT_FALSE(isExchangeUpToDate());
    TaskCenterPtr tasks = m_core->getTaskCenter();
    // The flag is inverted, so the check holds whatever the setting was before, and the old value
    // is put back at the end.
    const bool old = tasks->isCheckExchange();
    tasks->setCheckExchange(!old);
    EXPECT_EQ(!old, isCheckExchange());
    tasks->setCheckExchange(old);
}

TEST_F(MarketStatusTest, PricePrecisionFallsBackOnTheMarketRule) {
    // No instrument detail exists for the made-up code, so the lookup must give the same precision
    // as the rule for the market.
    EXPECT_DOUBLE_EQ(getPricePrecisionByExchange("SH", "600000"),
                     getPricePrecisionByInstrumentDetail("SH", "600000-unknown"));
    // Exchange names are read as market codes.
    EXPECT_DOUBLE_EQ(getPricePrecisionByExchange(MARKET_CFFEX, "IF1606"), getPricePrecisionByExchange(EXCHANGE_CFFEX, "IF1606"));
}

// --- order parameters of an instruction ---

CCodeOrderParamPtr param(const CAccountInfoPtr& account, const char* market, const char* code, int op, int num) {
    auto p = boost::make_shared<CCodeOrderParam>();
    // A null account is passed through as it is; the merging test uses one to show that such a
    // parameter is left out.
    p->m_account = account;
    p->m_stock = boost::make_shared<CStockInfo>();
    p->m_stock->m_strExchangeID = market;
    p->m_stock->m_strInstrumentID = code;
    p->m_eOperationType = op;
    p->m_nNum = num;
    return p;
}

CAccountInfoPtr subAccount(const char* accountId, const char* sub) {
    CAccountInfoPtr a = testkit::makeAccountInfo(0, accountId);
    // Accounts made with one account id and different sub ids are the parts that a parent account,
    // with no sub id, brings together.
    a->m_strSubAccountId = sub;
    return a;
}

// For parent A1 the buckets are instrument and operation: operation 0 adds 100 from s1 and 200
// from s2 to 300, and operation 1 keeps its 30 apart. The 50 of B1 and the parameter without an
// account are left out, which leaves two results.
TEST(CodeOrderParms, SuperAccountMergesItsSubAccountsPerInstrumentAndOperation) {
    CAccountInfoPtr parent = testkit::makeAccountInfo(0, "A1");
    CAccountInfoPtr other = testkit::makeAccountInfo(0, "B1");
    const CCodeOrderParamVec params = {
        param(subAccount("A1", "s1"), "SH", "600000", 0, 100), param(subAccount("B1", "s1"), "SH", "600000", 0, 50),
        param(subAccount("A1", "s2"), "SH", "600000", 0, 200), param(subAccount("A1", "s2"), "SH", "600000", 1, 30),
        param(CAccountInfoPtr(), "SH", "600000", 0, 9),
    };
    const CCodeOrderParamVec merged = getCodeOrderParms(params, parent);
    ASSERT_EQ(2u, merged.size());
    EXPECT_EQ(300, merged[0]->m_nNum);
    // A merged entry still carries a sub-account, that of the first parameter in its group, so its
    // account is not the parent that was asked for.
    EXPECT_EQ("s1", merged[0]->m_account->m_strSubAccountId);  // the group's first parameter
    EXPECT_EQ(1, merged[1]->m_eOperationType);
    // The sum has to be built in a copy: adding into the first parameter would turn the caller's
    // 100 into 300.
    EXPECT_EQ(100, params[0]->m_nNum) << "the input is not changed";
    EXPECT_TRUE(getCodeOrderParms(params, other).size() == 1u);
    EXPECT_EQ(other, getOneAccountInfo({param(other, "SZ", "000001", 0, 1)}));
    // An empty list gives a null account, so callers have to check the result.
    EXPECT_FALSE(getOneAccountInfo({}));
    EXPECT_TRUE(getCodeOrderParms({}, parent).empty());
}

// An account with a sub id selects the parameters whose account and sub id both match, which drops
// the 5 of s2. The two entries left share instrument and operation but stay separate, 100 and 200
// in input order. The third parameter has an account object of its own, so the match goes by
// content and not by pointer.
TEST(CodeOrderParms, OrdinaryAccountKeepsItsOwnParametersApart) {
    CAccountInfoPtr mine = subAccount("A1", "s1");
    const CCodeOrderParamVec params = {param(mine, "SH", "600000", 0, 100), param(subAccount("A1", "s2"), "SH", "600000", 0, 5),
                                       param(subAccount("A1", "s1"), "SH", "600000", 0, 200)};
    const CCodeOrderParamVec own = getCodeOrderParms(params, mine);
    ASSERT_EQ(2u, own.size());
    EXPECT_EQ(100, own[0]->m_nNum);
    EXPECT_EQ(200, own[1]->m_nNum);
    EXPECT_NE(params[0], own[0]) << "copies, not the caller's records";
}

TEST_F(MarketStatusTest, PastDaysCountsWholeDaysOnTheGatewayClock) {
    const int64_t today = utils::d8_datetimeToSecond(20260302, 0);
    // One hour past midnight, so yesterday's midnight is 25 hours back and still counts as one
    // whole day.
    m_gateway->setNow(today + 3600);
    EXPECT_EQ(0, getPastDays("20260302"));
    EXPECT_EQ(1, getPastDays("2026-03-01"));
    EXPECT_EQ(getPastDays("20260201"), getPastDays("2026-02-01"));
    // From 1 February to 2 March 2026 there are 28 days of February and one more, 29. The check
    // before it shows that both spellings of the date give the same count.
    EXPECT_EQ(29, getPastDays("2026-02-01"));
    // A date eight days ahead gives 0, not -8, so callers do not meet a negative count.
    EXPECT_EQ(0, getPastDays("20260310"));
    // Slashes are not an accepted form, and the failure is an exception, not a number that could
    // pass for a count of days.
    EXPECT_THROW(getPastDays("2026/03/01"), std::invalid_argument);

    // The same from a script; a date it cannot read is the script's error, not the host's.
    scripttest::ScriptState s;
    // An empty string from run means that the script raised no error, so a failed assert inside it
    // would show up here as text.
    EXPECT_EQ("", s.run(R"(assert(getPastDays("2026-03-01") == 1 and getPastDays("20260201") == 29))"));
    // The C++ exception must not pass through the Lua call to the host; it has to come back as an
    // ordinary script error with a readable message.
    const std::string error = s.run(R"(local _ = getPastDays("2026/03/01"))");
    EXPECT_NE(std::string::npos, error.find("not a date")) << error;
}

}  // namespace
}  // namespace zavodurez
