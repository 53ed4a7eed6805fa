// A child's positions set from its parent: a refused list changes nothing, overnight and
// stock-kind moves go straight to the holdings, a today move of nothing is settled as it is.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "kit/calculator/AdjustItems.h"
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "kit/subaccount/SubAccountRoad.h"
#include "kit/LogCapture.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CPositionDetail.h"

namespace zavodurez {
namespace {

class ChildPositionsFromParent : public testkit::SubAccountKit {
protected:
    static void hold(const CAccountDataPtr& s, const std::string& market, const std::string& code, int volume,
                     bool today) {
        CPositionDetailPtr h = testkit::makePosition(s->getAccountInfo(), market, code, volume, volume);
        h->m_strTradeID = "T1";
        h->m_bIsToday = today;
        h->m_nCanUseVolume = volume;
        h->m_nOnRoadVolume = today ? volume : 0;
        h->m_eSideFlag = SIDE_LONG;
        h->m_dLastPrice = 12.0;
        h->m_dOpenCost = 10.0 * volume;
        s->setData(h);
    }
    static int volumeOf(const CAccountDataPtr& s) {
        int v = 0;
        for (const IDataPtr& r : s->getVector(CPositionDetail::TYPE_ID))
            v += boost::dynamic_pointer_cast<CPositionDetail>(r)->m_nVolume;
        return v;
    }

    PositionCalculator m_positions;
};

TEST_F(ChildPositionsFromParent, OvernightAndStockMovesGoStraightToTheHoldings) {
    struct Case {
        const char* name;
        int brokerType;
        const char* market;
        const char* code;
        bool today;
    };
    const std::vector<Case> cases = {
        {"futures overnight", BROKER_TYPE_FUTURE, "SHFE", "cu1709", false},
        {"stock today", BROKER_TYPE_STOCK, "OF", "600000", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CAccountDataPtr parent = startedStore(c.brokerType, std::string("cpp-p-") + c.name);
        boost::shared_ptr<SubAccount> sub = subAccount(c.brokerType, std::string("cpp-c-") + c.name);
        hold(parent, c.market, c.code, 10, c.today);
        const std::string parentKey = parent->getAccountInfo()->getKey();
        testkit::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
        EXPECT_TRUE(m_positions.adjustPositionOfChildByParent(parent, {sub->getData()}, sub,
                                                              {testkit::adjustItem(c.market, c.code, 4, c.today)}));
        EXPECT_EQ(1, log.count("证券和信用隔夜仓调整, 不调整成交, accountKey: " + parentKey));
        EXPECT_EQ(1, log.count("直接调整仓位, accountKey: " + parentKey));
        EXPECT_EQ(4, volumeOf(sub->getData()));
        EXPECT_EQ(10, volumeOf(parent));
    }
}

TEST_F(ChildPositionsFromParent, ARefusedListChangesNothingAndAMoveOfNothingIsSettled) {
    const CAccountDataPtr parent = startedStore(BROKER_TYPE_FUTURE, "cpp-zero-p");
    boost::shared_ptr<SubAccount> sub = subAccount(BROKER_TYPE_FUTURE, "cpp-zero-c");
    hold(parent, "SHFE", "cu1709", 10, true);
    hold(sub->getData(), "SHFE", "cu1709", 1, true);
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
    EXPECT_TRUE(m_positions.adjustPositionOfChildByParent(parent, {sub->getData()}, sub,
                                                          {testkit::adjustItem("SHFE", "cu1709", 0, true)}));
    EXPECT_EQ(0, log.count("直接调整仓位"));
    EXPECT_EQ(1, volumeOf(sub->getData()));

    EXPECT_FALSE(m_positions.adjustPositionOfChildByParent(parent, {sub->getData()}, sub,
                                                           {testkit::adjustItem("SHFE", "cu1709", 20, true)}));
    EXPECT_EQ(1, volumeOf(sub->getData()));
    EXPECT_EQ(0, log.count("直接调整仓位"));
}

}  // namespace
}  // namespace zavodurez
