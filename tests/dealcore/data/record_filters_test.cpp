// Record filters narrow the caller's container in place, keep order, and treat empty items
// and empty records as the rules say.
#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/data/filters/FilterItem.h"
#include "Dealcore/base/data/filters/MapFilter.h"
#include "Dealcore/base/data/filters/VectorFilter.h"
#include "recstore/records/CPositionDetail.h"

namespace zavodurez {
namespace {

// Only the four fields that the filters in these tests look at are set; everything else keeps what
// the constructor gave it.
CPositionDetailPtr entry(const std::string& code, int volume, bool today, double price) {
    CPositionDetailPtr p = boost::make_shared<CPositionDetail>();
    p->m_strInstrumentID = code;
    p->m_nVolume = volume;
    p->m_bIsToday = today;
    p->m_dOpenPrice = price;
    return p;
}

// An empty pointer shows up as "<null>", so a test can tell a kept empty record from a dropped
// one. Any other record must be a CPositionDetail, because the result of the cast is dereferenced
// at once.
std::vector<std::string> codes(const std::vector<IDataPtr>& datas) {
    std::vector<std::string> out;
    for (const IDataPtr& d : datas) out.push_back(d ? boost::dynamic_pointer_cast<CPositionDetail>(d)->m_strInstrumentID : "<null>");
    return out;
}

class RecordFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The five slots are chosen so that each condition splits them differently: "a" occurs
        // twice with volumes 1 and 2, "b" alone is not of today, and its price is off by 0.00001.
        // The empty record sits between real ones, so dropping it also tests the order.
        m_datas = {entry("a", 1, true, 10.0), IDataPtr(), entry("b", 2, false, 10.00001), entry("a", 2, true, 10.0),
                   entry("c", 1, true, 10.0)};
    }
    std::vector<IDataPtr> m_datas;
};

TEST_F(RecordFilterTest, EmptyItemListChangesNothing) {
    VectorFilter(m_datas).filter({});
    EXPECT_EQ((std::vector<std::string>{"a", "<null>", "b", "a", "c"}), codes(m_datas));
}

TEST_F(RecordFilterTest, OnlyEmptyItemsKeepEverythingIncludingEmptyRecords) {
    // Empty items set no condition, so a list of nothing else acts like an empty list and even the
    // empty record stays.
    VectorFilter(m_datas).filter({IFilterItemPtr(), IFilterItemPtr()});
    EXPECT_EQ(5u, m_datas.size());
}

TEST_F(RecordFilterTest, RealItemDropsEmptyRecordsAndKeepsOrder) {
    // The empty item is skipped, but the real one beside it is enough to drop the empty record.
    std::vector<IFilterItemPtr> items{IFilterItemPtr(),
                                      boost::make_shared<BoolFilterItem>(CPositionDetail::ITEM_m_bIsToday, true)};
    VectorFilter(m_datas).filter(items);
    EXPECT_EQ((std::vector<std::string>{"a", "a", "c"}), codes(m_datas));
}

TEST_F(RecordFilterTest, AllItemsMustMatch) {
    // Code "a" alone would keep two records; volume 2 alone would keep "b" and the second "a".
    // Just one record meets both.
    std::vector<IFilterItemPtr> items{boost::make_shared<StringFilterItem>(CPositionDetail::ITEM_m_strInstrumentID, "a"),
                                      boost::make_shared<IntFilterItem>(CPositionDetail::ITEM_m_nVolume, 2)};
    VectorFilter(m_datas).filter(items);
    ASSERT_EQ(1u, m_datas.size());
    EXPECT_EQ(2, boost::dynamic_pointer_cast<CPositionDetail>(m_datas[0])->m_nVolume);
}

TEST_F(RecordFilterTest, ChainedTypedFiltersKeepRecordsPassingBoth) {
    // The first call leaves a/1, a/2 and c/1; the second works on that remainder and removes a/2.
    VectorFilter(m_datas).filterBool(CPositionDetail::ITEM_m_bIsToday, true).filterInt(CPositionDetail::ITEM_m_nVolume, 1);
    EXPECT_EQ((std::vector<std::string>{"a", "c"}), codes(m_datas));
}

TEST_F(RecordFilterTest, TypedFiltersAlwaysDropEmptyRecords) {
    VectorFilter(m_datas).filterString(CPositionDetail::ITEM_m_strInstrumentID, "b");
    EXPECT_EQ((std::vector<std::string>{"b"}), codes(m_datas));
}

TEST_F(RecordFilterTest, DoubleFilterIsExact) {
    // The price of "b" is 10.00001, so a comparison with a tolerance of, say, 0.0001 would wrongly
    // keep it.
    VectorFilter(m_datas).filterDouble(CPositionDetail::ITEM_m_dOpenPrice, 10.0);
    EXPECT_EQ((std::vector<std::string>{"a", "a", "c"}), codes(m_datas));
}

TEST_F(RecordFilterTest, ItemAppliedAsFilterUsesTypedFilter) {
    StringFilterItem item(CPositionDetail::ITEM_m_strInstrumentID, "a");
    VectorFilter vf(m_datas);
    // Here the item drives the filter instead of being passed to it; the result still lands in
    // m_datas, which vf narrows.
    item.filter(vf);
    EXPECT_EQ((std::vector<std::string>{"a", "a"}), codes(m_datas));
}

TEST(RecordFilterEmptyTest, EmptyContainersStayEmpty) {
    std::vector<IDataPtr> none;
    std::vector<IFilterItemPtr> items{boost::make_shared<IntFilterItem>(CPositionDetail::ITEM_m_nVolume, 1)};
    VectorFilter(none).filter(items).filterInt(CPositionDetail::ITEM_m_nVolume, 1);
    EXPECT_TRUE(none.empty());
    std::map<std::string, IDataPtr> noMap;
    MapFilter(noMap).filter(items);
    EXPECT_TRUE(noMap.empty());
}

TEST(MapFilterTest, KeepsMatchingEntriesUnderTheirKeys) {
    std::map<std::string, IDataPtr> datas{{"k1", entry("a", 1, true, 1.0)},
                                          {"k2", entry("b", 1, false, 1.0)},
                                          {"k3", IDataPtr()}};
    // A separate map, so the run with no items cannot affect the entries used below.
    std::map<std::string, IDataPtr> unchanged = datas;
    MapFilter(unchanged).filter({});
    EXPECT_EQ(3u, unchanged.size());

    MapFilter(datas).filter({boost::make_shared<BoolFilterItem>(CPositionDetail::ITEM_m_bIsToday, false)});
    // Must stop the test on failure, since begin() is dereferenced next.
    ASSERT_EQ(1u, datas.size());
    EXPECT_EQ("k2", datas.begin()->first);
}

}  // namespace
}  // namespace zavodurez
