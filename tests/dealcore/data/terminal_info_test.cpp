#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Dealcore/base/data/helpers/DataHelper.h"
#include "recstore/records/COrderUserParam.h"
#include "toolbox/MachineInfo.h"
#include "toolbox/StringUtil.h"

using namespace zavodurez;

TEST(TerminalInfo, ElevenFieldsOfThisMachine) {
    for (const char* address : {"127.0.0.1", "", "not-an-address"}) {
        const std::vector<std::string> fields = utils::splitString(DataHelper::genLocalInfo("ADDR", address), "|");
        ASSERT_EQ(fields.size(), 11u) << address;
        EXPECT_EQ(fields[0], "ADDR");
        EXPECT_EQ(fields[1], utils::getLocalMacTool(address));
        EXPECT_EQ(fields[2], utils::getGuid());
        EXPECT_EQ(fields[7], utils::getCpuId(true));
        EXPECT_EQ(fields[8], utils::getUserName());
        EXPECT_EQ(fields[9], utils::getDiskInfo());
        EXPECT_EQ(fields[10], utils::getLocalIpTool(address));
    }
    // The user name is always known on Linux, and the loopback route has its address.
    const std::vector<std::string> fields = utils::splitString(DataHelper::genLocalInfo("", "127.0.0.1"), "|");
    EXPECT_FALSE(fields[8].empty());
    EXPECT_EQ(fields[10], "127.0.0.1");
}

TEST(TerminalInfo, FromAUserRecordInItsOwnOrder) {
    COrderUserParam p;
    p.m_strUserName = "1";
    p.m_strMac = "2";
    p.m_strOrderAddr = "3";
    p.m_strCpuId = "4";
    p.m_strSimpleDiskId = "5";
    p.m_strGuid = "6";
    p.m_strCpuIdEx = "7";
    p.m_strBiosId = "8";
    p.m_strDiskName = "9";
    p.m_strReserved = "10";
    p.m_strDiskInfo = "11";
    p.m_strLocalIp = "12";
    EXPECT_EQ(DataHelper::genLocalInfo(p), "3|2|6|7|8|5|9|4|1|11|12");
    p.m_strBiosId = "a|b";  // the record form is not cleaned
    EXPECT_EQ(DataHelper::genLocalInfo(p), "3|2|6|7|a|b|5|9|4|1|11|12");
}

TEST(TerminalInfo, FixTheEmptyFirstField) {
    struct Case {
        const char* text;
        const char* fixed;
    } cases[] = {{"|mac|guid", "ADDR|mac|guid"}, {"old|mac", "old|mac"}, {"", "ADDR"},
                 {"|a||b|", "ADDR|a||b|"},        {"a||", "a||"},        {"|", "ADDR|"}};
    for (const Case& c : cases) {
        std::string text = c.text;
        DataHelper::fixLocalInfo(text, "ADDR");
        EXPECT_EQ(text, c.fixed) << c.text;
    }
}
