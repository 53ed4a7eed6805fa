// Reverse repos and pledges: the codes of the positions they affect, their terms, expiry and
// interest, and the persisted repurchase and pledge-debt records settled at the day change.
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Dealcore/DebugCategories.h"
#include "Dealcore/ZwConstants.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/cost/CostData.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/store/TypedRecords.h"
#include "Dealcore/base/plugin/ConfigCollector.h"
#include "keepsake/PersistService.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

const char* const REPO_TABLE = REPURCHASE_DATA_TABLE;
// Size of an empty BSON document: a stored document no larger holds nothing.
const int EMPTY_DOCUMENT_SIZE = 5;
const double OPEN_PRICE_WITHOUT_VOLUME = 100.0;

bool isTwinSecuritiesPlatform(int platformId) { return platformId == 10019 || platformId == 11019; }
bool isSpxStandardPlatform(int platformId) { return platformId == 10010 || platformId == 11010; }

std::string repurchaseKeyPrefix(const std::string& accountKey) { return "repurchase-" + accountKey + "-"; }
std::string pledgeDebtKeyPrefix(const std::string& accountKey) {
    return CostData::genPersistKey("", accountKey, "pledgedebt-");
}

// The pattern selecting every key that begins with `prefix`. The pattern language has no
// escape, so a prefix holding a wildcard ("*") is cut before it; callers then keep only the
// keys that really begin with the whole prefix (ownsKey).
std::string prefixPattern(const std::string& prefix) {
    std::string literal = prefix.substr(0, prefix.find('*'));
    if (literal.size() < prefix.size() && !literal.empty() && literal.back() == '.') literal.pop_back();
    return literal + ".*";
}

// Whether a stored key was written for this account: it begins with the account's prefix and
// is the prefix followed by the record's own "key" field; without that field, the rest must
// begin with the account key (records are keyed by records of the account).
bool ownsKey(const std::string& storedKey, const std::string& prefix, const std::string& accountKey,
             const std::string& ownKey, bool hasOwnKey) {
    if (storedKey.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string rest = storedKey.substr(prefix.size());
    return hasOwnKey ? rest == ownKey : rest.compare(0, accountKey.size() + KEY_SPLITTER.size(),
                                                     accountKey + KEY_SPLITTER) == 0;
}

// Reads a field of the BSON kind `kind`. An absent field is silently absent; one of another
// kind is logged with `error` and treated as absent.
template <class T>
bool readField(const bson::BSONObj& doc, const char* field, bson::BSONType kind, T (bson::BSONElement::*get)() const,
               T& out, const char* error) {
    bson::BSONElement e = doc.getField(field);
    if (e.eoo()) return false;
    if (e.type() != kind) {
        YV_LOG_ERROR(boost::format(error) % doc.toString());
        return false;
    }
    out = (e.*get)();
    return true;
}
bool readText(const bson::BSONObj& doc, const char* field, std::string& out, const char* error) {
    return readField(doc, field, bson::String, &bson::BSONElement::String, out, error);
}
bool readDouble(const bson::BSONObj& doc, const char* field, double& out, const char* error) {
    return readField(doc, field, bson::NumberDouble, &bson::BSONElement::Double, out, error);
}

// The expiry date of a repo deal, or false (with an error line) when the deal's code has a term
// but its trading day is no date: such a deal cannot be settled and is not persisted.
bool expiryOf(const CDealDetailPtr& deal, std::string& expiry, const char* operation) {
    expiry = DataHelper::getRepurchaseExpireDate(deal, 0);
    if (expiry.empty() && repoTermDays(deal->m_strInstrumentID) >= 0) {
        YV_LOG_ERROR(boost::format("%1% : trading day \"%2%\" of deal %3% is not a date (YYYYMMDD), nothing saved") %
                     operation % deal->m_strTradeDate % deal->getKey());
        return false;
    }
    return true;
}

}  // namespace

// --- codes and terms ---

std::string getStandBandCode(std::string market, int platformId) {
    if (!DataHelper::isSPXIpwanPos(platformId)) {
        if (isShMarket(market)) return "888880";
        if (isSzMarket(market)) return isTwinSecuritiesPlatform(platformId) ? "900000" : "131990";
        return std::string();
    }
    if (isSpxStandardPlatform(platformId)) {
        if (isShMarket(market)) return "888880";
        if (isSzMarket(market)) return "131990";
        return std::string();
    }
    if (isShMarket(market)) return "SHRQ88";
    if (isSzMarket(market)) return "SZRQ88";
    return std::string();
}

