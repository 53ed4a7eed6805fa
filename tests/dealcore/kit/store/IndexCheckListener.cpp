// After every core test, each store the data centre holds must answer as one built afresh from
// its records (the fixture checks the stores it made; this covers tests without it). A store
// left out of step fails the run: the listener names the test and ends the program non-zero.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/store/AccountData.h"

namespace zavodurez {
namespace testkit {
namespace {

class IndexCheckListener : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& info) override {
        boost::shared_ptr<Dealcore> core = Dealcore::instance();
        boost::shared_ptr<DataCenter> centre = core ? core->getDataCenter() : boost::shared_ptr<DataCenter>();
        if (!centre) return;
        for (const CAccountDataPtr& store : centre->getAccounts()) {
            if (!store) continue;
            const std::string difference = store->verifyIndexes();
            if (!difference.empty())
                m_faults.push_back(std::string(info.test_suite_name()) + "." + info.name() + ": " + difference);
        }
    }

    void OnTestProgramEnd(const ::testing::UnitTest&) override {
        if (m_faults.empty()) return;
        for (const std::string& fault : m_faults) std::fprintf(stderr, "store indexes out of step after %s\n", fault.c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }

    std::vector<std::string> m_faults;
};

// Registered before the test runner starts (the suite links the runner's own main).
const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new IndexCheckListener);
    return true;
}();

}  // namespace
}  // namespace testkit
}  // namespace zavodurez
