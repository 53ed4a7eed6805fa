#include "Dealcore/base/data/helpers/deals/CDealStaticsHelper.h"

#include "recstore/RecordKey.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CDealStatics.h"

namespace zavodurez {

std::string CDealStaticsHelper::keyFromDetail(const CDealDetail& deal) {
    return deal.m_strInstrumentID + KEY_SPLITTER + std::to_string(deal.m_nDirection) + KEY_SPLITTER +
           std::to_string(deal.m_nOffsetFlag);
}

void CDealStaticsHelper::clear(CDealStatics& statics) {
    statics.m_dAveragePrice = 0;
    statics.m_nVolume = 0;
    statics.m_dTradeAmount = 0;
}

}  // namespace zavodurez
