// After every core test, the root object's task centre has its services stopped again: a test
// that loaded it (the task statistics, the worker pool) would otherwise leave them following the
// next tests' task records and posting to the shared strand, which those tests count.
#include <gtest/gtest.h>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/task/TaskCenter.h"

namespace zavodurez {
namespace testkit {
namespace {

class RootServicesListener : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        boost::shared_ptr<Dealcore> core = Dealcore::instance();
        if (TaskCenterPtr root = core ? core->getTaskCenter() : TaskCenterPtr()) root->stopServices();
    }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new RootServicesListener);
    return true;
}();

}  // namespace
}  // namespace testkit
}  // namespace zavodurez
