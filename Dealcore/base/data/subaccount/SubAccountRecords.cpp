// SubAccount: reverse-repo deals and repurchase positions, finance snapshots, sub-orders.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <exception>

#include "Dealcore/ZwConstants.h"
#include "Dealcore/DebugCategories.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/subaccount/SubAccount.h"
#include "Dealcore/base/data/subaccount/SubAccountKeys.h"
#include "Dealcore/base/plugin/TypedStock.h"
#include "keepsake/PersistService.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/CPositionDetail.h"
#include "toolbox/Clock.h"
#include "toolbox/DateTime.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

// Keeps the account state that lives outside the main document: reverse-repo deals, repurchase
// positions, finance snapshots by the minute and the order counts used to divide new issues. Deals
// are written one by one under a prefix of trade date and account tag and come back through the
// same prefix into m_deals, while repurchase positions go into the store. The counts and order
// times are rebuilt at each load and later read by checkSubAccountPos(). Searches go out as
// wildcard patterns, and each key returned is then compared with the literal text.
const int EMPTY_DOCUMENT_SIZE = 5;
// Order times beyond the year 9999 are no dates.
const double MAX_ORDER_SECONDS = 253402300800.0;

// A text shorter than the prefix compares unequal, so no length test is needed.
bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// Times are four-digit texts with leading zeros, so comparing them as text orders them as times.
// Both ends are included: "1130" still counts for that whole minute. "0915" is inside for futures
// and outside for the others.
bool inWindows(const std::string& hhmm, bool futures) {
    // The night session crosses midnight and is therefore split in two, as one range from "2100"
    // to "0230" could never match.
    static const char* const FUTURES[][2] = {{"0900", "1130"}, {"1300", "1530"}, {"2100", "2359"}, {"0000", "0230"}};
    static const char* const OTHERS[][2] = {{"0930", "1130"}, {"1300", "1500"}};
    if (futures) {
        for (const auto& w : FUTURES)
            if (hhmm >= w[0] && hhmm <= w[1]) return true;
        return false;
    }
    for (const auto& w : OTHERS)
        if (hhmm >= w[0] && hhmm <= w[1]) return true;
    return false;
}

// A missing field or one of another type reads as an empty text, which callers treat as no value.
std::string stringField(const bson::BSONObj& doc, const char* name) {
    bson::BSONElement e = doc.getField(name);
    return e.type() == bson::String ? e.String() : std::string();
}

}  // namespace

// Stores a few balance figures under a key ending in the minute, so a second call within the same
// minute writes to the same key. Outside the trading windows, or without an account detail,
// nothing is written.
void SubAccount::saveAccountFinance() {
    if (!m_data || !m_data->initialized()) return;
    const int secondOfDay = utils::d8_getSecondFromZero(utils::currentSeconds());
    char hhmm[16];
    // Second 34265 of the day gives hour 9 and minute 571 % 60 = 31, so "0931".
    std::snprintf(hhmm, sizeof hhmm, "%02d%02d", secondOfDay / 3600, secondOfDay / 60 % 60);
    const CAccountInfoPtr account = getAccountInfo();
    if (!account) return;
    boost::shared_ptr<CAccountDetail> detail;
    m_data->getTypedData(account->getKey(), detail);
    const std::string key = subaccount::financeKey(account->getKey(), m_data->getTradeDate(), hhmm);
    const bool futures = brokerTypeOf(account) == BROKER_TYPE_FUTURE;
    if (!inWindows(hhmm, futures) || !detail) return;
    bson::BSONObjBuilder b;
    b.append("m_dBalance", detail->m_dBalance);
    // Previous balance and margin are written for futures accounts only; a reader must expect them
    // to be absent otherwise.
    if (futures) b.append("m_dPreBalance", detail->m_dPreBalance);
    b.append("m_dAvailable", detail->m_dAvailable);
    if (futures) b.append("m_dCurrMargin", detail->m_dCurrMargin);
    b.append("m_dStockValue", detail->m_dStockValue);
    const bson::BSONObj doc = b.obj();
    persist::CPersistService::instance()->asyncWriteData(subaccount::TRADE_TABLE, key, doc, false);
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG, "save accountFinance key:%s content: %s", key.c_str(),
              doc.toString().c_str());
}

