#pragma once
// Risk-control rule keys and their Chinese texts: turns the risk-control configuration records
// into one CRCTypeKey per rule (scope, kind, object id, sub-type, names, description,
// condition and range texts), grouped by scope object id, and parses key texts back. Static
// members only, no state: any thread, as long as the records passed in are not changed
// meanwhile. A null sub-record of a configuration reads as an empty one.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Dealcore/DealcoreExport.h"
#include "recstore/records/CAccountGroupRCConfig.h"
#include "recstore/records/CAssetsRC.h"
#include "recstore/records/CCategoryInfo.h"
#include "recstore/records/CFtAccountCompliance.h"
#include "recstore/records/CFtConfigAccount.h"
#include "recstore/records/CFtProductCompliance.h"
#include "recstore/records/CGlobalRCConfig.h"
#include "recstore/records/COperationTypedStockRC.h"
#include "recstore/records/COrderPriceLimitRule.h"
#include "recstore/records/CProductGroupRCConfig.h"
#include "recstore/records/CProductRCConfig.h"
#include "recstore/records/CRCTypeKey.h"
#include "recstore/records/CStkConfigAccount.h"
#include "recstore/records/CStkProductCompliance.h"
#include "recstore/records/CStkRestrictCategory.h"
#include "recstore/records/CStkRestrictList.h"
#include "recstore/records/CStopLossRC.h"
#include "recstore/records/CTimeRangeLimit.h"
#include "recstore/records/CTriggerCondition.h"
#include "recstore/records/CValueRange.h"
#include "recstore/records/CAccountFreqCompliance.h"
#include "recstore/RecordCodes.h"

namespace zavodurez {

class DEALCORE_EXPORT RCConfigDataHelper {
public:
    typedef std::map<int, CCategoryInfoPtr> CategoryTable;
    typedef std::vector<CRCTypeKeyPtr> KeyList;
    // Scope object id -> key text -> key.
    typedef std::map<std::string, std::map<std::string, CRCTypeKeyPtr> > RuleKeyMap;

    RCConfigDataHelper() = delete;

    // --- keys ---
    // Splits "scope____kind____object id____sub-type" (the object id may hold separators).
    // False for fewer than four parts (outputs untouched) or a part that is not an integer
    // (logged "decodeCRCTypeKey error"; outputs set before the bad part keep their values).
    static bool decodeCRCTypeKey(std::string key, int& scopeType, int& ruleKind, std::string& scopeObjectId,
                                 int& subType);
    // The leading integer before the first "_"; throws when it is not an integer.
    static EZWRCScopeType decodeCRCTypeKeyScopeType(std::string key);

    static std::string getScopeObjectIdFromGlobalRC(const CGlobalRCConfigPtr& config, const CRCTypeKeyPtr& key);
    static std::string getScopeObjectIdFromAccountGroupRC(const CAccountGroupRCConfigPtr& config,
                                                          const CRCTypeKeyPtr& key);
    static std::string getScopeObjectIdFromProductRC(const CProductRCConfigPtr& config, const CRCTypeKeyPtr& key);
    static std::string getScopeObjectIdFromFtAccountRC(const CFtConfigAccountPtr& config, const CRCTypeKeyPtr& key);
    static std::string getScopeObjectIdFromStkAccountRC(const CStkConfigAccountPtr& config, const CRCTypeKeyPtr& key);
    static std::string getScopeObjectIdFromProductGroupRC(const CProductGroupRCConfigPtr& config,
                                                          const CRCTypeKeyPtr& key);

    // --- texts ---
    static std::string genConditionText(const EZWRCConditionType& kind, bool satisfied);
    static std::string valueRangeToString(const CValueRange& range, const std::string& name);
    static std::string genAssetsRCDesc(const CAssetsRC& rule, const CategoryTable& categories);

