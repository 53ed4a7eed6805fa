/*
 * Builds the log text of a task-creation request in a string stream. getLogString writes the
 * request's own fields and passes each order parameter to writeParam, which appends one
 * parenthesised group ending in "|". A list over the size limit is replaced by a short note, which
 * bounds the number of groups.
 */
#include "Dealcore/base/data/helpers/tasks/CCreateTaskHelper.h"

#include <sstream>

#include "Dealcore/base/data/helpers/LogTextFormat.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCodeOrderParam.h"
#include "recstore/records/CCreateTaskReq.h"

namespace zavodurez {

namespace {

void writeParam(std::ostream& os, const CCodeOrderParam& p) {
    // Exchange and instrument follow each other without a separator: "SH" and "600000" give
    // "stock=SH600000". Without an account the value stays empty.
    os << "(account=" << (p.m_account ? p.m_account->getKey() : std::string()) << "|stock=" << p.exchangeId()
       << p.instrumentId() << "|ftproduct=" << p.m_strProduct << "|op=" << p.m_eOperationType << "|num=" << p.m_nNum
       << "|ordertype=" << p.m_eOrderType << "|pricetype=" << p.m_ePriceType << "|price=" << p.m_dFixPrice
       << "|validtimestart=" << p.m_nValidTimeStart << "|validtimeend=" << p.m_nValidTimeEnd
       << "|deltnum=" << p.m_nDealNum << ")|";
}

}  // namespace

std::string CCreateTaskHelper::getLogString(const CCreateTaskReqPtr& r) {
    std::ostringstream os;
    os << "[ ";
    if (r) {
        if (r->m_orderTag) os << "orderTag = " << r->m_orderTag->toString() << ", ";
        os << "m_bIsRunOnServer=" << (r->m_bIsRunOnServer ? 1 : 0) << ", m_eStopLossType=" << r->m_eStopLossType
           << ", m_strMachineTag=" << r->m_strMachineTag << ", m_stockParams=";
        // The size counts null entries too; a list exactly at the limit is still written out.
        if (r->m_stockParams.size() > logtext::MAX_LOGGED_PARAMS) {
            os << "(larger than 10 ...), ";
        } else {
            for (size_t i = 0; i < r->m_stockParams.size(); ++i)
                if (r->m_stockParams[i]) writeParam(os, *r->m_stockParams[i]);
            os << ", ";
        }
    }
    os << "]";
    return os.str();
}

}  // namespace zavodurez
