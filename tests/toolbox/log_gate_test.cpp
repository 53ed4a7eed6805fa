#include <gtest/gtest.h>

#include <functional>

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

// The category gates answer without their lock while every category is open: each change of
// the set-up must reach that answer.
TEST(LogGate, CategoryGatesFollowEveryChange) {
    utils::CLogCenter c;
    const struct {
        const char* step;
        std::function<void()> change;
        bool open5, open7;
    } steps[] = {
        {"all open", [&] { c.setFileLogAll(true); }, true, true},
        {"5 closed", [&] { c.setFileLogCategory(5, false); }, false, true},
        {"5 open again", [&] { c.setFileLogCategory(5, true); }, true, true},
        {"only listed ones", [&] { c.setFileLogAll(false); }, false, false},
        {"7 listed", [&] { c.setFileLogCategory(7, true); }, false, true},
        {"all open again", [&] { c.setFileLogAll(true); }, true, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.change();
        EXPECT_EQ(c.fileLogEnabled(5), s.open5);
        EXPECT_EQ(c.fileLogEnabled(7), s.open7);
    }
    const struct {
        const char* step;
        std::function<void()> change;
        bool open5;
    } console[] = {
        {"5 closed", [&] { c.setConLogCategory(5, false); }, false},
        {"all open", [&] { c.setConLogAll(true); }, true},
        {"only listed ones", [&] { c.setConLogAll(false); }, false},
        {"5 listed", [&] { c.setConLogCategory(5, true); }, true},
    };
    for (const auto& s : console) {
        SCOPED_TRACE(std::string("console: ") + s.step);
        s.change();
        EXPECT_EQ(c.conLogEnabled(5), s.open5);
        EXPECT_EQ(c.fileLogEnabled(5), true) << "the file gates are another set-up";
    }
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
