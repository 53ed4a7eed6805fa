// Root object, module registry and order/cancel counters.
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/data/center/AccountStatCalculator.h"
#include "Dealcore/base/data/center/CreatorCenter.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/center/DllCreator.h"
#include "Dealcore/base/data/center/IModule.h"
#include "Dealcore/base/data/center/IModuleFactory.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/task/TaskCenter.h"
#include "support/records/RecordBuilders.h"
#include "kit/TestClock.h"
#include "toolbox/StringUtil.h"

namespace zavodurez {
namespace {

TEST(RootObjectTest, OneInstanceWithItsCentresAlsoWhenThreadsRaceForIt) {
    std::vector<DealcorePtr> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = Dealcore::instance(); });
    for (std::thread& t : threads) t.join();
    for (const DealcorePtr& core : seen) EXPECT_EQ(seen[0], core);
    EXPECT_EQ(Dealcore::instance()->getDataCenter(), seen[0]->getDataCenter());
    EXPECT_TRUE(seen[0]->getDataCenter());
    EXPECT_TRUE(seen[0]->getCreatorCenter());
    EXPECT_TRUE(seen[0]->getTaskCenter());
    EXPECT_TRUE(seen[0]->getAccountStatCalculator());
    EXPECT_EQ(seen[0]->getTaskCenter(), seen[0]->getTaskCenter()->shared_from_this());
}

TEST(RootObjectTest, GatewayAndCalculatorAreStoredIndependently) {
    DealcorePtr core = Dealcore::instance();
    const IPrimitivePtr oldPrimitive = core->getPrimitive();
    const CalculatorPtr oldCalculator = core->getCalculator();

    core->setPrimitive(IPrimitivePtr());
    core->setCalculator(CalculatorPtr());
    EXPECT_FALSE(core->getPrimitive());
    EXPECT_FALSE(core->getCalculator());
    IPrimitivePtr gateway = boost::make_shared<IPrimitive>();
    core->setPrimitive(gateway);
    EXPECT_EQ(gateway, core->getPrimitive());
    EXPECT_FALSE(core->getCalculator());
    CalculatorPtr calculator = boost::make_shared<Calculator>();
    core->setCalculator(calculator);
    EXPECT_EQ(gateway, core->getPrimitive());
    EXPECT_EQ(calculator, core->getCalculator());
    core->setPrimitive(IPrimitivePtr());
    EXPECT_FALSE(core->getPrimitive());
    EXPECT_EQ(calculator, core->getCalculator());

    core->setPrimitive(oldPrimitive);
    core->setCalculator(oldCalculator);
}

// The default gateway does nothing and reports nothing.
TEST(DefaultGatewayTest, OperationsLeaveEverythingAsTheCallerSetIt) {
    IPrimitive gateway;
    bool called = false;
    gateway.order(CAccountInfoPtr(), IDataPtr(), [&](utils::YVError, IDataPtr) { called = true; }, false, false);
    EXPECT_FALSE(called);
    IDataPtr response;
    utils::YVError error(5, "kept");
    gateway.order_sync(CAccountInfoPtr(), IDataPtr(), response, &error);
    EXPECT_FALSE(response);
    EXPECT_EQ(5, error.errorID());
    EXPECT_FALSE(gateway.queryQuote(1, "SH", "600000"));
    EXPECT_EQ("", gateway.getSessionTag(CAccountInfoPtr()));
    EXPECT_EQ(0, gateway.getRequestId(CAccountInfoPtr()));
    EXPECT_EQ("", gateway.getOrderAddr());
    EXPECT_EQ(gateway.getTaskLocalInfo(std::make_pair(1, 2)), gateway.getTaskLocalInfo(std::make_pair(3, 4)));
}

TEST(DefaultGatewayTest, CurrentTimeFollowsTheClockInSeconds) {
    testkit::TestClock clock;
    IPrimitive gateway;
    const int64_t first = gateway.getCurrentTime();
    EXPECT_EQ(1772415000, first);
    clock.advance(1000);
    EXPECT_EQ(first + 1, gateway.getCurrentTime());
}

