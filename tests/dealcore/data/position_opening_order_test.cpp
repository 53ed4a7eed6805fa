// Opening order of positions: QuickSort with compPos, oldest first.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dealcore/base/data/helpers/DataHelper.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CDealDetail.h"

namespace zavodurez {
namespace {

IDataPtr position(const std::string& openDate, const std::string& tradeId) {
    CPositionDetailPtr p(new CPositionDetail());
    p->m_strOpenDate = openDate;
    p->m_strTradeID = tradeId;
    return p;
}

std::vector<std::string> order(const std::vector<IDataPtr>& v) {
    std::vector<std::string> out;
    for (const auto& r : v) {
        CPositionDetailPtr p = boost::dynamic_pointer_cast<CPositionDetail>(r);
        out.push_back(p->m_strOpenDate + "/" + p->m_strTradeID);
    }
    return out;
}

TEST(PositionOpeningOrder, OlderOpenDatesFirstThenDealIds) {
    std::vector<IDataPtr> v = {position("20240103", "7"), position("20240101", "9"), position("20240102", "1"),
                               position("20240101", "10"), position("20240103", "2"), position("20240101", "9")};
    DataHelper::QuickSort(v, 0, static_cast<int>(v.size()) - 1, DataHelper::compPos);
    // deal ids compare as texts: "10" before "9"
    EXPECT_EQ(order(v), (std::vector<std::string>{"20240101/10", "20240101/9", "20240101/9", "20240102/1",
                                                  "20240103/2", "20240103/7"}));
}

TEST(PositionOpeningOrder, EmptyAndSingleRangesStayAsTheyAre) {
    std::vector<IDataPtr> empty;
    DataHelper::QuickSort(empty, 0, -1, DataHelper::compPos);
    EXPECT_TRUE(empty.empty());
    std::vector<IDataPtr> one = {position("20240101", "1")};
    DataHelper::QuickSort(one, 0, 0, DataHelper::compPos);
    EXPECT_EQ(order(one), (std::vector<std::string>{"20240101/1"}));
}

TEST(PositionOpeningOrder, CompPosIsAStrictOrderOfPositionsOnly) {
    IDataPtr a = position("20240101", "1"), same = position("20240101", "1");
    EXPECT_FALSE(DataHelper::compPos(a, same));
    EXPECT_FALSE(DataHelper::compPos(same, a));
    IDataPtr deal(new CDealDetail());
    EXPECT_FALSE(DataHelper::compPos(a, deal));
    EXPECT_FALSE(DataHelper::compPos(deal, a));
    EXPECT_FALSE(DataHelper::compPos(a, IDataPtr()));
}

}  // namespace
}  // namespace zavodurez
