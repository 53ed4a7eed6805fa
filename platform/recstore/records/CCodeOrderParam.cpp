#include "recstore/records/CCodeOrderParam.h"

#include "recstore/RecordKey.h"

namespace zavodurez {

ZW_RECORD_IMPL(CCodeOrderParam, ZW_CCodeOrderParam_FIELDS)

std::string CCodeOrderParam::genKey(const CAccountInfoPtr& account, const std::string& exchangeId,
                                    const std::string& instrumentId, int operationType, int hedgeFlag) {
    return joinKey(account, exchangeId, instrumentId, operationType, hedgeFlag);
}

std::string CCodeOrderParam::getKey() const {
    return genKey(m_account, exchangeId(), instrumentId(), m_eOperationType, m_nHedgeFlag);
}

}  // namespace zavodurez
