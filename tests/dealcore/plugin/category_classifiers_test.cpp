#include <gtest/gtest.h>

#include "Dealcore/base/plugin/CategoryClassifiers.h"

using namespace zavodurez;

TEST(CategoryClassifiers, NameTests) {
    struct Case {
        const char* name;
        bool st, starSt, sOnly, sst, sStarSt;
    } cases[] = {
        {"ST康美", true, false, false, false, false},   {"*ST海润", false, true, false, false, false},
        {"S上石化", false, false, true, false, false},  {"S", false, false, true, false, false},
        {"SST华新", false, false, false, true, false},  {"S*ST天颐", false, false, false, false, true},
        {"", false, false, false, false, false},        {"万科A", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isNameST(c.name), c.st) << c.name;
        EXPECT_EQ(isNameStarST(c.name), c.starSt) << c.name;
        EXPECT_EQ(isNameSOnly(c.name), c.sOnly) << c.name;
        EXPECT_EQ(isNameSST(c.name), c.sst) << c.name;
        EXPECT_EQ(isNameSStarST(c.name), c.sStarSt) << c.name;
    }
}

TEST(CategoryClassifiers, CodeTests) {
    typedef bool (*Test)(const std::string&, const std::string&);
    struct Case {
        Test test;
        const char* market;
        const char* code;
        bool match;
    } cases[] = {
        {isSzCode002To004, "SZ", "002001", true},  {isSzCode002To004, "SZ", "004001", true},
        {isSzCode002To004, "SZ", "001001", false}, {isSzCode002To004, "SZ", "005001", false},
        {isSzCode000Or001, "SZ", "001001", true},  {isSzCode000Or001, "SZ", "002001", false},
        {isSzCode000Or001, "SH", "000001", false}, {isSzCode000Or001, "", "000001", false},
        {isShCode500Or5058, "SH", "500001", true}, {isShCode500Or5058, "SH", "505801", true},
        {isShCode500Or5058, "SH", "505001", false}, {isSzCode112Or12x, "SZ", "125001", true},
        {isSzCode112Or12x, "SZ", "12A001", false}, {isSzCode12x, "SZ", "129001", true},
        {isSzCode12x, "SZ", "12", false},          {isShCode511010Or511020, "SH", "511010", true},
        {isShCode511010Or511020, "SH", "5110101", false}, {isShSzBondLikeCode, "SH", "204001", true},
        {isShSzBondLikeCode, "SZ", "131990", true}, {isShSzBondLikeCode, "SH", "600000", false},
        {isShSzNonBondLikeCode, "SH", "600000", true}, {isShSzNonBondLikeCode, "HGT", "00700", false},
        {isShCode741Or747Or744Group, "SH", "756001", true}, {isShCode741Or747Or744Group, "SH", "740001", false},
        {isSzCode117Or118, "SZ", "117001", true},  {isShCode010Group, "SH", "140001", true},
        {isSzCode100To109, "SZ", "109001", true},  {isShCode501OrSzCode16, "SZ", "160001", true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.test(c.market, c.code), c.match) << c.market << " " << c.code;
}

TEST(CategoryClassifiers, SpreadAndPrefixCodes) {
    EXPECT_TRUE(isSpreadCodeSP("SP m1605&m1609"));
    EXPECT_FALSE(isSpreadCodeSP("SP m1605"));
    EXPECT_FALSE(isSpreadCodeSP("SPC m1605&y1605"));
    EXPECT_TRUE(isSpreadCodeSPC("SPC m1605&y1605"));
    EXPECT_TRUE(isSpreadCodeSPD("SPD SR605&SR609"));
    EXPECT_TRUE(isCodePrefix018Group("028001"));
    EXPECT_FALSE(isCodePrefix018Group("01"));
    EXPECT_TRUE(isCodePrefixSHXGED("SHXGED01"));
    EXPECT_FALSE(isCodePrefixSZXGED("SHXGED01"));
    EXPECT_TRUE(isOfMarket("OF"));
    EXPECT_FALSE(isOfMarket("OFX"));
}
