// The rule key generators of each risk-control scope and of the account compliance rules.
#include <sstream>

#include <boost/algorithm/string/join.hpp>
#include <boost/make_shared.hpp>

#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/helpers/riskcontrol/RCConfigDataHelper.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordEnums.h"
#include "recstore/TypeManager.h"
#include "recstore/records/CAssetsThresholdItem.h"
#include "recstore/records/COperationRuleSet.h"
#include "recstore/records/CStopLossRangeItem.h"

namespace zavodurez {

namespace {

// Sub-type for rules that occur at most once per scope. The repeated kinds use an id from the
// configuration, a vector index or a fixed exchange number instead.
const int SUB_TYPE_SINGLE = -1;

// An empty record stands in for a null sub-record.
template <class T>
const T& orEmpty(const boost::shared_ptr<T>& p) {
    // One shared instance per record type, created on first use and never destroyed before program
    // end, so the returned reference stays valid after the call. T must be default constructible.
    // When p is set, the reference is only good as long as the record itself is held.
    static const T empty;
    return p ? *p : empty;
}

// Uses the default stream format, which drops trailing zeros: 0.5 reads "0.5" and 3.0 reads "3",
// where std::to_string would give "0.500000".
template <class T>
std::string numberText(const T& value) {
    std::ostringstream os;
    os << value;
    return os.str();
}

}  // namespace

// Carries just the scope and the kind, so a rule kind with an empty rule list still shows up in
// the result. Sub-type, rule name and condition flag keep whatever the CRCTypeKey constructor
// gives them; callers must not rely on them here.
CRCTypeKeyPtr RCConfigDataHelper::placeholderKey(const Scope& scope, int ruleKind) {
    CRCTypeKeyPtr key = boost::make_shared<CRCTypeKey>();
    key->m_eScopeType = scope.type;
    key->m_nRuleKind = ruleKind;
    key->m_strScopeObjectId = scope.objectId;
    key->m_strScopeName = "";
    return key;
}

// Starts from a placeholder and fills in the rest. The condition flag starts at 0, meaning no
// condition text; generators whose rules have a time range and trigger set it to 1 themselves.
CRCTypeKeyPtr RCConfigDataHelper::newKey(const Scope& scope, int ruleKind, int subType, const std::string& ruleName) {
    CRCTypeKeyPtr key = placeholderKey(scope, ruleKind);
    key->m_strScopeName = scope.name;
    key->m_nSubType = subType;
    key->m_strRuleName = ruleName;
    key->m_nConditionFlag = 0;
    return key;
}

// Groups by the text that group returns, then by the key's own text. Both are read from the
// finished key, so call this only after all fields are filled in. If two keys agree in both texts,
// the later one in the list replaces the earlier. An empty list gives an empty map.
RCConfigDataHelper::RuleKeyMap RCConfigDataHelper::toRuleKeyMap(
    const KeyList& keys, const std::function<std::string(const CRCTypeKeyPtr&)>& group) {
    RuleKeyMap map;
    for (const CRCTypeKeyPtr& key : keys)
        if (key) map[group(key)][key->getKey()] = key;
    return map;
}

// --- private generators ---

void RCConfigDataHelper::genRCTypeFromBlackWhiteRC(const CStkRestrictCategory& restrictCategory,
                                                   const CStkRestrictList& restrictList, KeyList& keys,
                                                   const Scope& scope, const CategoryTable& categories) {
    // Added unconditionally: even two empty restriction records produce a full key, so this kind
    // needs no placeholder.
    CRCTypeKeyPtr key = newKey(scope, RC_RULE_BLACK_WHITE_LIST, SUB_TYPE_SINGLE, "黑白名单");
    key->m_strDescription = genBlackWhiteDesc(restrictCategory, restrictList, categories);
    keys.push_back(key);
}

void RCConfigDataHelper::genRCTypeFromOrderLimitRC(const std::vector<COrderPriceLimitRulePtr>& rules, KeyList& keys,
                                                   const Scope& scope, const CategoryTable&) {
    // The placeholder depends on the vector being empty, not on how many keys come out. A vector
    // that holds only null entries yields neither a placeholder nor a rule key.
    if (rules.empty()) keys.push_back(placeholderKey(scope, RC_RULE_ORDER_PRICE_LIMIT));
    for (const COrderPriceLimitRulePtr& rule : rules) {
        if (!rule) continue;
        // The category id serves as sub-type, which ties the key to the category and not to the
        // rule's position in the vector.
        CRCTypeKeyPtr key = newKey(scope, RC_RULE_ORDER_PRICE_LIMIT, rule->m_nCategoryId, rule->m_strCategoryName);
        key->m_nConditionFlag = 1;
        // genCondition is handed the key as well as the two records, so scope, kind, sub-type and
        // flag are set before this call. Keep that order.
        key->m_strCondition = genCondition(orEmpty(rule->m_timeRange), orEmpty(rule->m_triggerCondition), key);
        key->m_strDescription = genPriceLimitDesc(*rule);
        keys.push_back(key);
    }
}

void RCConfigDataHelper::genRCTypeFromAssetsRC(const std::vector<CAssetsRCPtr>& rules, KeyList& keys,
                                               const Scope& scope, const CategoryTable& categories) {
    if (rules.empty()) keys.push_back(placeholderKey(scope, RC_RULE_ASSETS));
    for (const CAssetsRCPtr& rule : rules) {
        if (!rule) continue;
        // The rule's own id is the sub-type, so reordering the asset rules in the configuration
        // does not change their keys.
        CRCTypeKeyPtr key = newKey(scope, RC_RULE_ASSETS, rule->m_nId, rule->m_strName);
        key->m_nConditionFlag = 1;
        key->m_strCondition = genCondition(orEmpty(rule->m_timeRange), orEmpty(rule->m_triggerCondition), key);
        key->m_strDescription = genAssetsRCDesc(*rule, categories);
        // Adds one range text per threshold in configuration order. Null thresholds are skipped,
        // so a position in m_vecRangeTexts can be lower than the position of its threshold in
        // m_vecThresholds.
        for (const CAssetsThresholdItemPtr& item : rule->m_vecThresholds) {
            if (!item) continue;
            std::string field;
            // With the field condition switched off, field stays empty and the text below shows
            // the weight range alone, even if a field range is stored.
            if (item->m_bFieldConditionOn) {
                const CValueRange& range = orEmpty(item->m_fieldRange);
                std::string name;
                // A comparison code of -1 counts as not set. The field name is looked up once at
                // least one side has a comparison; otherwise the range is formatted with an empty
                // name. A field id of 0 or less has no enum entry to look up and reads as "单位净值".
                if (range.m_nCompare1 != -1 || range.m_nCompare2 != -1)
                    name = item->m_nFieldId > 0 ? TypeManager::instance()->getEnumItemName("zavodurez::EZWRcFieldID",
                                                                                          item->m_nFieldId, 1)
                                                : "单位净值";
                field = valueRangeToString(range, name);
            }
            // The name passed here is the literal "%1%", a placeholder in boost::format style, not
            // a field name.
            const std::string weight = valueRangeToString(orEmpty(item->m_weightRange), "%1%");
            // A weight text W with a field text F gives "W ( F )"; with an empty field text it
            // gives just W, without brackets.
            key->m_vecRangeTexts.push_back(field.empty() ? weight : weight + " ( " + field + " )");
        }
        keys.push_back(key);
    }
}

void RCConfigDataHelper::genRCTypeFromOperationRuleSets(const std::vector<COperationRuleSetPtr>& sets, KeyList& keys,
                                                        const Scope& scope, const CategoryTable& categories) {
    if (sets.empty()) keys.push_back(placeholderKey(scope, RC_RULE_OPERATION_SET));
    for (size_t i = 0; i < sets.size(); ++i) {
        if (!sets[i]) continue;
        // The sub-type is the position in the vector, counted with null entries included: sets {A,
        // null, C} give sub-types 0 and 2. Inserting or reordering sets therefore changes the keys
        // of those that move.
        CRCTypeKeyPtr key = newKey(scope, RC_RULE_OPERATION_SET, static_cast<int>(i), sets[i]->m_strName);
        key->m_nConditionFlag = 1;
        key->m_strCondition = genCondition(orEmpty(sets[i]->m_timeRange), orEmpty(sets[i]->m_triggerCondition), key);
        key->m_strDescription = genOrderLimitRCDesc(sets[i]->m_vecOperationRules, categories);
        keys.push_back(key);
    }
}

// Completes a key whose sub-type and rule name appendStopLoss has already set, and leaves those
// two alone. Every stop-loss variant gets the same rule kind here, so the sub-type is what tells
// them apart.
void RCConfigDataHelper::genRCTypeFromStopLossRatas(const CStopLossRC& rc, CRCTypeKeyPtr& key, const Scope& scope,
                                                    const CategoryTable& categories) {
    key->m_eScopeType = scope.type;
    key->m_nRuleKind = RC_RULE_NET_VALUE_STOP_LOSS;
    key->m_strScopeObjectId = scope.objectId;
    key->m_strScopeName = scope.name;
    key->m_nConditionFlag = 1;
    key->m_strCondition = genCondition(orEmpty(rc.m_timeRange), orEmpty(rc.m_triggerCondition), key);
    key->m_strDescription = "";
    for (const CStopLossRangeItemPtr& item : rc.m_vecRangeItems) {
        if (!item) continue;
        std::string text = valueRangeToString(orEmpty(item->m_range), "值");
        // Category names are appended with a space after each: names A and B give ", 分类: A B ". If
        // the switch is on and the id list is empty, the label appears alone.
        if (item->m_bShowCategories) {
            text += ", 分类: ";
            for (int id : item->m_vecCategoryIds) text += getCategoryName(id, categories) + " ";
        }
        key->m_vecRangeTexts.push_back(text);
    }
}

// Common path of the four stop-loss variants. Sub-type and name go in first, then
// genRCTypeFromStopLossRatas fills in scope, condition and range texts.
void RCConfigDataHelper::appendStopLoss(const CStopLossRC& rc, int subType, const char* ruleName, KeyList& keys,
                                        const Scope& scope, const CategoryTable& categories) {
    CRCTypeKeyPtr key = boost::make_shared<CRCTypeKey>();
    key->m_nSubType = subType;
    key->m_strRuleName = ruleName;
    genRCTypeFromStopLossRatas(rc, key, scope, categories);
    // A key without range texts is still added while its condition flag is non-zero, and
    // genRCTypeFromStopLossRatas sets that flag to 1. An absent stop-loss record, read as an empty
    // one, can thus still produce a key.
    if (key->m_nConditionFlag != 0 || !key->m_vecRangeTexts.empty()) keys.push_back(key);
}

// The four wrappers differ only in sub-type, 1 to 4, and rule name. The numbers must stay
// distinct: scope and rule kind are identical, so equal sub-types would leave nothing but the name
// to separate two variants.
void RCConfigDataHelper::genRCTypeFromStoplossRC(const CStopLossRC& rc, KeyList& keys, const Scope& scope,
                                                 const CategoryTable& categories) {
    appendStopLoss(rc, 1, "单位净值止损", keys, scope, categories);
}
void RCConfigDataHelper::genRCTypeFromLossStoplossRC(const CStopLossRC& rc, KeyList& keys, const Scope& scope,
                                                     const CategoryTable& categories) {
    appendStopLoss(rc, 2, "单位净值跌幅止损", keys, scope, categories);
}
void RCConfigDataHelper::genRCTypeFromRetraceStoplossRC(const CStopLossRC& rc, KeyList& keys, const Scope& scope,
                                                        const CategoryTable& categories) {
    appendStopLoss(rc, 3, "日内最大回撤止损", keys, scope, categories);
}
void RCConfigDataHelper::genRCTypeFromHistoryRetraceStoplossRC(const CStopLossRC& rc, KeyList& keys,
                                                               const Scope& scope, const CategoryTable& categories) {
    appendStopLoss(rc, 4, "历史最高净值回撤止损", keys, scope, categories);
}

// --- public generators ---

RCConfigDataHelper::RuleKeyMap RCConfigDataHelper::genRCTypeFromGlobalRC(const CGlobalRCConfigPtr& config,
                                                                         const CategoryTable& categories) {
    // A null configuration gives an empty map, unlike a null sub-record inside a configuration,
    // which is read as empty and can still lead to keys.
    if (!config) return RuleKeyMap();
    // The global scope has no object of its own, so "-1" fills the object id.
    const Scope scope{RC_SCOPE_GLOBAL, "-1", "全局"};
    KeyList keys;
    genRCTypeFromBlackWhiteRC(orEmpty(config->m_restrictCategory), orEmpty(config->m_restrictList), keys, scope,
                              categories);
    genRCTypeFromOrderLimitRC(config->m_vecOrderPriceLimitRules, keys, scope, categories);
    genRCTypeFromAssetsRC(config->m_vecAssetsRC, keys, scope, categories);
    // The lambda captures config by reference. That works because toRuleKeyMap calls it before
    // returning and does not keep it.
    return toRuleKeyMap(keys, [&](const CRCTypeKeyPtr& key) { return getScopeObjectIdFromGlobalRC(config, key); });
}

RCConfigDataHelper::RuleKeyMap RCConfigDataHelper::genRCTypeFromProductRC(const CProductRCConfigPtr& config,
                                                                          const CategoryTable& categories,
                                                                          const std::string& productName) {
    if (!config) return RuleKeyMap();
    // The product's name comes from the caller and ends up only in the scope name of full keys;
    // placeholders leave it out.
    const Scope scope{RC_SCOPE_PRODUCT, std::to_string(config->m_nProductId), productName};
    KeyList keys;
    genRCTypeFromStoplossRC(orEmpty(config->m_netValueStopLoss), keys, scope, categories);
    genRCTypeFromLossStoplossRC(orEmpty(config->m_netValueDropStopLoss), keys, scope, categories);
    genRCTypeFromRetraceStoplossRC(orEmpty(config->m_intradayDrawdownStopLoss), keys, scope, categories);
    genRCTypeFromHistoryRetraceStoplossRC(orEmpty(config->m_historicDrawdownStopLoss), keys, scope, categories);
    genRCTypeFromOperationRuleSets(config->m_vecOperationRuleSets, keys, scope, categories);
    genRCTypeFromOrderLimitRC(config->m_vecOrderPriceLimitRules, keys, scope, categories);
    genRCTypeFromAssetsRC(config->m_vecAssetsRC, keys, scope, categories);
    return toRuleKeyMap(keys, [&](const CRCTypeKeyPtr& key) { return getScopeObjectIdFromProductRC(config, key); });
}

RCConfigDataHelper::RuleKeyMap RCConfigDataHelper::genRCTypeFromProductGroupRC(const CProductGroupRCConfigPtr& config,
                                                                               const CategoryTable& categories,
                                                                               const std::string& groupName) {
    if (!config) return RuleKeyMap();
    const Scope scope{RC_SCOPE_PRODUCT_GROUP, std::to_string(config->m_nGroupId), groupName};
    KeyList keys;
    // Product groups take the net value and net value drop variants, sub-types 1 and 2, and none
    // of the two drawdown variants that products have.
    genRCTypeFromStoplossRC(orEmpty(config->m_netValueStopLoss), keys, scope, categories);
    genRCTypeFromLossStoplossRC(orEmpty(config->m_netValueDropStopLoss), keys, scope, categories);
    genRCTypeFromAssetsRC(config->m_vecAssetsRC, keys, scope, categories);
    return toRuleKeyMap(keys,
                        [&](const CRCTypeKeyPtr& key) { return getScopeObjectIdFromProductGroupRC(config, key); });
}

RCConfigDataHelper::RuleKeyMap RCConfigDataHelper::genRCTypeFromAccountGroupRC(const CAccountGroupRCConfigPtr& config,
                                                                               const CategoryTable& categories,
                                                                               const std::string& groupName) {
    if (!config) return RuleKeyMap();
    const Scope scope{RC_SCOPE_ACCOUNT_GROUP, std::to_string(config->m_nGroupId), groupName};
    KeyList keys;
    // Asset rules are the sole source of keys for this scope. With no asset rules configured, the
    // result holds one placeholder.
    genRCTypeFromAssetsRC(config->m_vecAssetsRC, keys, scope, categories);
    return toRuleKeyMap(keys,
                        [&](const CRCTypeKeyPtr& key) { return getScopeObjectIdFromAccountGroupRC(config, key); });
}

RCConfigDataHelper::RuleKeyMap RCConfigDataHelper::genRCTypeFromStkAccountRC(const CStkConfigAccountPtr& config,
                                                                             const CategoryTable& categories) {
    if (!config) return RuleKeyMap();
    // Missing account info does not end the call here: the object id becomes an empty string and
    // the black and white list key is still built. genRCTypeFromFtAccountRC returns an empty map
    // in that case.
    const Scope scope{RC_SCOPE_ACCOUNT, config->m_accountInfo ? config->m_accountInfo->getKey() : "",
                      accountDisplayID(config->m_accountInfo)};
    KeyList keys;
    genRCTypeFromBlackWhiteRC(orEmpty(config->m_restrictCategory), orEmpty(config->m_restrictList), keys, scope,
                              categories);
    return toRuleKeyMap(keys, [&](const CRCTypeKeyPtr& key) { return getScopeObjectIdFromStkAccountRC(config, key); });
}

// --- account compliance ---

RCConfigDataHelper::RuleKeyMap RCConfigDataHelper::genRCTypeFromFtAccountRC(const CFtConfigAccountPtr& config,
                                                                            const CategoryTable& categories) {
    // Account info is required because the broker type read from it below decides which compliance
    // rules apply.
    if (!config || !config->m_accountInfo) return RuleKeyMap();
    const Scope scope{RC_SCOPE_ACCOUNT, config->m_accountInfo->getKey(), accountDisplayID(config->m_accountInfo)};
    KeyList keys;
    struct Candidate {
        int subType;
        const char* market;
        const char* name;
    };
    // Builds frequency keys for a fixed list of exchanges. A candidate without an active entry
    // gets no key and no placeholder, and a configured market that is not in the list is ignored.
    // The market codes must equal m_strMarket exactly.
    auto appendFrequencyKeys = [&](const std::vector<Candidate>& candidates) {
        std::map<std::string, std::string> byMarket;
        genStkfreqCompliancesDesc(orEmpty(config->m_freqCompliance), byMarket);
        if (byMarket.empty()) return;
        for (const Candidate& c : candidates) {
            CRCTypeKeyPtr key = newKey(scope, RC_RULE_ORDER_FREQUENCY, c.subType, c.name);
            // Uses find instead of operator[] so that looking up an exchange without a limit does
            // not insert an empty entry.
            std::map<std::string, std::string>::const_iterator it = byMarket.find(c.market);
            key->m_strDescription = it == byMarket.end() ? "" : it->second;
            if (!key->m_strDescription.empty()) keys.push_back(key);
        }
    };
    // Futures accounts and stock or credit accounts get separate sets of compliance keys. Any
    // other broker type skips both branches and receives asset rule keys only.
    const int brokerType = config->m_accountInfo->m_nBrokerType;
    if (brokerType == BROKER_TYPE_FUTURE) {
        CRCTypeKeyPtr speculation = newKey(scope, RC_RULE_FUTURE_SPECULATION, SUB_TYPE_SINGLE, "期货投机限制");
        speculation->m_strDescription = genFtSpeculationDesc(orEmpty(config->m_ftAccountCompliance));
        keys.push_back(speculation);
        if (config->m_vecProductCompliance.empty()) keys.push_back(placeholderKey(scope, RC_RULE_FUTURE_PRODUCT));
        for (size_t i = 0; i < config->m_vecProductCompliance.size(); ++i) {
            // A null entry is not skipped here but read as an empty record, so every index gets a
            // key and the sub-types run without gaps.
            const CFtProductCompliance& entry = orEmpty(config->m_vecProductCompliance[i]);
            CRCTypeKeyPtr key = newKey(scope, RC_RULE_FUTURE_PRODUCT, static_cast<int>(i), entry.m_strProduct);
            key->m_strDescription = genFtCompliancesDesc(entry);
            keys.push_back(key);
        }
        // Each exchange has a fixed sub-type that does not depend on which limits are active: with
        // only DCE configured, the single key has sub-type 2, not 0.
        appendFrequencyKeys({{0, "SHFE", "期货频率限制-上海期货交易所"},
                             {1, "CZCE", "期货频率限制-郑州商品交易所"},
                             {2, "DCE", "期货频率限制-大连商品交易所"},
                             {3, "CFFEX", "期货频率限制-中国金融期货交易所"}});
    } else if (brokerType == BROKER_TYPE_STOCK || brokerType == BROKER_TYPE_CREDIT) {
        // One record covers both exchanges, so the same text goes into two keys. An empty text
        // means that no limit is set, and then neither key is made.
        const std::string cancelRatio = genStkCompliancesDesc(orEmpty(config->m_stkProductCompliance));
        if (!cancelRatio.empty()) {
            CRCTypeKeyPtr sh = newKey(scope, RC_RULE_STOCK_CANCEL_RATIO, 0, "证券撤单率限制-上海证券交易所");
            CRCTypeKeyPtr sz = newKey(scope, RC_RULE_STOCK_CANCEL_RATIO, 1, "证券撤单率限制-深圳证券交易所");
            sh->m_strDescription = sz->m_strDescription = cancelRatio;
            keys.push_back(sh);
            keys.push_back(sz);
        }
        // Numbering starts at 0 again under the same rule kind as the futures exchanges. The two
        // lists cannot meet in one result because the branches exclude each other.
        appendFrequencyKeys({{0, "SH", "证券频率限制-上海证券交易所"}, {1, "SZ", "证券频率限制-深圳证券交易所"}});
        // The switch decides, not the number: a cap of 0 with the switch on still gives a key,
        // whose text shows 0. The net buy cap below works the same way.
        if (config->m_bDailyOrderCountCapOn) {
            CRCTypeKeyPtr key = newKey(scope, RC_RULE_STOCK_ORDER_COUNT, SUB_TYPE_SINGLE, "证券最大委托次数限制");
            key->m_strDescription = "日内最大委托次数 " + numberText(config->m_nDailyOrderCountCap) + ";";
            keys.push_back(key);
        }
        if (config->m_bDailyNetBuyCapOn) {
            CRCTypeKeyPtr key = newKey(scope, RC_RULE_STOCK_NET_BUY, SUB_TYPE_SINGLE, "证券最大净买入限制");
            key->m_strDescription = "日内最大净买入 " + numberText(config->m_dDailyNetBuyCap) + "元;";
            keys.push_back(key);
        }
    }
    // Runs for every broker type, so an account with no asset rules gets at least the asset
    // placeholder.
    genRCTypeFromAssetsRC(config->m_vecAssetsRC, keys, scope, categories);
    return toRuleKeyMap(keys, [&](const CRCTypeKeyPtr& key) { return getScopeObjectIdFromFtAccountRC(config, key); });
}

// Lists each entry's values, or its key when it has none. Entries with values {a, b} and with only
// the key K give "a, b, K".
std::string RCConfigDataHelper::genFtSpeculationDesc(const CFtAccountCompliance& compliance) {
    std::string text;
    for (const CFtAccountComplianceEntryPtr& entry : compliance.m_vecEntries) {
        if (!entry) continue;
        text += (entry->m_vecValues.empty() ? entry->m_strKey : boost::algorithm::join(entry->m_vecValues, ", ")) + ", ";
    }
    // Removes the ", " left after the last entry. The size check matters for a list without
    // entries, where size() - 2 would wrap around to a huge unsigned number.
    return text.size() >= 2 ? text.substr(0, text.size() - 2) : text;
}

std::string RCConfigDataHelper::genFtCompliancesDesc(const CFtProductCompliance& c) {
    // Formats one alarm and forbid pair, in lots. Opening limits of 100 and 200 give " 开仓: 100手报警
    // 200手禁止,". A limit of 0 or below counts as not set; if both are unset, the label and the
    // closing mark disappear too.
    auto part = [](const char* label, int alarm, int forbid, const char* end) {
        if (alarm <= 0 && forbid <= 0) return std::string();
        std::string text = label;
        if (alarm > 0) text += numberText(alarm) + "手报警 ";
        if (forbid > 0) text += numberText(forbid) + "手禁止";
        return text + end;
    };
    // Product and hedge text are always present, so the description is never empty, even without
    // any limit. The final ";" belongs to the position part and is missing when no position limit
    // is set.
    return c.m_strProduct + hedgeTypeToString(c.m_eHedgeFlags) +
           part(" 开仓: ", c.m_nOpenAlarmVolume, c.m_nOpenForbidVolume, ",") +
           part(" 撤单: ", c.m_nCancelAlarmVolume, c.m_nCancelForbidVolume, ",") +
           part(" 持仓: ", c.m_nPositionAlarmVolume, c.m_nPositionForbidVolume, ";");
}

// Returns an empty text when no threshold is set, which genRCTypeFromFtAccountRC uses as its test
// for leaving out the cancel ratio keys. Any single threshold, including the order count alone, is
// enough to create them.
std::string RCConfigDataHelper::genStkCompliancesDesc(const CStkProductCompliance& c) {
    // Ratios are printed as stored, without conversion to percent. An alarm of 0.3 and a forbid of
    // 0.5 on the cancel ratio give " 撤单率 >=0.3提示告警>=0.5禁止下单;".
    auto ratios = [](const char* label, double alarm, double forbid) {
        if (!isPositive(alarm) && !isPositive(forbid)) return std::string();
        std::string text = label;
        if (isPositive(alarm)) text += ">=" + numberText(alarm) + "提示告警";
        if (isPositive(forbid)) text += ">=" + numberText(forbid) + "禁止下单";
        return text + ";";
    };
    std::string text;
    if (c.m_nOrderCountThreshold > 0) text += "委托数 >= " + numberText(c.m_nOrderCountThreshold);
    text += ratios(" 撤单率 ", c.m_dCancelRatioAlarm, c.m_dCancelRatioForbid);
    text += ratios(" 废单率 ", c.m_dWasteRatioAlarm, c.m_dWasteRatioForbid);
    // The deal ratio warns when it is low, hence "<=" where the other ratios use ">=", and it has
    // no forbid level. The std::string wrapper is needed because two string literals cannot be
    // joined with +.
    if (isPositive(c.m_dDealRatioAlarm)) text += std::string(" 成交比 ") + "<=" + numberText(c.m_dDealRatioAlarm) + "提示告警;";
    return text;
}

// Writes one text per market into byMarket and does not clear it first, so pass an empty map.
// Items switched off are skipped, and if a market occurs twice the later active item wins. A limit
// of 300 orders in a window of 1000 without cancels gives "最大报单 300笔/1000毫秒;(不考虑撤单)".
void RCConfigDataHelper::genStkfreqCompliancesDesc(const CAccountFreqCompliance& compliance,
                                                   std::map<std::string, std::string>& byMarket) {
    for (const CAccountFreqItemPtr& item : compliance.m_vecFreqItems) {
        if (!item || !item->m_bOn) continue;
        byMarket[item->m_strMarket] = "最大报单 " + numberText(item->m_nMaxOrders) + "笔/" + numberText(item->m_nWindow) +
                                      "毫秒;" + (item->m_bCountCancels ? "(考虑撤单)" : "(不考虑撤单)");
    }
}

// The flags are bits tested independently, so several types can be named at once: speculation plus
// hedge gives " 投机+套保". With no bit set the result is a single space, which separates the product
// name from whatever follows.
std::string RCConfigDataHelper::hedgeTypeToString(const int& hedgeFlags) {
    std::vector<std::string> names;
    if (hedgeFlags & RC_HEDGE_SPECULATION) names.push_back("投机");
    if (hedgeFlags & RC_HEDGE_ARBITRAGE) names.push_back("套利");
    if (hedgeFlags & RC_HEDGE_HEDGE) names.push_back("套保");
    return " " + boost::algorithm::join(names, "+");
}

}  // namespace zavodurez