    // --- generators ---
    static RuleKeyMap genRCTypeFromGlobalRC(const CGlobalRCConfigPtr& config, const CategoryTable& categories);
    static RuleKeyMap genRCTypeFromProductRC(const CProductRCConfigPtr& config, const CategoryTable& categories,
                                             const std::string& productName);
    static RuleKeyMap genRCTypeFromProductGroupRC(const CProductGroupRCConfigPtr& config,
                                                  const CategoryTable& categories, const std::string& groupName);
    static RuleKeyMap genRCTypeFromAccountGroupRC(const CAccountGroupRCConfigPtr& config,
                                                  const CategoryTable& categories, const std::string& groupName);
    static RuleKeyMap genRCTypeFromStkAccountRC(const CStkConfigAccountPtr& config, const CategoryTable& categories);
    static RuleKeyMap genRCTypeFromFtAccountRC(const CFtConfigAccountPtr& config, const CategoryTable& categories);

private:
    // The scope fields every key of one generator carries.
    struct Scope {
        int type;
        std::string objectId;
        std::string name;
    };

    static std::string getCategoryName(int id, const CategoryTable& categories);
    static std::string genCondition(const CTimeRangeLimit& time, const CTriggerCondition& trigger,
                                    const CRCTypeKeyPtr& key);
    static std::string genBlackWhiteDesc(const CStkRestrictCategory& restrictCategory,
                                         const CStkRestrictList& restrictList, const CategoryTable& categories);
    static std::string genPriceLimitDesc(const COrderPriceLimitRule& rule);
    static std::string genOrderLimitRCDesc(const std::vector<COperationTypedStockRCPtr>& rules,
                                           const CategoryTable& categories);

    static CRCTypeKeyPtr newKey(const Scope& scope, int ruleKind, int subType, const std::string& ruleName);
    static CRCTypeKeyPtr placeholderKey(const Scope& scope, int ruleKind);
    static void genRCTypeFromBlackWhiteRC(const CStkRestrictCategory& restrictCategory,
                                          const CStkRestrictList& restrictList, KeyList& keys, const Scope& scope,
                                          const CategoryTable& categories);
    static void genRCTypeFromOrderLimitRC(const std::vector<COrderPriceLimitRulePtr>& rules, KeyList& keys,
                                          const Scope& scope, const CategoryTable& categories);
    static void genRCTypeFromAssetsRC(const std::vector<CAssetsRCPtr>& rules, KeyList& keys, const Scope& scope,
                                      const CategoryTable& categories);
    static void genRCTypeFromOperationRuleSets(const std::vector<COperationRuleSetPtr>& sets, KeyList& keys,
                                               const Scope& scope, const CategoryTable& categories);
    static void genRCTypeFromStoplossRC(const CStopLossRC& rc, KeyList& keys, const Scope& scope,
                                        const CategoryTable& categories);
    static void genRCTypeFromLossStoplossRC(const CStopLossRC& rc, KeyList& keys, const Scope& scope,
                                            const CategoryTable& categories);
    static void genRCTypeFromRetraceStoplossRC(const CStopLossRC& rc, KeyList& keys, const Scope& scope,
                                               const CategoryTable& categories);
    static void genRCTypeFromHistoryRetraceStoplossRC(const CStopLossRC& rc, KeyList& keys, const Scope& scope,
                                                      const CategoryTable& categories);
    static void genRCTypeFromStopLossRatas(const CStopLossRC& rc, CRCTypeKeyPtr& key, const Scope& scope,
                                           const CategoryTable& categories);
    static void appendStopLoss(const CStopLossRC& rc, int subType, const char* ruleName, KeyList& keys,
                               const Scope& scope, const CategoryTable& categories);

    static std::string genFtSpeculationDesc(const CFtAccountCompliance& compliance);
    static std::string genFtCompliancesDesc(const CFtProductCompliance& compliance);
    static std::string genStkCompliancesDesc(const CStkProductCompliance& compliance);
    static void genStkfreqCompliancesDesc(const CAccountFreqCompliance& compliance,
                                          std::map<std::string, std::string>& byMarket);
    static std::string hedgeTypeToString(const int& hedgeFlags);

    // Scope type and object id joined, then the separator and the key's rule kind.
    static std::string scopeObjectId(int scopeType, const std::string& objectId, const CRCTypeKeyPtr& key);
    static RuleKeyMap toRuleKeyMap(const KeyList& keys, const std::function<std::string(const CRCTypeKeyPtr&)>& group);
};

}  // namespace zavodurez
