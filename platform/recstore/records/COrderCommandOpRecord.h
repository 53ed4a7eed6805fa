#pragma once
// COrderCommandOpRecord: one entry of an instruction's operation history: time, user, the
// terminal facts of the machine it came from, and the operation code (-1 order, 0 dispatch, 1
// reject, 2 execute, 5 cancel). Plain record; callers sharing one hold IData::Lock.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_COrderCommandOpRecord_FIELDS(F) \
    F(std::string, m_strTime)              \
    F(std::string, m_strUserName)          \
    F(std::string, m_strMac)               \
    F(std::string, m_strExternalIp)        \
    F(std::string, m_strCpuId)             \
    F(std::string, m_strDiskId)            \
    F(std::string, m_strGuid)              \
    F(std::string, m_strCpuIdEx)           \
    F(std::string, m_strBiosId)            \
    F(std::string, m_strExtra)             \
    F(std::string, m_strHostName)          \
    F(std::string, m_strDiskInfo)          \
    F(std::string, m_strInternalIp)        \
    F(int, m_nOperation)

class COrderCommandOpRecord : public IData {
    ZW_RECORD(COrderCommandOpRecord, IData, 20038, -1, ZW_COrderCommandOpRecord_FIELDS)
};
typedef boost::shared_ptr<COrderCommandOpRecord> COrderCommandOpRecordPtr;

}  // namespace zavodurez