// May be called with any deal; all but reverse-repo codes are ignored. The key is the prefix
// loadRepurchaseDeal() searches for plus the deal's own key, so saving a deal again on the same
// trade date writes to the same document.
void SubAccount::saveRepurchaseDeal(boost::shared_ptr<CDealDetail> deal) {
    if (!m_data || !deal || !isReverseRepoCode(deal->m_strExchangeID, deal->m_strInstrumentID)) return;
    bson::BSONObjBuilder b(512);
    // The deal's fields go in at the top level, so the document is the deal itself and can be read
    // back without unwrapping.
    deal->appendElements(b);
    const std::string dealKey = deal->getKey();
    const std::string key = subaccount::repurchaseDealPrefix(m_data->getTradeDate(), getTag()) + dealKey;
    persist::CPersistService::instance()->asyncWriteData(subaccount::REPO_TABLE, key, b.obj(), false);
    YV_DBGLOG(DBG_PLEDGE, boost::format("SubAccount::saveRepurchaseDeal : %1% vol %2% amt %3% %4%") %
                              getTag() % deal->m_nVolume % deal->m_dTradeAmount % dealKey);
}

// Finds only deals saved under the store's current trade date, so the date must be set before the
// call. It adds to m_deals without clearing it.
void SubAccount::loadRepurchaseDeal() {
    if (!m_data) return;
    const std::string prefix = subaccount::repurchaseDealPrefix(m_data->getTradeDate(), getTag());
    const std::map<std::string, bson::BSONObj> docs =
        persist::CPersistService::instance()->readAllData(subaccount::REPO_TABLE, prefix + subaccount::ANY_TEXT);
    for (const auto& entry : docs) {
        // The pattern treats a "*" inside a key or date as a wildcard: keep literal matches only.
        if (!startsWith(entry.first, prefix) || entry.second.objsize() <= EMPTY_DOCUMENT_SIZE) continue;
        boost::shared_ptr<CDealDetail> deal = boost::make_shared<CDealDetail>();
        deal->bsonValueFromObj(entry.second);
        YV_DBGLOG(DBG_PLEDGE, boost::format("SubAccount::loadRepurchaseDeal 1 : %1% vol %2% amt %3% %4%") %
                                  getTag() % deal->m_nVolume % deal->m_dTradeAmount % deal->getKey());
        // Assignment, not insert: a deal already taken from the main document under this key is
        // replaced by the one read here.
        m_deals[deal->getKey()] = deal;
    }
}

// Brings back repurchase positions that are still running. These keys hold the account but no
// trade date, so the date inside each document decides whether it still applies.
void SubAccount::loadRepurchasePos() {
    if (!m_data) return;
    const CAccountInfoPtr account = getAccountInfo();
    if (!account) return;
    const std::string prefix = "repurchase-" + account->getKey() + "-";
    const std::string tradeDate = m_data->getTradeDate();
    const std::map<std::string, bson::BSONObj> docs =
        persist::CPersistService::instance()->readAllData(subaccount::REPO_TABLE, prefix + subaccount::ANY_TEXT);
    for (const auto& entry : docs) {
        if (!startsWith(entry.first, prefix)) continue;
        // The try block covers one document, so one that throws is logged and the rest are still
        // loaded.
        try {
            const std::string date = stringField(entry.second, "date");
            // Compared as text, which works as long as both dates are written the same way with
            // the year first. A date equal to the trade date is already too old, and a missing one
            // is empty and so never later.
            if (!(date > tradeDate)) continue;
            boost::shared_ptr<CPositionDetail> position = boost::make_shared<CPositionDetail>();
            // A document that does not read as a position is logged and left out: a half-filled
            // position would enter the store with no instrument.
            if (!position->bsonValueFromObj(entry.second) || position->m_strInstrumentID.empty()) {
                YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR,
                          "persist_ipawn_test : SubAccount::loadRepurchasePos error bson parse position 1 error %s",
                          entry.second.toString().c_str());
                continue;
            }
            // The position takes on the current trade date before it enters the store, replacing
            // the day it was saved with.
            position->m_strTradingDay = tradeDate;
            m_data->updateData(position, false);
            YV_LOG_DEBUG(boost::format("SubAccount::loadRepurchasePos %1% %2%") % accountDisplayID(account) %
                         position->getKey());
        } catch (const std::exception&) {
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR,
                      "persist_ipawn_test : SubAccount::loadRepurchasePos error bson parse error %s",
                      entry.second.toString().c_str());
        }
    }
}

