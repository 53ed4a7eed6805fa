#pragma once
// Tables and document keys of a sub-account's persisted state.
#include <string>

#include "Dealcore/ZwConstants.h"
#include "toolbox/StringUtil.h"
#include "recstore/RecordCodes.h"

namespace zavodurez {
namespace subaccount {

const char* const TRADE_TABLE = TRADE_DATA_TABLE;
const char* const REPO_TABLE = REPURCHASE_DATA_TABLE;
// Any text in a persistence key pattern.
const char* const ANY_TEXT = ".*";

// The record types whose lists saveDetails writes, in this order.
const int DETAIL_TYPES[] = {ZW_CAccountDetail, ZW_COrderDetail,    ZW_CDealDetail,
                            ZW_CPositionDetail, ZW_CPositionStatics, ZW_CStockSettlementDetail,
                            ZW_CStkCompacts,    ZW_CStkSubjects,     ZW_CCombinePositionDetail};

inline std::string detailsKey(const std::string& accountKey) { return "details" + utils::KEY_SPLITTER + accountKey; }
inline std::string detailsKey(int type, const std::string& accountKey) {
    return "details" + utils::KEY_SPLITTER + std::to_string(type) + utils::KEY_SPLITTER + accountKey;
}
inline std::string repurchaseDealPrefix(const std::string& tradeDate, const std::string& tag) {
    return "dealRepurchase" + utils::KEY_SPLITTER + tradeDate + utils::KEY_SPLITTER + tag + utils::KEY_SPLITTER;
}
inline std::string financeKey(const std::string& accountKey, const std::string& tradeDate, const std::string& hhmm) {
    return "accountFinance" + utils::KEY_SPLITTER + accountKey + utils::KEY_SPLITTER + tradeDate + utils::KEY_SPLITTER + hhmm;
}

}  // namespace subaccount
}  // namespace zavodurez