std::string getGovernmentLoanRepurchasePositionCode(std::string market, std::string code, int platformId) {
    return isReverseRepoCode(market, code) ? getStandBandCode(market, platformId) : code;
}

std::string getGovernmentLoanRepurchasePositionName(std::string market, std::string code, int platformId) {
    if (isShMarket(market) && isShReverseRepoCode(code)) return "新标准券";
    if (isSzMarket(market) && isSzReverseRepoCode(code))
        return DataHelper::isSPXIpwanPos(platformId) ? "国标准券" : "标准券";
    return std::string();
}


std::string DataHelper::getPledgeLoanRepurchaseImpawnCode(std::string market, int platformId) {
    return getStandBandCode(market, platformId);
}

std::string DataHelper::getPledgeCode(std::string market, std::string code, boost::shared_ptr<CAccountData> account) {
    if (isSzMarket(market)) return code;
    if (!account || !account->m_funcGetPledgeCode) return std::string();
    return account->m_funcGetPledgeCode(market, code);
}

std::string DataHelper::getCodeByPledgeCode(std::string market, std::string code,
                                            boost::shared_ptr<CAccountData> account) {
    if (isSzMarket(market)) return code;
    if (!account || !account->m_funcGetCodeByPledgeCode) return std::string();
    return account->m_funcGetCodeByPledgeCode(market, code);
}

std::string DataHelper::getPledgeOrderPosCode(std::string market, std::string code,
                                              boost::shared_ptr<CAccountData> account, EOffset_Flag_Type offset) {
    if (!account) return std::string();
    // Pledging out affects the standard bond, whatever the security.
    if (offset == OFFSET_PLEDGE_OUT) return getPledgeLoanRepurchaseImpawnCode(market, 0);
    return getCodeByPledgeCode(market, code, account);
}

bool DataHelper::isIpwanPos(const std::string& market, const std::string& code, int /*platformId*/) {
    return isReverseRepoCode(market, code) || isStandardBondCode(market, code);
}

int DataHelper::getRepurchaseExpireDays(boost::shared_ptr<CInstrumentDetail> instrument) {
    return instrument ? repoTermDays(instrument->m_strInstrumentID) : -1;
}

double DataHelper::getRepurchasePrice(boost::shared_ptr<CDealDetail> deal) {
    if (!deal) return 0.0;
    const int term = repoTermDays(deal->m_strInstrumentID);
    if (term < 0) return 0.0;
    // A yearly percentage on a 365-day year, cut (not rounded) to the cent.
    const double x = deal->m_dPrice * deal->m_dTradeAmount * term / 36500;
    const long long n = truncToInt64(x * 100 + PRICE_TOLERANCE);
    return static_cast<double>(n / 100) + static_cast<double>(n % 100) / 100;
}

// --- persisted repurchase and pledge-debt records ---

bool DataHelper::saveRepurchase(boost::shared_ptr<CPositionDetail> position, boost::shared_ptr<CDealDetail> deal) {
    if (!position || !deal || !deal->m_accountInfo) return false;
    std::string expiry;
    if (!expiryOf(deal, expiry, "DataHelper::saveRepurchase")) return false;
    double interest = getRepurchasePrice(deal);
    const std::string accountKey = deal->m_accountInfo->getKey();
    const std::string positionKey = position->getKey();

    bson::BSONObjBuilder builder(512);
    position->appendElements(builder);
    builder.append("volume", deal->m_nVolume);
    builder.append("date", expiry);
    builder.append("code", deal->m_strInstrumentID);
    builder.append("key", positionKey);
    builder.append("market", deal->m_strExchangeID);

    const std::string key = repurchaseKeyPrefix(accountKey) + positionKey;
    persist::CPersistService* service = persist::CPersistService::instance();
    // The read sees every write queued before it, so a second deal soon after the first
    // still adds to the first one's interest.
    const bson::BSONObj stored = service->readData(REPO_TABLE, key);
    if (stored.objsize() > EMPTY_DOCUMENT_SIZE && stored.hasField("price")) {
        const double earlier = stored.getField("price").numberDouble();
        if (!isUnsetValue(earlier) && earlier > PRICE_TOLERANCE) interest += earlier;
    }
    builder.append("price", interest);
    const bson::BSONObj doc = builder.obj();
    service->asyncWriteData(REPO_TABLE, key, doc, false);
    YV_LOG_DEBUG(boost::format("saveRepurchase %1% persistKey : %2% ") % accountKey % key);
    YV_DBGLOG(DBG_PLEDGE, boost::format("DataHelper::saveRepurchase : %1%") % doc.toString());
    return true;
}

