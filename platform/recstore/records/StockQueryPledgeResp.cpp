/*
 * Implements the pledge record and its key. getKey goes through the static genKey, so a caller
 * holding only account, market and code can build the same key without a record.
 */
#include "recstore/records/StockQueryPledgeResp.h"

#include "recstore/RecordKey.h"

namespace zavodurez {

ZW_RECORD_IMPL(StockQueryPledgeResp, ZW_StockQueryPledgeResp_FIELDS)

std::string StockQueryPledgeResp::genKey(const CAccountInfoPtr& account, const std::string& exchangeId,
                                         const std::string& stockCode) {
    return joinKey(account, exchangeId, stockCode);
}

std::string StockQueryPledgeResp::getKey() const { return genKey(m_accountInfo, exchangeID, stockCode); }

}  // namespace zavodurez
