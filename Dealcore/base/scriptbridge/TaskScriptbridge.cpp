/*
 * Answers whether a market accepts orders and cancels now, along with related questions on clocks,
 * price steps and time texts. The decision first asks whether the instrument falls under the
 * circuit breaker and whether the market's status settles the answer; otherwise the exchange
 * status from the account's store is mapped to flags. The text answer follows the same path with
 * its own breaker test. A missing data centre or store gives a default instead of a failure.
 */
#include "Dealcore/base/scriptbridge/TaskScriptbridge.h"

#include <ctime>

#include <boost/format.hpp>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/plugin/TypedStock.h"
#include "Dealcore/base/task/BaseTask.h"
#include "Dealcore/base/task/TaskCenter.h"
#include "Dealcore/base/task/trade/CCommonTradeFunc.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CExchangeStatus.h"
#include "recstore/records/CInstrumentDetail.h"
#include "toolbox/DateTime.h"
#include "toolbox/LogCenter.h"
#include "toolbox/StringUtil.h"

namespace zavodurez {

namespace {

// The built-in categories whose members fall under the stock market's circuit breaker beside
// the code prefixes.
const int CATEGORY_CIRCUIT_FUNDS = 1035;
const int CATEGORY_CIRCUIT_OTHERS = 1082;

DataCenterPtr dataCenter() { return Dealcore::instance()->getDataCenter(); }

// Empty without a data centre or an account; callers must test it and pick their own default.
CAccountDataPtr accountStore(const CAccountInfoPtr& account) {
    DataCenterPtr center = dataCenter();
    if (!center || !account) return CAccountDataPtr();
    return center->getAccount(account->getKey());
}

bool isInCircuitCategory(const std::string& market, const std::string& code) {
    return isTypedStock(CATEGORY_CIRCUIT_FUNDS, market, code, "") ||
           isTypedStock(CATEGORY_CIRCUIT_OTHERS, market, code, "");
}

bool isStockCircuitInstrument(const std::string& market, const std::string& code) {
    // The prefix tests come first, so the categories are looked up just for codes they leave out.
    if (isShMarket(market))
        return codeBegins(code, "60") || codeBegins(code, "90") || isCodePrefix50(code) ||
               isInCircuitCategory(market, code);
    if (isSzMarket(market))
        return isCodePrefix00Or30(code) || codeBegins(code, "20") || isSzFundCode(code) ||
               isInCircuitCategory(market, code);
    if (isCffexMarket(market)) return isIndexFutureCode(code);
    return false;
}

// The circuit breaker's own answer, or -1 when it leaves the decision to the exchange status.
int circuitTradeStatus(const std::string& market, int status) {
    // -1 marks "no answer" because 0 is a real one, MARKET_TRADE_STATUS_FLAG_NONE. A halt to the
    // close gives cancels only (2) in Shanghai and nothing (0) at CFFEX, while a Shenzhen
    // instrument gets -1 and follows its exchange status.
    if (status == MARKET_STATUS_CIRCUIT_BREAK && isCffexMarket(market)) return MARKET_TRADE_STATUS_FLAG_NONE;
    if (status == MARKET_STATUS_HALT_TO_CLOSE) {
        if (isShMarket(market)) return MARKET_TRADE_STATUS_FLAG_CANCEL;
        if (isCffexMarket(market)) return MARKET_TRADE_STATUS_FLAG_NONE;
    }
    return -1;
}

int exchangeTradeStatus(EExchangeStatus status) {
    switch (status) {
        case EXCHANGE_CONTINUOUS:
        case EXCHANGE_AUCTION_ORDERING: return MARKET_TRADE_STATUS_FLAG_TRADE;
        case EXCHANGE_AUCTION_BALANCE:
        case EXCHANGE_AUCTION_MATCH: return MARKET_TRADE_STATUS_FLAG_ORDER;
        // A status not listed above blocks orders and cancels alike.
        default: return MARKET_TRADE_STATUS_FLAG_NONE;
    }
}

const char* const kDecisionFunction = "zavodurez::getAccountMarketTradeStatusWithLog";

void logDecision(const boost::format& message) {
    YV_LOG_INFO(boost::format("[%1%] %2%") % kDecisionFunction % utils::formatText(message));
}

std::string displayId(const CAccountInfoPtr& account) { return account ? accountDisplayID(account) : ""; }

}  // namespace

int now() { return taskNowSeconds(); }

bool isCheckExchange() {
    TaskCenterPtr center = Dealcore::instance()->getTaskCenter();
    return center && center->isCheckExchange();
}

bool isExchangeUpToDate() {
    DataCenterPtr center = dataCenter();
    return center && center->isUpToDate();
}

EExchangeStatus getAccountExchangeStatus(CAccountInfoPtr account, std::string market, std::string code) {
    CAccountDataPtr store = accountStore(account);
    // exchangeTradeStatus turns this default into 3, so without a store both orders and cancels
    // pass unless the breaker has decided before.
    if (!store) return EXCHANGE_CONTINUOUS;
    return store->getExchangeStatus(market, code);
}

int getAccountExchangeTimeDelta(CAccountInfoPtr account, std::string market) {
    CAccountDataPtr store = accountStore(account);
    if (!store) return 0;
    CExchangeStatusPtr status;
    // The record is looked up by market, not by instrument, and may be absent; the 0 then looks
    // the same as two equal clocks.
    store->getTypedData(CExchangeStatus::genKey(market, "", ""), status);
    return status ? status->m_nTimeDelta : 0;
}

double getPricePrecisionByInstrumentDetail(const std::string& market, const std::string& code) {
    DataCenterPtr center = dataCenter();
    CInstrumentDetailPtr detail = center ? center->getInstrument(market, code) : CInstrumentDetailPtr();
    // A record's tick is returned as it stands, a zero too; the fallback serves when there is no
    // record or no data centre.
    if (detail) return detail->m_dPriceTick;
    return getPricePrecisionByExchange(market, code);
}

std::string secondToString(int seconds) {
    // Widened to 64 bits before the shift, so a second near the top of int doesn't overflow.
    const int64_t local = static_cast<int64_t>(seconds) + utils::kExchangeZoneSeconds;
    const time_t t = static_cast<time_t>(local);
    struct tm parts {};
    // gmtime_r keeps the host's own time zone out, as the shift is already added. The date is
    // dropped: 57600 becomes 86400 after the eight hours and prints "00:00:00".
    gmtime_r(&t, &parts);
    char text[16];
    snprintf(text, sizeof text, "%02d:%02d:%02d", parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

int getAccountMarketTradeStatusWithLog(CAccountInfoPtr account, std::string market, std::string code, bool log) {
    DataCenterPtr center = dataCenter();
    const int status = center ? center->getMarketStatus(market) : static_cast<int>(MARKET_STATUS_NONE);
    const bool circuit = isStockCircuitInstrument(market, code);
    // Tested once up front, so no message is built when the level is off.
    const bool logIt = log && utils::logOn(utils::LOGGER_STD, utils::LOG_LEVEL_INFO);
    if (circuit) {
        const int v = circuitTradeStatus(market, status);
        // The breaker's answer wins and the exchange status isn't asked: in a halt to the close, a
        // Shanghai code starting with 60 returns 2 even if continuous trading would give 3. The
        // test must let 0 through, since it means that nothing is accepted.
        if (v >= 0) {
            if (logIt)
                logDecision(boost::format("[account|%1%] [%2%] status = %3%, stock_circuit = true, "
                                          "trade_affected = true, v = %4%.") %
                            displayId(account) % utils::zwStockKey(market, code) % status % v);
            return v;
        }
    }
    const EExchangeStatus exchange = getAccountExchangeStatus(account, market, code);
    const int v = exchangeTradeStatus(exchange);
    if (logIt)
        logDecision(boost::format("[account|%1%] [%2%] status = %3%, stock_circuit = %4%, trade_affected = false, "
                                  "exchange_status = %5%, v = %6%.") %
                    displayId(account) % utils::zwStockKey(market, code) % status % (circuit ? "true" : "false") %
                    static_cast<int>(exchange) % v);
    return v;
}

int getAccountMarketTradeStatus(CAccountInfoPtr account, std::string market, std::string code) {
    // initTask binds this form, so decisions asked for by scripts are not logged.
    return getAccountMarketTradeStatusWithLog(account, market, code, false);
}

std::string getAccountMarketTradeStatusString(CAccountInfoPtr account, std::string market, std::string code) {
    DataCenterPtr center = dataCenter();
    const int status = center ? center->getMarketStatus(market) : static_cast<int>(MARKET_STATUS_NONE);
    // Repeats the conditions of circuitTradeStatus; change both together, or the text no longer
    // matches the decision. A Shenzhen halt has no text of its own here and shows the exchange
    // status.
    if (isStockCircuitInstrument(market, code)) {
        if (status == MARKET_STATUS_CIRCUIT_BREAK && isCffexMarket(market)) return "熔断";
        if (status == MARKET_STATUS_HALT_TO_CLOSE && (isShMarket(market) || isCffexMarket(market)))
            return "熔断至收盘";
    }
    return exchangeStatusToString(getAccountExchangeStatus(account, market, code));
}

}  // namespace zavodurez
