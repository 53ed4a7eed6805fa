#pragma once
// CTaskDetail: the record of one task (identity, status, orders, parameters, operation
// history). Plain record; status text, messages and parameter texts change under IData::Lock.
// Key: the tag's m_strDate ____ m_nTaskId (the day tag and task id it is persisted under).
// Settled names: the task id is m_nTaskId, the order list m_orders, the tag m_zwTag.
#include <string>

#include "recstore/Record.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/CTaskOpRecord.h"
#include "recstore/records/CZwOrderTag.h"

namespace zavodurez {

typedef std::vector<CTaskOpRecordPtr> CTaskOpRecordVec;

#define ZW_CTaskDetail_FIELDS(F)              \
    F(int, m_nTaskId)                         \
    F(COrderInfoVec, m_orders)                \
    F(CZwOrderTagPtr, m_zwTag)                \
    F(int, m_eStatus)                         \
    F(std::string, m_strMsg)                  \
    F(int, m_nCreateTime)                     \
    F(int, m_nFinishTime)                     \
    F(int, m_nStopTime)                       \
    F(CTaskOpRecordVec, m_opRecords)          \
    F(int, m_nBusinessNum)                    \
    F(bson::BSONObj, m_bsonParams)            \
    F(std::string, m_strScript)               \
    F(bool, m_bRunOnServer)                   \
    F(int, m_nGroupID)                        \
    F(int, m_eRunType)                        \
    F(StringMap, m_paramInfo)                 \
    F(std::string, m_strRunningStatus)

class CTaskDetail : public IData {
    ZW_RECORD(CTaskDetail, IData, 541, -1, ZW_CTaskDetail_FIELDS)
public:
    std::string getKey() const override;
    static std::string genKey(const std::string& date, int taskId);
};
typedef boost::shared_ptr<CTaskDetail> CTaskDetailPtr;

}  // namespace zavodurez
