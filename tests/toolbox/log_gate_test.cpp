#include <gtest/gtest.h>

#include "toolbox/LogCenter.h"
#include "toolbox/YVError.h"

namespace {

int g_formatted = 0;
int countedValue() {
    ++g_formatted;
    return 42;
}

TEST(LogGate, ClosedGateDoesNotEvaluateFormatting) {
    utils::logCenter()->setLogEnabled(false);
    g_formatted = 0;
    YV_LOG_INFO(boost::format("value %1%") % countedValue());
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "value %d", countedValue());
    EXPECT_EQ(g_formatted, 0);
    utils::logCenter()->setLogEnabled(true);
    YV_LOG_INFO(boost::format("value %1%") % countedValue());
    EXPECT_EQ(g_formatted, 1);
}

TEST(YVError, DefaultIsSuccessAndRoundTripsThroughBson) {
    utils::YVError ok;
    EXPECT_TRUE(ok.isSuccess());
    utils::YVError e(300000, "not initilizing");
    utils::YVError back;
    back.bsonValueFromObj(e.toBson());
    EXPECT_EQ(back.errorID(), 300000);
    EXPECT_EQ(back.errorMsg(), "not initilizing");
}

}  // namespace
