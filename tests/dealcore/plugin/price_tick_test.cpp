/*
 * Checks the price step given for a market and a code against one table of exact values, through a
 * single loop that names the failing pair.
 */
#include <gtest/gtest.h>

#include "Dealcore/base/plugin/PriceTick.h"

using namespace zavodurez;

// The case of a code counts: on SF, au1606 steps by 0.05 but AU1606 by 1.0, the same as the bare
// code a.
TEST(PriceTick, StepsByMarketAndCode) {
    struct Case {
        const char* market;
        const char* code;
        double tick;
    } cases[] = {
        {"SH", "900000", 0.001}, {"SH", "204001", 0.005}, {"SH", "510900", 0.001}, {"SH", "500001", 0.001},
        {"SH", "600000", 0.01},  {"SH", "9", 0.01},        {"SH", "", 0.01},       {"SZ", "131810", 0.001},
        {"SZ", "131990", 0.01},  {"SZ", "159934", 0.001},  {"SZ", "184688", 0.001}, {"SZ", "112001", 0.001},
        {"SZ", "000001", 0.01},  {"IF", "TF1603", 0.002},  {"IF", "T1603", 0.2},   {"IF", "IC1601", 0.2},
        {"IF", "IH1601", 0.2},   {"SF", "au1606", 0.05},   {"SF", "AU1606", 1.0},  {"SF", "cu1601", 10.0},
        {"SF", "zn1601", 5.0},   {"SF", "ru1601", 5.0},    {"SF", "a", 1.0},       {"DF", "m1605", 1.0},
        {"ZF", "SR605", 1.0},    {"SHO", "10000001", 0.0001}, {"HGT", "00700", 0.01}, {"CFFEX", "TF1603", 0.01},
        {"", "600000", 0.01},
    };
    // Compared with ==, so a computed near value would fail.
    for (const Case& c : cases) EXPECT_EQ(getPriceTick(c.market, c.code), c.tick) << c.market << " " << c.code;
}
