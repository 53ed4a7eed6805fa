// The category engine's conditional categories: a base category narrowed by a figure's range.
#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include <boost/make_shared.hpp>

#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/plugin/CategoryInstrumentRows.h"
#include "Dealcore/base/plugin/CategoryTables.h"
#include "Dealcore/base/plugin/CppCategory.h"
#include "Dealcore/base/plugin/CppCategoryLua.h"
#include "Dealcore/base/plugin/LuaCategory.h"
#include "recstore/records/CPriceData.h"
#include "toolbox/Clock.h"
#include "toolbox/DateTime.h"
#include "toolbox/DecimalText.h"
#include "toolbox/Singleton.h"
#include "toolbox/TextCodec.h"

namespace zavodurez {

namespace {

// Platform argument of the gateway's quote query for the previous close.
const int QUOTE_PLATFORM_ID = 10000;

bool isShareFigureMarket(const std::string& m) { return isShOrSzMarket(m) || isShoMarket(m) || isNeeqMarket(m); }
// The Hgt market passes only this wider test, so total capital and both market values are worked
// out there, while float capital and days since listing are not.
bool isTotalFigureMarket(const std::string& m) { return isShareFigureMarket(m) || isHgtMarket(m); }

// Prefers the gateway's quote. The instrument record's own close is used when there is no gateway
// or no quote, or when the quoted close is INVALID_DOUBLE or zero.
double previousClose(const CInstrumentDetail& instrument) {
    boost::shared_ptr<IPrimitive> gateway = coreGateway();
    boost::shared_ptr<CPriceData> quote = gateway ? gateway->queryQuote(QUOTE_PLATFORM_ID, instrument.m_strExchangeID,
                                                                        instrument.m_strInstrumentID)
                                                  : boost::shared_ptr<CPriceData>();
    if (quote && quote->m_dPreClosePrice != INVALID_DOUBLE && !isZero(quote->m_dPreClosePrice))
        return quote->m_dPreClosePrice;
    return instrument.m_dPreClose;
}

// Whole days from the gateway's clock to the contract's expiry date (dashes and blanks removed).
double daysToExpiry(const CInstrumentDetail& instrument) {
    std::string date = instrument.m_strExpireDate;
    date.erase(std::remove_if(date.begin(), date.end(), [](char c) { return c == '-' || c == ' '; }), date.end());
    int day = 0;
    if (!utils::parseDecimalInt(date, day)) day = 0;
    boost::shared_ptr<IPrimitive> gateway = coreGateway();
    const int64_t now = gateway ? gateway->getCurrentTime() : 0;
    // The division comes before the cast, so a part day is dropped: 38 hours to go counts as 1
    // day.
    return static_cast<double>((utils::d8_datetimeToSecond(day, 0) - now) / utils::kSecondsPerDay);
}

}  // namespace

// The ids are queried before anything is cleared. After that the published copy starts empty and
// fills id by id, so a membership test made during the reload answers false for an id not yet read
// back.
void CppCategory::readConditionalCategoryIds() {
    const char* function = "zavodurez::CppCategory::readConditionalCategoryIds";
    const double start = utils::clockMSec();
    std::string text;
    std::vector<int> ids;
    // A reload that cannot read the ids keeps the conditional categories it has.
    if (!callLua(function, text, "queryConditionalCategoryIds", connectionText()) || !readIdsText(text, ids)) {
        utils::yvStdLogNew(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR,
                    "CServiceWebConfig reloadUserGroups fail: my_sql : ip=%s, port=%d, db=%s.",
                    m_mysqlConf.m_strHost.c_str(), m_mysqlConf.m_nPort, m_mysqlConf.m_strDbName.c_str());
    } else {
        {
            Lock lock(m_mutexConditional);
            m_mapConditionalCategory.clear();
            publishConditional();
        }
        // Ids missing from the new list must go from the topology and the category table too. If
        // 50001 and 50002 were stored and the query returns only 50002, nothing of 50001 stays.
        removeNestCategoryTopology(&CppCategory::isConditionCategoryId);
        removeCategories(&CppCategory::isConditionCategoryId);
        for (int id : ids) readConditionalCategory(id);
    }
    ZW_CATEGORY_LOG(utils::LOG_LEVEL_ERROR, function,
                    boost::format("read conditional category done use time=%1$.2f msec") % (utils::clockMSec() - start));
}

// Both script queries run under one hold of the Lua lock, and the category row is added only when
// both succeed. A failed query returns early and leaves the tables as they were for this id.
void CppCategory::readConditionalCategory(int id) {
    const char* function = "zavodurez::CppCategory::readConditionalCategory";
    std::string conf;
    {
        Lock lock(m_mutexLua);
        std::string name;
        int tradeType = 0;
        if (!callLua(function, conf, "queryConditionalCategory", std::to_string(id), connectionText())) return;
        if (!queryNameAndType(function, id, name, tradeType)) return;
        addCategory(id, name, "", CATEGORY_SYS_CONDITIONAL, tradeType);
    }
    // Must stay outside the block above: the callee takes m_mutexConditional, which ranks before
    // m_mutexLua, so calling it with the Lua lock held would break the lock order.
    updateConditionalCategory(id, conf);
}

void CppCategory::updateConditionalCategory(int id, std::string conf) {
    const char* function = "zavodurez::CppCategory::updateConditionalCategory";
    const std::string original = conf;
    try {
        utils::safeUtf82Gbk(conf);
        utils::safeUFormatToString(conf);
    } catch (...) {
        ZW_CATEGORY_LOG(utils::LOG_LEVEL_ERROR, function,
                        boost::format("CppCategory::updateConditionalCategory, convert error: %1%") % original);
        // The first conversion may already have changed the text when the second one throws, so
        // parsing restarts from the untouched input.
        conf = original;
    }
    try {
        bson::BSONObj doc = bson::fromjson(conf);
        // A document that is empty or has no description is ignored without a log, and an earlier
        // record under the id stays in force.
        if (doc.isEmpty() || !doc.hasField("description")) return;
        CConditionalCategoryPtr record = boost::make_shared<CConditionalCategory>();
        bson::BSONElement description = doc["description"];
        if (description.type() != bson::Object || !record->bsonValueFromObj(description.embeddedObject()))
            throw std::invalid_argument("description");
        Lock lock(m_mutexConditional);
        // A new record replaces the old one instead of being edited in place, because copies
        // published earlier still point to the old record and are read without a lock.
        m_mapConditionalCategory[id] = record;
        publishConditional();
        // Only a base that can itself nest gets an edge: base 60001 is entered as the single child
        // of this id, base 10005 is not entered. The topology lock is taken while the conditional
        // lock is held, as the lock order allows.
        if (isNestCategoryId(record->m_nBaseCategoryId))
            addNestCategoryTopology(id, std::vector<int>(1, record->m_nBaseCategoryId));
    } catch (...) {
        ZW_CATEGORY_LOG(utils::LOG_LEVEL_ERROR, function,
                        boost::format("failed to update user conditional category to risk control, parse error: %1%") %
                            conf);
    }
}

std::vector<int> CppCategory::getAllConditionalCategoryIds() const {
    Lock lock(m_mutexConditional);
    return keysInOrder(m_mapConditionalCategory);
}

// An instrument belongs when it is in the base category and its figure lies in the record's range;
// the issuer condition compares text instead. An unknown id or instrument gives false.
bool CppCategory::isStockInConditionalCategory(const std::string& market, const std::string& code,
                                               const std::string& name, int id) const {
    if (!isConditionCategoryId(id)) return false;
    // The published copy, not the table's lock: a script running under the Lua state asks this.
    const CConditionalCategoryPtr record =
        findCategoryInfo(*std::atomic_load(&m_conditionalView), id, CConditionalCategoryPtr());
    boost::shared_ptr<DataCenter> dc = coreDataCenter();
    CInstrumentDetailPtr instrument = dc ? dc->getInstrument(market, code) : CInstrumentDetailPtr();
    if (!record || !instrument) return false;

    // The base id picks the test: 2105 goes to the built-in one and 10005 to the Lua categories. A
    // base outside both ranges, such as 40001, leaves inBase false.
    const int base = record->m_nBaseCategoryId;
    LuaCategory* luaCategory = utils::CSingletonT<LuaCategory>::instance();
    bool inBase = false;
    if (base >= 1 && base <= 3000)
        inBase = isStockInCategory_base(market, code, name, base);
    else if (isLuaCategoryId(base))
        inBase = luaCategory->isStockInLuaCategory(market, code, name, base);
    if (!inBase) return false;

    const std::string& m = instrument->m_strExchangeID;
    // Stays 0 when the market does not fit a capital, value or day-count condition, and that 0 is
    // then tested against the range like any other figure.
    double figure = 0.0;
    switch (record->m_nConditionKind) {
        case CONDITION_FLOAT_CAPITAL:
            if (isShareFigureMarket(m)) figure = instrument->m_dFloatVolumn;
            break;
        case CONDITION_TOTAL_CAPITAL:
            if (isTotalFigureMarket(m)) figure = instrument->m_dTotalVolumn;
            break;
        // A float volume of 1,000,000 and a previous close of 12.5 give a figure of 12,500,000.
        case CONDITION_FLOAT_MARKET_VALUE:
            if (isTotalFigureMarket(m)) figure = instrument->m_dFloatVolumn * previousClose(*instrument);
            break;
        case CONDITION_TOTAL_MARKET_VALUE:
            if (isTotalFigureMarket(m)) figure = instrument->m_dTotalVolumn * previousClose(*instrument);
            break;
        case CONDITION_DAYS_SINCE_LISTING:
            if (isShareFigureMarket(m)) figure = instrument->m_nDayCountFromIPO;
            break;
        case CONDITION_DAYS_TO_EXPIRY:
            if (isFutureMarket(m)) figure = daysToExpiry(*instrument);
            break;
        // In this and the next two cases a missing figure ends the test with false, so no default
        // value reaches the range check.
        case CONDITION_BOND_REMAINING_YEARS:
            if (isFutureMarket(m) || !luaCategory->getRemainYear(market, code, figure)) return false;
            break;
        case CONDITION_MODIFIED_DURATION:
            if (isFutureMarket(m) || !luaCategory->getModifiedduration(market, code, figure)) return false;
            break;
        case CONDITION_PURCHASE_START_DATE:
            if (isFutureMarket(m) || isShoMarket(m) || !luaCategory->getPurchaseStartDate(market, code, figure))
                return false;
            break;
        // Matches on either the issuer's name or its id, and returns without using the range. The
        // empty checks keep a record with a blank issuer from matching an instrument whose issuer
        // data is blank.
        case CONDITION_ISSUER: {
            std::string issuerId, issuerName;
            if (isFutureMarket(m) || isShoMarket(m) || !luaCategory->getIssueData(market, code, issuerId, issuerName))
                return false;
            return (!issuerName.empty() && issuerName == record->m_strIssuer) ||
                   (!issuerId.empty() && issuerId == record->m_strIssuer);
        }
        default:
            break;
    }
    return record->m_valueRange && DataHelper::isValueInRange(figure, *record->m_valueRange);
}

// Works from one copy of the instruments and one of the ids. For a Lua base the script does the
// whole job; for other bases each instrument is put through the membership test here and the
// matching rows are sent.
void CppCategory::writeConditionalCategoryTable() {
    const char* function = "zavodurez::CppCategory::writeConditionalCategoryTable";
    const double start = utils::clockMSec();
    boost::shared_ptr<DataCenter> dc = coreDataCenter();
    const DataCenter::InstrumentMap instruments = dc ? dc->getInstruments() : DataCenter::InstrumentMap();
    for (int id : getAllConditionalCategoryIds()) {
        {
            // Held across the script call, which takes the Lua lock second, in the allowed order.
            // It is released before the instrument scan, which reads the published copy.
            Lock lock(m_mutexConditional);
            CConditionalCategoryPtr record = findCategoryInfo(m_mapConditionalCategory, id, CConditionalCategoryPtr());
            if (record && isLuaCategoryId(record->m_nBaseCategoryId)) {
                // The script derives these members from its own category.
                callLuaVoid(function, "updateConditionalCategoryTableFromLuaCategory", connectionText(),
                            std::to_string(record->m_nBaseCategoryId), std::to_string(id));
                continue;
            }
        }
        CInstrumentRowList rows(&sysGroupTypeCode);
        for (const DataCenter::InstrumentMap::value_type& entry : instruments) {
            const CInstrumentDetailPtr& i = entry.second;
            if (i && isStockInConditionalCategory(i->m_strExchangeID, i->m_strInstrumentID, i->m_strInstrumentName, id))
                rows.add(*i);
        }
        callLuaVoid(function, "updateConditionalCategoryTable", std::to_string(id), rows.text(), connectionText());
    }
    ZW_CATEGORY_LOG(utils::LOG_LEVEL_ERROR, function,
                    boost::format("update Conditional category done use time=%1$.2f msec") % (utils::clockMSec() - start));
}

// Call it with m_mutexConditional held after each change to the map, or the membership tests keep
// using the old copy. The map is copied but the records are shared by pointer, so a published
// record must not be modified. Readers that loaded the former copy keep it alive until they
// finish.
void CppCategory::publishConditional() {
    m_mutexConditional.assertHeld();
    std::atomic_store(&m_conditionalView, std::make_shared<const ConditionalMap>(m_mapConditionalCategory));
}

void CppCategory::writeCategoryConditionIndexTable() {
    callLuaVoid("zavodurez::CppCategory::writeCategoryConditionIndexTable", "updateConditionalCategoryIndexTable",
                connectionText());
}

}  // namespace zavodurez
