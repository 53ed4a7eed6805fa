#pragma once
// CCreateTaskReq: a request to create tasks for an instruction: its tag, where the tasks run, the
// stop-loss type, the machine tag and the order parameters. Plain record; callers sharing one
// hold IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"
#include "recstore/records/CZwOrderTag.h"
#include "recstore/records/CCodeOrderParam.h"

namespace zavodurez {

#define ZW_CCreateTaskReq_FIELDS(F)                   \
    F(CZwOrderTagPtr, m_orderTag)                     \
    F(bool, m_bIsRunOnServer)                         \
    F(int, m_eStopLossType)                           \
    F(std::string, m_strMachineTag)                   \
    F(std::vector<CCodeOrderParamPtr>, m_stockParams)

class CCreateTaskReq : public IData {
    ZW_RECORD(CCreateTaskReq, IData, 20015, -1, ZW_CCreateTaskReq_FIELDS)
};
typedef boost::shared_ptr<CCreateTaskReq> CCreateTaskReqPtr;

}  // namespace zavodurez
