// The category engine's futures-product categories and the trading service's variant.
#include <boost/make_shared.hpp>

#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/plugin/CategoryTables.h"
#include "Dealcore/base/plugin/CppCategory.h"
#include "Dealcore/base/plugin/CppCategoryLua.h"
#include "Dealcore/base/plugin/TypedStock.h"
#include "recstore/records/CExchangeDetail.h"
#include "toolbox/DecimalText.h"
#include "toolbox/TextCodec.h"

namespace zavodurez {

namespace {

// Ids read back per exchange: base+1 .. base+49.
const int FT_PRODUCT_BLOCK = 49;
const char* const TRADING_SERVICE_SCRIPT = "../config/config.lua";

CInstrumentDetailPtr knownInstrument(const std::string& market, const std::string& code) {
    boost::shared_ptr<DataCenter> dc = coreDataCenter();
    return dc ? dc->getInstrument(market, code) : CInstrumentDetailPtr();
}

}  // namespace

void CppCategory::initOldFtProductCategories() {
    const char* function = "zavodurez::CppCategory::initOldFtProductCategories";
    std::map<std::string, int> bases;
    {
        Lock lock(m_mutexCategory);
        bases = m_mapExchangeBaseId;
    }
    for (const std::map<std::string, int>::value_type& exchange : bases) {
        const int base = exchange.second;
        {
            Lock lock(m_mutexCategory);
            m_mapExchangeMaxId[exchange.first] = base;
        }
        std::string text;
        if (!callLua(function, text, "queryFtCategories", connectionText(), base, base + FT_PRODUCT_BLOCK)) continue;
        std::vector<CCategoryInfoPtr> records;
        try {
            bson::BSONObj doc = utils::utf8StringToBson(text);
            bson::BSONElement content = doc["content"];
            if (content.type() == bson::Array) {
                for (const bson::BSONElement& e : content.Array()) {
                    if (e.type() != bson::Object) continue;
                    CCategoryInfoPtr info = boost::make_shared<CCategoryInfo>();
                    info->bsonValueFromObj(e.embeddedObject());
                    records.push_back(info);
                }
            }
        } catch (...) {
            ZW_CATEGORY_LOG(utils::LOG_LEVEL_ERROR, function, boost::format("execute function run unknown error when luabind"));
            continue;
        }
        for (const CCategoryInfoPtr& info : records) {
            updateCategory(info);
            {
                Lock lock(m_mutexCategory);
                int& maxId = m_mapExchangeMaxId[exchange.first];
                if (info->m_nCategoryId > maxId) maxId = info->m_nCategoryId;
                m_mapProductCategoryId[info->m_strCode] = info->m_nCategoryId;
            }
            ZW_CATEGORY_LOG(utils::LOG_LEVEL_INFO, function,
                            boost::format("read: id:%1%, product:%2% %3%") % info->m_nCategoryId % info->m_strCode %
                                info->m_strName);
        }
    }
}

void CppCategory::adjustFtProductCategories() {
    boost::shared_ptr<DataCenter> dc = coreDataCenter();
    if (!dc) return;
    for (const DataCenter::ExchangeMap::value_type& entry : dc->getMapExchange()) {
        if (!entry.second) continue;
        const std::string exchange = entry.second->m_strExchangeID;
        updateInstrumentList(exchange, valuesInOrder(dc->getExchangeInstruments(exchange)));
    }
}

void CppCategory::updateInstrumentList(std::string exchange, std::vector<CInstrumentDetailPtr> instruments) {
    const char* function = "zavodurez::CppCategory::updateInstrumentList";
    Lock lock(m_mutexCategory);
    std::map<std::string, int>::const_iterator base = m_mapExchangeBaseId.find(exchange);
    if (base == m_mapExchangeBaseId.end()) return;
    for (const CInstrumentDetailPtr& instrument : instruments) {
        if (!instrument) continue;
        std::map<std::string, int>::const_iterator known = m_mapProductCategoryId.find(instrument->m_strProductID);
        if (known != m_mapProductCategoryId.end()) {
            ZW_CATEGORY_LOG(utils::LOG_LEVEL_INFO, function,
                            boost::format("Ftproduct category old future product %1% %2%, categoryId %3% ") % exchange %
                                instrument->m_strInstrumentID % known->second);
            continue;
        }
        std::map<std::string, int>::iterator maxId = m_mapExchangeMaxId.find(exchange);
        const int id = (maxId == m_mapExchangeMaxId.end() ? base->second : maxId->second) + 1;
        const std::string& name =
            instrument->m_strProductName.empty() ? instrument->m_strProductID : instrument->m_strProductName;
        addCategory(id, name, instrument->m_strProductID, CATEGORY_SYS_ENGINE, CATEGORY_TRADE_FUTURE);
        m_mapProductCategoryId[instrument->m_strProductID] = id;
        m_mapExchangeMaxId[exchange] = id;
        ZW_CATEGORY_LOG(utils::LOG_LEVEL_INFO, function,
                        boost::format("Ftproduct category new future product %1% %2%, categoryId %3% ") % exchange %
                            instrument->m_strInstrumentID % id);
    }
}

bool CppCategory::isStockInCategory_ftProduct(const std::string& market, const std::string& code,
                                              const std::string& /*name*/, int categoryId) const {
    CInstrumentDetailPtr instrument = knownInstrument(market, code);
    if (!instrument) return false;
    Lock lock(m_mutexCategory);
    CCategoryInfoPtr category = findCategoryInfo(m_mapCategory, categoryId, CCategoryInfoPtr());
    // A category without a product code (a built-in type numbered in this range) holds no product.
    return category && !category->m_strCode.empty() && category->m_strCode == instrument->m_strProductID;
}

void CppCategory::initLuaStateForTS() {
    const char* function = "zavodurez::CppCategory::initLuaStateForTS";
    makeLuaState(function, TRADING_SERVICE_SCRIPT, false);
    std::string text;
    if (!callLua(function, text, "getFtProduct")) return;
    try {
        bson::BSONObj doc = bson::fromjson(text);
        for (bson::BSONObjIterator it(doc); it.more();) {
            bson::BSONElement e = it.next();
            const std::string field = e.fieldName();
            int id = 0;
            if (!utils::parseDecimalInt(field, id)) throw std::invalid_argument(field);
            Lock lock(m_mutexCategory);
            m_mapFtProductConfig.emplace(id, e.type() == bson::String ? e.String() : std::string());
        }
    } catch (...) {
        ZW_CATEGORY_LOG(utils::LOG_LEVEL_ERROR, function, boost::format("execute function run unknown error when luabind"));
    }
}

bool CppCategory::isStockInCategory_ftProductFromConfig(const std::string& market, const std::string& code,
                                                        const std::string& /*name*/, int categoryId) const {
    CInstrumentDetailPtr instrument = knownInstrument(market, code);
    if (!instrument) return false;
    std::string product;
    {
        Lock lock(m_mutexCategory);
        assignIfFound(m_mapFtProductConfig, categoryId, product);
    }
    // An id the script does not configure holds no product.
    return !product.empty() && product == instrument->m_strProductID;
}

bool CppCategory::isStockInCategoryForTS(const std::string& market, const std::string& code, const std::string& name,
                                         int categoryId) {
    if (isFtProductCategoryId(categoryId)) return isStockInCategory_ftProductFromConfig(market, code, name, categoryId);
    return isTypedStock(categoryId, market, code, name);
}

}  // namespace zavodurez
