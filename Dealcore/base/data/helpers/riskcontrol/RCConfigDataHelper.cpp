// Rule keys, scope object ids and the description texts of the risk-control rules.
#include "Dealcore/base/data/helpers/riskcontrol/RCConfigDataHelper.h"

#include <set>
#include <sstream>
#include <stdexcept>

#include <boost/algorithm/string/join.hpp>

#include "Dealcore/ZwConstants.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "recstore/TypeManager.h"
#include "toolbox/DecimalText.h"
#include "toolbox/LogCenter.h"
#include "toolbox/NumberFormat.h"
#include "toolbox/TextCodec.h"

namespace zavodurez {

namespace {

// Names under which TypeManager looks up item names at run time; they are plain strings, so the
// compiler does not notice a mismatch with the registered enumeration.
const char* const RC_CATEGORY_ENUM = "zavodurez::EZWRcCategoryID";
const char* const RC_FIELD_ENUM = "zavodurez::EZWRcFieldID";
// Trader type of every registry name the texts ask for.
const int RC_NAME_TRADER_TYPE = 1;
// Group ids whose terms are not bracketed.
const int UNGROUPED_ID_UNSET = 2147483647;
const int UNGROUPED_ID_NONE = -1;

// The whole text as a decimal integer ("-" and digits only); throws for anything else.
int strictInt(const std::string& text) {
    int value = 0;
    // decodeCRCTypeKey catches this exception and returns false; decodeCRCTypeKeyScopeType lets it
    // reach its caller.
    if (!utils::parseDecimalInt(text, value)) throw std::invalid_argument(text);
    return value;
}

// The comparison code is the index into the table, so 2 gives " >= ". The order of the texts must
// not change, and a code outside 0 to 4 gives an empty text.
const char* compareText(int compare) {
    static const char* const texts[] = {" > ", " < ", " >= ", " <= ", " != "};
    return compare >= 0 && compare <= 4 ? texts[compare] : "";
}

}  // namespace

// --- keys ---

bool RCConfigDataHelper::decodeCRCTypeKey(std::string key, int& scopeType, int& ruleKind, std::string& scopeObjectId,
                                          int& subType) {
    std::vector<std::string> parts;
    // Cuts the key at every splitter. The piece after the last splitter is added before the loop
    // ends, even when it is empty.
    for (size_t from = 0;;) {
        const size_t at = key.find(KEY_SPLITTER, from);
        parts.push_back(key.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + KEY_SPLITTER.size();
    }
    // Scope type, rule kind, object id and sub type are the minimum; more parts mean that the
    // object id itself contains splitters.
    if (parts.size() < 4) return false;
    try {
        // The outputs are written as they are parsed, so after a false return some of them may
        // already have changed. Use them only when the result is true.
        scopeType = strictInt(parts[0]);
        ruleKind = strictInt(parts[1]);
        subType = strictInt(parts.back());
        std::string objectId = parts[2];
        // Puts the object id back together from everything between rule kind and sub type:
        // 3____5____a____b____7 gives scope 3, kind 5, id a____b and sub type 7.
        for (size_t i = 3; i + 1 < parts.size(); ++i) objectId += KEY_SPLITTER + parts[i];
        scopeObjectId = objectId;
        return true;
    } catch (...) {
        YV_LOG_ERROR(boost::format("decodeCRCTypeKey error"));
        return false;
    }
}

// Reads just the digits before the first underscore, without checking the rest of the key. A text
// there that is not a number throws std::invalid_argument.
EZWRCScopeType RCConfigDataHelper::decodeCRCTypeKeyScopeType(std::string key) {
    return static_cast<EZWRCScopeType>(strictInt(key.substr(0, key.find('_'))));
}

// The scope type stands directly before the object id, with a splitter only before the rule kind:
// type 2, id 15 and kind 7 give 215____7. The key must be set, as it is read without a check.
std::string RCConfigDataHelper::scopeObjectId(int scopeType, const std::string& objectId, const CRCTypeKeyPtr& key) {
    return std::to_string(scopeType) + objectId + KEY_SPLITTER + std::to_string(key->m_nRuleKind);
}

// The configuration is not read: the global scope has no object of its own, so a fixed id of -1
// stands in its place.
std::string RCConfigDataHelper::getScopeObjectIdFromGlobalRC(const CGlobalRCConfigPtr&, const CRCTypeKeyPtr& key) {
    return scopeObjectId(RC_SCOPE_GLOBAL, "-1", key);
}

// The scope number in front keeps an account group apart from a product group with the same id.
// The configuration must be set.
std::string RCConfigDataHelper::getScopeObjectIdFromAccountGroupRC(const CAccountGroupRCConfigPtr& config,
                                                                   const CRCTypeKeyPtr& key) {
    return scopeObjectId(RC_SCOPE_ACCOUNT_GROUP, std::to_string(config->m_nGroupId), key);
}

std::string RCConfigDataHelper::getScopeObjectIdFromProductRC(const CProductRCConfigPtr& config,
                                                              const CRCTypeKeyPtr& key) {
    return scopeObjectId(RC_SCOPE_PRODUCT, std::to_string(config->m_nProductId), key);
}

// Without an account the id part is empty, and the text then holds just the scope and the rule
// kind.
std::string RCConfigDataHelper::getScopeObjectIdFromFtAccountRC(const CFtConfigAccountPtr& config,
                                                                const CRCTypeKeyPtr& key) {
    return scopeObjectId(RC_SCOPE_ACCOUNT, config->m_accountInfo ? config->m_accountInfo->getKey() : "", key);
}

// Uses the same scope and layout as the futures variant, so the same account and rule kind give
// the same id in both.
std::string RCConfigDataHelper::getScopeObjectIdFromStkAccountRC(const CStkConfigAccountPtr& config,
                                                                 const CRCTypeKeyPtr& key) {
    return scopeObjectId(RC_SCOPE_ACCOUNT, config->m_accountInfo ? config->m_accountInfo->getKey() : "", key);
}

std::string RCConfigDataHelper::getScopeObjectIdFromProductGroupRC(const CProductGroupRCConfigPtr& config,
                                                                   const CRCTypeKeyPtr& key) {
    return scopeObjectId(RC_SCOPE_PRODUCT_GROUP, std::to_string(config->m_nGroupId), key);
}

// --- texts ---

std::string RCConfigDataHelper::genConditionText(const EZWRCConditionType& kind, bool satisfied) {
    // The satisfied argument matters only for RC_CONDITION_MET; kinds other than the two handled
    // here give an empty text.
    if (kind == RC_CONDITION_NONE) return "无";
    if (kind == RC_CONDITION_MET) return satisfied ? "满足" : "不满足";
    return "";
}

// Writes the name between its bounds, as in "5 < name <= 10". Ratios are stored as fractions and
// shown as percentages, so 0.05 is multiplied by 100 and gets a percent sign.
std::string RCConfigDataHelper::valueRangeToString(const CValueRange& range, const std::string& name) {
    const int flags = utils::FORMAT_NUMBER_COMPACT | utils::FORMAT_NUMBER_PRECISE;
    auto value = [&](double v) {
        return range.m_nValueKind == VALUE_KIND_RATIO ? utils::formatDoubleNumber(v * 100.0, flags) + "%"
                                                      : utils::formatDoubleNumber(v, flags);
    };
    std::string text;
    // Each bound is left out when its comparison is VALUE_COMPARE_NONE; with neither bound the
    // text is the bare name.
    if (range.m_nCompare1 != VALUE_COMPARE_NONE) text += value(range.m_dValue1) + compareText(range.m_nCompare1);
    text += name;
    if (range.m_nCompare2 != VALUE_COMPARE_NONE) text += compareText(range.m_nCompare2) + value(range.m_dValue2);
    return text;
}

// The caller's table goes first; an id that is missing there, or has an empty entry, gets its name
// from the type registry.
std::string RCConfigDataHelper::getCategoryName(int id, const CategoryTable& categories) {
    CategoryTable::const_iterator it = categories.find(id);
    if (it != categories.end() && it->second) return it->second->m_strName;
    return TypeManager::instance()->getEnumItemName(RC_CATEGORY_ENUM, id, RC_NAME_TRADER_TYPE);
}

std::string RCConfigDataHelper::genCondition(const CTimeRangeLimit& time, const CTriggerCondition& trigger,
                                             const CRCTypeKeyPtr& key) {
    // "-" when the limit is off (absent) or when it is on without bounds (present).
    auto span = [](bool on, const std::string& from, const std::string& to, bool& present) {
        // A limit that is switched on counts as present even without bounds, which matters for the
        // flag written at the end.
        present = on;
        if (!on) return std::string("-");
        if (!from.empty() && !to.empty()) return from + " 至 " + to;
        if (!from.empty()) return from + " 以后";
        if (!to.empty()) return to + " 以前";
        return std::string("-");
    };
    bool datePresent = false, timePresent = false;
    const std::string dates = span(time.m_bDateLimitOn, time.m_strStartDate, time.m_strEndDate, datePresent);
    const std::string times = span(time.m_bTimeLimitOn, time.m_strStartTime, time.m_strEndTime, timePresent);
    std::string condition = "无限制";
    // A trigger that is on but has no items counts as no condition. The test also guarantees that
    // front() below has an element.
    const bool conditionPresent = trigger.m_bOn && !trigger.m_vecItems.empty();
    if (conditionPresent) {
        std::string label = trigger.m_vecItems.front() ? trigger.m_vecItems.front()->m_strLabel : std::string();
        utils::safeUtf82Gbk(label);
        // Only the first item's label names the condition. Without a range a default one is used,
        // so no pointer is dereferenced unchecked.
        condition = valueRangeToString(trigger.m_range ? *trigger.m_range : CValueRange(), label);
    }
    // Besides building the text, the method clears the flag in the caller's key object when date,
    // time and condition are all absent. In other cases the flag is left as it was, not set.
    if (!datePresent && !timePresent && !conditionPresent && key) key->m_nConditionFlag = 0;
    return "日期: " + dates + ", 时间: " + times + ", 条件: " + condition;
}

std::string RCConfigDataHelper::genBlackWhiteDesc(const CStkRestrictCategory& restrictCategory,
                                                  const CStkRestrictList& restrictList,
                                                  const CategoryTable& categories) {
    // Sets drop duplicates and sort the entries, so the text does not depend on the order of the
    // lists. Category names and single list items are mixed in the same set.
    std::set<std::string> black, white;
    for (int id : restrictCategory.m_vecBlackCategoryIds) black.insert(getCategoryName(id, categories));
    for (const std::string& item : restrictList.m_vecBlackList) black.insert(item);
    for (int id : restrictCategory.m_vecWhiteCategoryIds) white.insert(getCategoryName(id, categories));
    for (const std::string& item : restrictList.m_vecWhiteList) white.insert(item);
    std::string text;
    // An empty list leaves out its whole section, so without any entries the result is an empty
    // text.
    if (!black.empty()) text += "黑名单: [" + boost::algorithm::join(black, ",") + "] ";
    if (!white.empty()) text += "白名单: [" + boost::algorithm::join(white, ",") + "] ";
    return text;
}

std::string RCConfigDataHelper::genPriceLimitDesc(const COrderPriceLimitRule& rule) {
    std::ostringstream os;
    os << "分类: " << rule.m_strCategoryName;
    if (rule.m_bMarketPriceForbidden) os << " 禁止市价 ";
    if (rule.m_bLimitUpForbidden) os << " 禁止涨停价 ";
    if (rule.m_bLimitDownForbidden) os << " 禁止跌停价 ";
    // The ratio is a fraction: 0.02 prints as 2%. Each restriction appears only when its own
    // switch is on.
    if (rule.m_bCurrentDeviationForbidden) os << " 禁止当前价偏离" << rule.m_dCurrentDeviationRatio * 100 << "% ";
    if (rule.m_bPreCloseDeviationForbidden) os << " 禁止昨收盘偏离" << rule.m_dPreCloseDeviationRatio * 100 << "% ";
    if (rule.m_bVolumeCapOn) os << " 单笔最大委托数量" << rule.m_nVolumeCap;
    return os.str();
}

std::string RCConfigDataHelper::genOrderLimitRCDesc(const std::vector<COperationTypedStockRCPtr>& rules,
                                                    const CategoryTable& categories) {
    struct Bit {
        int mask;
        const char* name;
    };
    // The meaning of a bit depends on the market kind: 0x1 is 买入 for kind 0 but 开仓 for kind 1. The
    // order within a list is the order in the text. The table is built on the first call and
    // shared afterwards.
    static const std::map<int, std::vector<Bit> > operationNames = {
        {0, {{0x1, "买入 "}, {0x8, "卖出 "}, {0x2, "融资买入 "}, {0x4, "融券卖出 "}}},
        {1, {{0x1, "开仓 "}, {0x8, "平仓 "}}},
        {3,
         {{0x10, "买开 "}, {0x20, "卖开 "}, {0x40, "买平 "}, {0x80, "卖平 "}, {0x100, "备兑开 "}, {0x200, "备兑平 "},
          {0x400, "行权 "}, {0x800, "锁定 "}}},
        {4, {{0x1, "定价买入 "}, {0x2, "定价卖出 "}, {0x4, "限价买入 "}, {0x8, "限价卖出 "}}},
        {7, {{0x1, "买入 "}, {0x8, "卖出 "}}},
    };
    static const std::map<int, const char*> marketLabels = {
        {0, "证券: "}, {1, "期货: "}, {3, "个股期权: "}, {4, "新三板: "}, {7, "沪港通: "}};
    std::string text;
    for (const COperationTypedStockRCPtr& rule : rules) {
        if (!rule) continue;
        std::vector<std::string> names;
        for (size_t i = 0; i < rule->m_vecCategoryIds.size(); ++i) {
            // The negations run parallel to the category ids by index; where that list is shorter,
            // the category counts as not negated.
            const bool negated = i < rule->m_vecNegations.size() && rule->m_vecNegations[i] != 0;
            names.push_back((negated ? "非" : "") + getCategoryName(rule->m_vecCategoryIds[i], categories));
        }
        std::map<int, const char*>::const_iterator label = marketLabels.find(rule->m_nMarketKind);
        text += "[ ";
        text += label == marketLabels.end() ? "未知类型: " : label->second;
        text += boost::algorithm::join(names, "且");
        // The bits list what is permitted, so 0 means that no trading is allowed. For market kind
        // 0, operations 0x9 print 允许 followed by 买入 and 卖出.
        text += rule->m_nOperations != 0 ? "允许" : "不允许交易";
        std::map<int, std::vector<Bit> >::const_iterator bits = operationNames.find(rule->m_nMarketKind);
        // A market kind without a table still prints 允许, but no operation names follow.
        if (bits != operationNames.end())
            for (const Bit& bit : bits->second)
                if (rule->m_nOperations & bit.mask) text += bit.name;
        text += " ] ";
    }
    return text;
}

// Describes a weighted sum of categories, optionally divided by a denominator. Numerators are
// collected per group first, and the map puts the groups in ascending order of their id, not in
// the order of the rule.
std::string RCConfigDataHelper::genAssetsRCDesc(const CAssetsRC& rule, const CategoryTable& categories) {
    static const char* const scopes[] = {"全部", "单只", "单品种", "单一发行方"};
    std::map<int, std::vector<std::string> > groups;
    for (const CAssetsWeightInfoPtr& item : rule.m_vecNumerators) {
        if (!item) continue;
        std::string hedge;
        CategoryTable::const_iterator category = categories.find(item->m_nCategoryId);
        // Hedge texts need a category from the caller's table with trade type 1; a category known
        // only to the registry gets none. The flags are compared as characters, so the number 1
        // does not match '1'.
        if (category != categories.end() && category->second && category->second->m_eTradeType == 1) {
            for (int flag : item->m_vecHedgeFlags) {
                if (flag == '1') hedge += "投机";
                if (flag == '2') hedge += "套利";
                if (flag == '3') hedge += "套保";
            }
        }
        const int scope = item->m_nInstrumentScope;
        // Each term reads as category, scope, hedge texts, field name and weight. A scope outside
        // 0 to 3 is shown as 全部.
        groups[item->m_nGroupId].push_back(
            getCategoryName(item->m_nCategoryId, categories) + "的" + (scope >= 0 && scope <= 3 ? scopes[scope] : "全部") +
            hedge + TypeManager::instance()->getEnumItemName(RC_FIELD_ENUM, item->m_nFieldId, RC_NAME_TRADER_TYPE) +
            " * " + "(" + utils::formatDoubleNumber(item->m_dWeight, utils::FORMAT_NUMBER_COMPACT) + ")");
    }
    std::vector<std::string> groupTexts;
    for (const std::map<int, std::vector<std::string> >::value_type& group : groups) {
        const std::string joined = boost::algorithm::join(group.second, " + ");
        // With A and B in group -1 and C in group 4 the text becomes "[ A + B + | C | ]".
        const bool bare = group.first == UNGROUPED_ID_UNSET || group.first == UNGROUPED_ID_NONE;
        groupTexts.push_back(bare ? joined : "| " + joined + " |");
    }
    std::string text = "[ " + boost::algorithm::join(groupTexts, " + ") + " ]";
    std::string denominator;
    // Only flagged items enter the denominator, by their label alone and without a weight. If none
    // is flagged, the division sign is left out too.
    for (const CAssetsWeightInfoPtr& item : rule.m_vecDenominators)
        if (item && item->m_bFlag) denominator += "[ " + item->m_strLabel + " ] ";
    if (!denominator.empty()) text += " / " + denominator;
    return text;
}

}  // namespace zavodurez