bool DataHelper::savePledgeDebtbyDeal(boost::shared_ptr<CDealDetail> deal) {
    if (!deal || !deal->m_accountInfo) return false;
    std::string expiry;
    if (!expiryOf(deal, expiry, "DataHelper::savePledgedebtbydeal")) return false;
    const std::string accountKey = deal->m_accountInfo->getKey();
    const std::string dealKey = deal->getKey();
    bson::BSONObjBuilder builder(512);
    builder.append("volume", deal->m_nVolume);
    builder.append("date", expiry);
    builder.append("code", deal->m_strInstrumentID);
    builder.append("key", dealKey);
    builder.append("market", deal->m_strExchangeID);
    builder.append("today", deal->m_strTradeDate);
    const bson::BSONObj doc = builder.obj();
    const std::string key = pledgeDebtKeyPrefix(accountKey) + dealKey;
    persist::CPersistService::instance()->asyncWriteData(REPO_TABLE, key, doc, false);
    YV_LOG_DEBUG(boost::format("savePledgedebtbydeal %1% persistKey : %2% ") % accountKey % key);
    YV_LOG_DEBUG(boost::format("DataHelper::savePledgedebtbydeal : %1%") % doc.toString());
    return true;
}

namespace {

// Clears the positions of repos that expire on or before the day.
void clearExpiredRepoPositions(const CAccountDataPtr& account, const std::string& date) {
    std::vector<CPositionDetailPtr> positions;
    getTypedVector(account, CPositionDetail::TYPE_ID, positions);
    for (const CPositionDetailPtr& p : positions) {
        if (!p || !isReverseRepoCode(p->m_strExchangeID, p->m_strInstrumentID)) continue;
        if (!p->m_strExpireDate.empty() && p->m_strExpireDate > date) continue;
        p->m_dOpenPrice = std::fabs(static_cast<double>(p->m_nVolume)) > PRICE_TOLERANCE ? p->m_dOpenCost / p->m_nVolume
                                                                                   : OPEN_PRICE_WITHOUT_VOLUME;
        p->m_nVolume = 0;
        p->m_nCanUseVolume = 0;
        p->m_nOnRoadVolume = 0;
        p->m_nYesterdayVolume = 0;
        p->m_dOpenCost = 0.0;
        p->m_dFloatProfit = 0.0;
        p->m_dProfitRate = 0.0;
        const std::string key = p->getKey();
        if (account->getData(CPositionDetail::TYPE_ID, key)) {
            YV_LOG_INFO(boost::format("DataHelper::repurchaseDataChange : %1% %2% %3% %4% %5%") % key % p->m_nVolume %
                        p->m_dMarketValue % p->m_dInstrumentValue % p->m_dOpenCost);
            YV_DBGLOG(DBG_PLEDGE,
                      boost::format("DataHelper::repurchaseDataChange : %1% after expire reduce %2% %3% %4% %5%") % key %
                          p->m_nVolume % p->m_dMarketValue % p->m_dInstrumentValue % p->m_dOpenCost);
        } else {
            YV_LOG_INFO(boost::format("DataHelper::repurchaseDataChange : %1% Cannot found in datacenter!") % key);
            YV_DBGLOG(DBG_PLEDGE,
                      boost::format("DataHelper::repurchaseDataChange : %1% Cannot found in datacenter!") % key);
        }
    }
}

}  // namespace