class CountingCreator : public DllCreator {
public:
    explicit CountingCreator(int* alive) : m_alive(alive) { ++*m_alive; }
    ~CountingCreator() override { --*m_alive; }
    using DllCreator::create;
    IModulePtr create() override { return IModulePtr(); }

private:
    int* m_alive;
};

TEST(CreatorCenterTest, OneCreatorPerNameAndAllReleasedWithTheCentre) {
    int alive = 0;
    {
        CreatorCenter centre;
        ICreatorPtr first = boost::make_shared<CountingCreator>(&alive);
        ICreatorPtr second = boost::make_shared<CountingCreator>(&alive);
        centre.addCreator("lua", first);
        centre.addCreator("lua", second);
        EXPECT_EQ(second, centre.getCreator("lua"));
        centre.removeCreator("never-added");
        EXPECT_EQ(1u, centre.size());
        first.reset();
        second.reset();
        EXPECT_EQ(1, alive);
    }
    EXPECT_EQ(0, alive);
}

TEST(CreatorCenterTest, BaseDllCreatorMakesNoModule) {
    int alive = 0;
    CountingCreator creator(&alive);
    bson::BSONObjBuilder b;
    b.append("module", "x");
    creator.init(b.obj());
    EXPECT_FALSE(creator.create(bson::BSONObj()));
}

class CounterTest : public ::testing::Test {
protected:
    AccountStatCalculator m_counter;
    CAccountInfoPtr m_account = testkit::makeAccountInfo(BROKER_TYPE_STOCK, "cnt-1");
    std::string m_instrument;

    void SetUp() override { m_instrument = utils::zwStockKey("SH", "600000"); }

    void push(const std::string& ref, int status) {
        COrderDetailPtr order = testkit::makeOrder(m_account, ref);
        order->m_nOrderStatus = status;
        m_counter.updateOrderDetail(order);
    }
    std::pair<int, int> counts() {
        return m_counter.getAccountOrderCancelTimes(m_account->getKey())[m_instrument];
    }
};

TEST_F(CounterTest, EachOrderCountsOnceByItsLatestStatus) {
    const struct {
        std::vector<std::pair<std::string, int> > pushes;
        std::pair<int, int> expected;
    } cases[] = {
        {{{"1", '2'}, {"1", '6'}, {"1", '6'}}, {1, 1}},
        {{{"1", '2'}, {"1", '9'}}, {0, 0}},
        {{{"1", '2'}, {"2", '5'}}, {2, 1}},
    };
    for (const auto& c : cases) {
        m_account = testkit::makeAccountInfo(BROKER_TYPE_STOCK, "cnt-" + std::to_string(&c - cases));
        for (const auto& p : c.pushes) push(p.first, p.second);
        const auto result = m_counter.getAccountOrderCancelTimes(m_account->getKey());
        ASSERT_EQ(1u, result.size());
        EXPECT_EQ(c.expected, result.begin()->second) << (&c - cases);
    }
}

TEST_F(CounterTest, OrdersWithoutAccountAndUnknownAccountsGiveNothing) {
    m_counter.updateOrderDetail(testkit::makeOrder(CAccountInfoPtr(), "1"));
    m_counter.updateOrderDetail(COrderDetailPtr());
    EXPECT_TRUE(m_counter.getAccountOrderCancelTimes("").empty());
    EXPECT_TRUE(m_counter.getAccountOrderCancelTimes("nobody").empty());
}

TEST_F(CounterTest, ClearingAnAccountForgetsItsCancelsOnly) {
    push("1", '2');
    push("2", '6');
    m_counter.clearAccount(m_account->getKey());
    EXPECT_EQ(std::make_pair(2, 0), counts());
    push("3", '5');
    EXPECT_EQ(std::make_pair(3, 1), counts());
}

}  // namespace
}  // namespace zavodurez