// Rebuilds, for each new-issue position of the parent, how many orders each account placed and on
// which day. Counts and times are cleared first, so nothing of an earlier load survives; the
// Shenzhen code list is only added to.
void SubAccount::loadSubOrders(boost::shared_ptr<CAccountData> parent) {
    m_subOrderNums.clear();
    m_subOrderTimes.clear();
    persist::CPersistService* service = persist::CPersistService::instance();
    const std::string stockPrefix = "subStock_SZ" + KEY_SPLITTER;
    for (const auto& entry : service->readAllData(subaccount::TRADE_TABLE, stockPrefix + subaccount::ANY_TEXT)) {
        if (!startsWith(entry.first, stockPrefix)) continue;
        const std::string code = stringField(entry.second, "subStock_SZ");
        // Filled before the parent's positions are examined, since the test for Shenzhen new
        // issues looks codes up here. With no parent the method still leaves this list loaded.
        m_subStock[1][code] = code;
    }
    if (!parent) return;
    const CAccountInfoPtr parentInfo = parent->getAccountInfo();
    if (!parentInfo) return;
    const std::string parentKey = parentInfo->getKey();
    CAccountData::RecordMap positions;
    parent->getMapData(CPositionDetail::STORE_ID, positions);
    for (const auto& p : positions) {
        boost::shared_ptr<CPositionDetail> position = boost::dynamic_pointer_cast<CPositionDetail>(p.second);
        if (!position || position->m_strExchangeID.empty() || position->m_strInstrumentID.empty()) continue;
        const std::string& market = position->m_strExchangeID;
        const std::string& code = position->m_strInstrumentID;
        const bool qualifies = (isSzMarket(market) && m_subStock[1].count(code)) ||
                               (isShMarket(market) && isTypedStock(CATEGORY_NEW_SHARE_SUBSCRIPTION, market, code, ""));
        if (!qualifies) continue;
        const std::string instrument = market + KEY_SPLITTER + code;
        // Splitters enclose the market and the code on both sides, so a code that is merely the
        // start of a longer one does not match.
        const std::string middle = KEY_SPLITTER + "suborders" + KEY_SPLITTER + parentKey + KEY_SPLITTER + market +
                                   KEY_SPLITTER + code + KEY_SPLITTER;
        const std::string pattern = std::string(subaccount::ANY_TEXT) + middle + subaccount::ANY_TEXT;
        int64_t total = 0;
        int day = 0;
        // The entry is created even if no order document is found; it then holds just the parent's
        // total of 0. The reference stays valid while other instruments are added, as map nodes do
        // not move.
        std::map<std::string, int32_t>& counts = m_subOrderNums[instrument];
        for (const auto& entry : service->readAllData(subaccount::TRADE_TABLE, pattern)) {
            // The pattern may match too much when a key contains a wildcard character, so the
            // literal text must be present as well.
            if (entry.first.find(middle) == std::string::npos) continue;
            boost::shared_ptr<COrderInfo> order = boost::make_shared<COrderInfo>();
            order->bsonValueFromObj(entry.second);
            if (!order->m_accountInfo) continue;
            if (order->m_nOrderNum < 0 || order->m_nOrderNum == INVALID_INT) {
                YV_LOG_WARN(boost::format("SubAccount::loadSubOrders : order count %1% skipped, %2%") %
                            order->m_nOrderNum % entry.first);
                continue;
            }
            // An order time that is no date keeps the day of the documents before it.
            if (!(std::fabs(order->m_dOrderTime) < MAX_ORDER_SECONDS)) continue;
            // Reduces the order time to its day; the last accepted document decides. An order
            // placed at 09:45 thus ends up as midnight of that day in milliseconds, the form that
            // is matched exactly against the trade date list.
            day = utils::d8_secondToDateTime(static_cast<int64_t>(order->m_dOrderTime));
            total += order->m_nOrderNum;
            counts[order->m_accountInfo->getKey()] = order->m_nOrderNum;
        }
        // The parent's key carries the sum of all accounts: counts of 3 and 7 store 10 here. It is
        // added up in 64 bits and capped at INT_MAX, so a large sum cannot turn negative, and it
        // is set after the loop so that no single order can overwrite it.
        counts[parentKey] = static_cast<int32_t>(std::min<int64_t>(total, INT_MAX));
        // No sub-order: time 0, so no order date counts for the instrument.
        m_subOrderTimes[instrument] = day > 0 ? utils::timeToSeconds(std::to_string(day) + "000000") * 1000 : 0;
    }
}

}  // namespace zavodurez