void DataHelper::repurchaseDataChange(boost::shared_ptr<CAccountData> account, std::string date) {
    if (!account) return;
    account->assertHeld();
    CAccountInfoPtr info = account->getAccountInfo();
    const std::string accountKey = info ? info->getKey() : std::string();
    if (info)
        YV_DBGLOG(DBG_PLEDGE, boost::format("DataHelper::repurchaseDataChange %1%: %2%") % accountKey % date);
    try {
        clearExpiredRepoPositions(account, date);
    } catch (const std::exception&) {
        YV_LOG_ERROR(boost::format("persist_ipawn_test : repurchaseDataChange %1% error 1") % accountKey);
    }

    try {
        persist::CPersistService* service = persist::CPersistService::instance();
        const std::string prefix = repurchaseKeyPrefix(accountKey);
        const std::map<std::string, bson::BSONObj> records = service->readAllData(REPO_TABLE, prefixPattern(prefix));
        for (const auto& record : records) {
            const bson::BSONObj& doc = record.second;
            try {
                if (doc.objsize() <= EMPTY_DOCUMENT_SIZE) continue;
                std::string ownKey;
                const bool hasOwnKey = readText(doc, "key", ownKey,
                                                "persist_ipawn_test : repurchaseDataChange error 2 bson parse key error %1%");
                if (!ownsKey(record.first, prefix, accountKey, ownKey, hasOwnKey)) continue;
                YV_LOG_DEBUG(boost::format("persist_ipawn_test : repurchaseDataChange bson: %1%") % doc.toString());
                std::string expiry, code, market;
                double interest = 0.0;
                readText(doc, "date", expiry, "persist_ipawn_test : repurchaseDataChange error 2 bson parse date error %1%");
                readText(doc, "code", code, "persist_ipawn_test : repurchaseDataChange error 2 bson parse code error %1%");
                readText(doc, "market", market,
                         "persist_ipawn_test : repurchaseDataChange error 2 bson parse market error %1%");
                readDouble(doc, "price", interest,
                           "persist_ipawn_test : repurchaseDataChange error 2 bson parse price error %1%");
                if (expiry > date) continue;
                YV_DBGLOG(DBG_PLEDGE,
                          boost::format("DataHelper::repurchaseDataChange : %1% %2% %3% position not empty") %
                              accountKey % code % expiry);
                CAccountDetailPtr detail = account->getAccountDetail();
                if (info && !isSuperAccount(info) && detail) detail->m_dPreBalance += interest;
                YV_DBGLOG(DBG_PLEDGE, boost::format("DataHelper::repurchaseDataChange : %1% remove repurchase %2%") %
                                                   accountKey % record.first);
                if (!service->removeData(REPO_TABLE, record.first))
                    YV_LOG_ERROR(boost::format("persist_ipawn_test : repurchaseDataChange error 2 delete from persist error"));
            } catch (const std::exception&) {
                YV_LOG_ERROR(boost::format("persist_ipawn_test : repurchaseDataChange error 2 bson parse error"));
            }
        }
    } catch (const std::exception&) {
        YV_LOG_ERROR(boost::format("persist_ipawn_test : repurchaseDataChange %1% error 2") % accountKey);
    }
}

bool DataHelper::removePledgeDebtbyDateChange(boost::shared_ptr<CAccountData> account, std::string date) {
    CAccountInfoPtr info = account ? account->getAccountInfo() : CAccountInfoPtr();
    const std::string accountKey = info ? info->getKey() : std::string();
    if (info)
        YV_DBGLOG(DBG_PLEDGE,
                  boost::format("DataHelper::removePledgedebtbyDateChange %1%: %2%") % accountKey % date);
    // Without an account its records cannot be told from another account's.
    if (!account) return true;
    persist::CPersistService* service = persist::CPersistService::instance();
    const std::string prefix = pledgeDebtKeyPrefix(accountKey);
    const std::map<std::string, bson::BSONObj> records = service->readAllData(REPO_TABLE, prefixPattern(prefix));
    for (const auto& record : records) {
        const bson::BSONObj& doc = record.second;
        try {
            if (doc.objsize() <= EMPTY_DOCUMENT_SIZE) continue;
            std::string ownKey, expiry;
            const bool hasOwnKey = readText(doc, "key", ownKey,
                                            "persist_ipawn_test : removePledgedebtbyDateChange error 2 bson parse key error %1%");
            if (!ownsKey(record.first, prefix, accountKey, ownKey, hasOwnKey)) continue;
            YV_LOG_DEBUG(boost::format("persist_ipawn_test : removePledgedebtbyDateChange bson: %1%") % doc.toString());
            readText(doc, "date", expiry,
                     "persist_ipawn_test : removePledgedebtbyDateChange error 2 bson parse date error %1%");
            if (expiry > date) continue;
            YV_DBGLOG(DBG_PLEDGE,
                      boost::format("DataHelper::removePledgedebtbyDateChange : %1% remove repurchase %2%") % accountKey %
                          record.first);
            if (!service->removeData(REPO_TABLE, record.first))
                YV_LOG_ERROR(boost::format("persist_ipawn_test : removePledgedebtbyDateChange error 2 delete from persist error"));
        } catch (const std::exception&) {
            YV_LOG_ERROR(boost::format("persist_ipawn_test : removePledgedebtbyDateChange error 2 bson parse error"));
        }
    }
    return true;
}

}  // namespace zavodurez
