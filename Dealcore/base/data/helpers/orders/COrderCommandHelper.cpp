#include "Dealcore/base/data/helpers/orders/COrderCommandHelper.h"

#include <sstream>

#include "Dealcore/base/data/helpers/orders/COrderParamHelper.h"
#include "Dealcore/base/data/helpers/LogTextFormat.h"
#include "recstore/records/COrderCommand.h"
#include "toolbox/StringUtil.h"

namespace zavodurez {

std::string COrderCommandHelper::getLogString(const COrderCommandPtr& c) {
    std::ostringstream os;
    os << "[ ";
    if (c) {
        os << "m_nID = " << c->m_nID << ", m_nProductID = " << c->m_nProductID
           << ", m_nWorkFlowID = " << c->m_nWorkFlowID << ", m_eTradeType = " << c->m_eTradeType
           << ", m_eZwHedgeType = " << c->m_eZwHedgeType << ", m_nValidTimeStart = " << c->m_nValidTimeStart
           << ", m_nValidTimeEnd = " << c->m_nValidTimeEnd << ", m_startTime = " << c->m_startTime
           << ", m_endTime = " << c->m_endTime << ", m_eStatus = " << c->m_eStatus
           << ", m_dDeltNum = " << c->m_dDeltNum << ", m_dDeltAmount = " << c->m_dDeltAmount
           << ", m_eStopLossType = " << c->m_eStopLossType << ", m_canceler = " << c->m_canceler
           << ", m_strTradingDay = " << c->m_strTradingDay << ", m_bServerRun = " << logtext::boolText(c->m_bServerRun)
           << ", m_strSessionTag = " << c->m_strSessionTag << ", m_vUsers = " << utils::joinString(c->m_vUsers, "|")
           << ", m_executer = " << c->m_executer
           << ", m_hedgeParam = " << (c->m_hedgeParam.isEmpty() ? std::string("{}") : c->m_hedgeParam.toString())
           << ", m_stockParams = " << COrderParamHelper::getLogString(c->m_stockParams) << ", ";
    }
    os << "]";
    return os.str();
}

}  // namespace zavodurez
