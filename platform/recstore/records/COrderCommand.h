#pragma once
// COrderCommand: an instruction (command) with its parameters, status, work flow, users and
// operation history. Lives in the global store; message and session texts change under
// IData::Lock. Key: m_nID in decimal.
// Settled names: the execution message shown in the panels is m_strMsg.
#include <string>

#include "recstore/Record.h"
#include "recstore/records/CCodeOrderParam.h"
#include "recstore/records/COrderCommandOpRecord.h"

namespace zavodurez {

typedef std::vector<COrderCommandOpRecordPtr> COrderCommandOpRecordVec;

#define ZW_COrderCommand_FIELDS(F)                \
    F(int, m_nID)                                 \
    F(int, m_nProductID)                          \
    F(int, m_nWorkFlowID)                         \
    F(int, m_eTradeType)                          \
    F(int, m_eZwHedgeType)                        \
    F(int, m_nValidTimeStart)                     \
    F(int, m_nValidTimeEnd)                       \
    F(int, m_startTime)                           \
    F(int, m_endTime)                             \
    F(int, m_eStatus)                             \
    F(double, m_dDeltNum)                         \
    F(double, m_dDeltAmount)                      \
    F(int, m_eStopLossType)                       \
    F(std::string, m_canceler)                    \
    F(std::string, m_strTradingDay)               \
    F(bool, m_bServerRun)                         \
    F(std::string, m_strSessionTag)               \
    F(StringVec, m_vUsers)                        \
    F(std::string, m_executer)                    \
    F(bson::BSONObj, m_hedgeParam)                \
    F(CCodeOrderParamVec, m_stockParams)          \
    F(int, m_nDealCount)                          \
    F(int, m_nPortfolioId)                        \
    F(std::string, m_strPortfolioDate)            \
    F(std::string, m_strPortfolioText)            \
    F(bool, m_bPortfolioFlag)                     \
    F(std::string, m_strMsg)                      \
    F(int, m_nLocalID)                            \
    F(int, m_nTerminalType)                       \
    F(int, m_nLimitPriceFlag)                     \
    F(int, m_nPriority)                           \
    F(int, m_nExtraVolume)                        \
    F(int, m_nTemplateNo)                         \
    F(std::string, m_strTemplateName)             \
    F(COrderCommandOpRecordVec, m_opHistory)

class COrderCommand : public IData {
    ZW_RECORD(COrderCommand, IData, 535, -1, ZW_COrderCommand_FIELDS)
public:
    std::string getKey() const override { return genKey(m_nID); }
    static std::string genKey(int id) { return std::to_string(id); }
};
typedef boost::shared_ptr<COrderCommand> COrderCommandPtr;

}  // namespace zavodurez
