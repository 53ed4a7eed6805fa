/*
 * Builds the three-part exchange key; the header's one-text form calls it with two empty texts, so
 * "A" gives "A________".
 */
#include "recstore/records/CExchangeDetail.h"

#include "recstore/RecordKey.h"

namespace zavodurez {

ZW_RECORD_IMPL(CExchangeDetail, ZW_CExchangeDetail_FIELDS)

std::string CExchangeDetail::genKey(const std::string& exchangeId, const std::string& productId,
                                    const std::string& instrumentId) {
    return joinKey(exchangeId, productId, instrumentId);
}

}  // namespace zavodurez
