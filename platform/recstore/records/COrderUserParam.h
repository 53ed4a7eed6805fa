#pragma once
// COrderUserParam: the terminal facts of the user's machine as a host collected them (user, MAC,
// order address, CPU ids, disk ids, GUID, BIOS id, disk information, local address; member 10 is
// not used). Plain record; callers sharing one hold IData::Lock.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_COrderUserParam_FIELDS(F)  \
    F(std::string, m_strUserName)     \
    F(std::string, m_strMac)          \
    F(std::string, m_strOrderAddr)    \
    F(std::string, m_strCpuId)        \
    F(std::string, m_strSimpleDiskId) \
    F(std::string, m_strGuid)         \
    F(std::string, m_strCpuIdEx)      \
    F(std::string, m_strBiosId)       \
    F(std::string, m_strDiskName)     \
    F(std::string, m_strReserved)     \
    F(std::string, m_strDiskInfo)     \
    F(std::string, m_strLocalIp)

class COrderUserParam : public IData {
    ZW_RECORD(COrderUserParam, IData, 20042, -1, ZW_COrderUserParam_FIELDS)
};
typedef boost::shared_ptr<COrderUserParam> COrderUserParamPtr;

}  // namespace zavodurez
