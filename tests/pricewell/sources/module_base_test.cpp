// The module base: trade-time windows (the defaults, a configured section, holidays) and the
// data-source type that starts the market-data clients.
#include <fstream>

#include "SourcesKit.h"
#include "Pricewell/VssModule.h"
#include "support/ScratchDir.h"

namespace {

using mdquoter::VssModule;

// The configuration must be set before onInit(), which reads the windows and holidays from it.
struct Module {
    explicit Module(const std::string& configText) : module(new VssModule("20001")) {
        module->setConfig(srctest::RecordingManager::configOf(configText));
        module->onInit();
    }
    boost::shared_ptr<VssModule> module;
};

struct TimeCase {
    const char* market;
    const char* time;
    bool trading;
};

TEST(TradeTimes, DefaultsWithoutASection) {
    // A holiday file that cannot be found counts as no holidays, so the windows still open.
    Module m("[holiday]\nholidayfile=/nonexistent/holidays\n");
    // Times are compared as numbers: "10:00:00" is not one and is refused, while blanks around
    // "100000" are ignored. A market without windows, such as xx, is closed at any time.
    const TimeCase cases[] = {
        {"sf", "203000", true}, {"sf", "0", true},     {"sf", "30000", true}, {"sf", "235959", true},
        {"sf", "30001", false}, {"sf", "160001", false}, {"sh", "91000", true}, {"sh", "153000", true},
        {"sh", "83500", false}, {"if", "160000", true}, {"if", "203000", false}, {"zf", "235958", true},
        {"xx", "100000", false}, {"sf", "10:00:00", false}, {"sf", "", false},  {"sf", " 100000 ", true},
    };
    for (const TimeCase& c : cases)
        EXPECT_EQ(m.module->isTradingTime(c.market, "20261228", c.time), c.trading) << c.market << " " << c.time;
}

TEST(TradeTimes, ConfiguredSectionReplacesTheDefaults) {
    // Full-width commas and runs of separators split as one; a key without "_" is an end list.
    Module m("[tradetime]\nif_start=91500\nif_end=151500\nsf_start=90000，210000\nsf_end=101500 ,, 230000\n"
             "df=150000\n");
    EXPECT_TRUE(m.module->isTradingTime("if", "20261228", "91500"));
    EXPECT_FALSE(m.module->isTradingTime("if", "20261228", "151501"));
    EXPECT_TRUE(m.module->isTradingTime("sf", "20261228", "220000"));
    // Starts and ends pair up by position, giving 90000 to 101500 and 210000 to 230000, so 120000
    // falls into the gap.
    EXPECT_FALSE(m.module->isTradingTime("sf", "20261228", "120000"));
    // Once the section exists, a market it does not list has no windows; the defaults do not fill
    // in for it.
    EXPECT_FALSE(m.module->isTradingTime("sh", "20261228", "100000"));
    // Ends without starts open no window.
    EXPECT_FALSE(m.module->isTradingTime("df", "20261228", "100000"));
    const auto& t = m.module->tradeTimes();
    EXPECT_EQ(t.at("sf").at(VssModule::WINDOW_STARTS), (std::vector<int64_t>{90000, 210000}));
    EXPECT_EQ(t.at("sf").at(VssModule::WINDOW_ENDS), (std::vector<int64_t>{101500, 230000}));
}

TEST(TradeTimes, MoreStartsThanEndsReadsNoEndPastTheList) {
    Module m("[tradetime]\nif_start=90000,130000\nif_end=113000\n");
    EXPECT_TRUE(m.module->isTradingTime("if", "20261228", "100000"));
    // The start 130000 has no partner in the end list and opens nothing, so 140000 is outside
    // while the complete first pair still works.
    EXPECT_FALSE(m.module->isTradingTime("if", "20261228", "140000"));
}

TEST(TradeTimes, AHolidayClosesEveryWindow) {
    testsupport::ScratchDir dir("pricewell-holidays");
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the module reads it. Leading blanks and the empty line must not hide a date.
    std::ofstream(dir.file("holidays")) << "  20261229 \n\n20270101\n";
    Module m("[holiday]\nholidayfile=" + dir.file("holidays") + "\n");
    EXPECT_FALSE(m.module->isTradingTime("sf", "20261229", "100000"));
    EXPECT_FALSE(m.module->isTradingTime("sf", "20270101", "100000"));
    EXPECT_TRUE(m.module->isTradingTime("sf", "20261228", "100000"));
}

// A module reading its data-source type from section [fuvss].
struct SectionModule : VssModule {
    // The section name must be in place before onInit() looks up data_source.
    SectionModule() : VssModule("20001") { m_strSection = "fuvss"; }
};

TEST(DataSourceType, OnlyVdeExactlyStartsTheClients) {
    const std::pair<const char*, bool> cases[] = {{"vde", true}, {"VDE", false}, {"vdex", false}, {"", false}};
    for (const auto& c : cases) {
        boost::shared_ptr<SectionModule> module(new SectionModule);
        module->setConfig(srctest::RecordingManager::configOf(std::string("[fuvss]\ndata_source=") + c.first + "\n"));
        module->onInit();
        // start() gets its own thread, so stop() may come before or after it begins; join() needs
        // start() to return in either case. The result is read after the join, when nothing
        // changes it any more.
        std::thread t([module] { module->start(); });
        module->stop();
        t.join();
        EXPECT_EQ(module->vdeStarted(), c.second) << c.first;
    }
}

TEST(Counters, CountPerMetaIdAndCode) {
    VssModule module("20001");
    // The call returns the count after adding, and each pair of metadata id and code counts on its
    // own.
    EXPECT_EQ(module.countSubscription(1000, "rb2405"), 1);
    EXPECT_EQ(module.countSubscription(1000, "rb2405"), 2);
    EXPECT_EQ(module.countSubscription(1010, "rb2405"), 1);
    EXPECT_EQ(module.countSubscription(1000, "rb2410"), 1);
}

}  // namespace
