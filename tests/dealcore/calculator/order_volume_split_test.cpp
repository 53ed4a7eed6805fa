// How composite futures operations split into plain ones, and the small mappings of operation
// types to directions, offset flags and position volumes.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "kit/calculator/VolumeFixture.h"

namespace zavodurez {
namespace {

// Splits are asked of the fixture's calculator on accounts with known holdings. A plain operation
// comes back as one entry, a composite one as an entry for each leg that gets volume.
class OrderVolumeSplitTest : public testkit::VolumeFixture {};

// Operation type to volume. A map keeps no order of legs, so the order in which they are served
// shows only in how much each one gets. Comparing whole maps also catches a leg too many.
typedef std::map<int, int64_t> Split;

TEST_F(OrderVolumeSplitTest, CompositeOperationsServeTheirLegsInOrderByWhatCanBeClosed) {
    CAccountDataPtr stock = account(2, "split-stock");
    hold(stock, "SH", "600000", '0', 4, false);
    // With 4 held, legs 5 and 4 take 4 each and the rest, 10 - 4 - 4 = 2, goes to the open leg 0.
    EXPECT_EQ(Split({{5, 4}, {4, 4}, {0, 2}}), calculator()->splitOrderVolume(stock, "SH", "600000", 12, '1', 0.0, 10));
    EXPECT_EQ(Split({{18, 300}}), calculator()->splitOrderVolume(stock, "SH", "600000", 18, '1', 0.0, 300));
    EXPECT_EQ(Split({{2, 7}}), calculator()->splitOrderVolume(stock, "SH", "600000", 2, '1', 0.0, 7));
    // A volume of zero gives an empty split, not an entry of zero.
    EXPECT_EQ(Split(), calculator()->splitOrderVolume(stock, "SH", "600000", 10, '1', 0.0, 0));

    CAccountDataPtr futures = account(1, "split-futures");
    EXPECT_EQ(Split(), calculator()->splitOrderVolume(futures, "SHFE", "cu2605", 6, '1', 0.0, 10))
        << "nothing closable: the close remainder is not placed";
    hold(futures, "SHFE", "cu2605", '0', 5, true, "t");
    hold(futures, "SHFE", "cu2605", '0', 3, false, "y");
    // Today's 5 go first, then the 3 older ones, and 10 - 5 - 3 = 2 are opened.
    EXPECT_EQ(Split({{2, 5}, {1, 3}, {3, 2}}), calculator()->splitOrderVolume(futures, "SHFE", "cu2605", 10, '1', 0.0, 10))
        << "close-today legs take today's positions, close legs the older";
    // Operation 7 starts with the older 3, which leaves 1 for the close-today leg.
    EXPECT_EQ(Split({{1, 3}, {2, 1}}), calculator()->splitOrderVolume(futures, "SHFE", "cu2605", 7, '1', 0.0, 4));
}

TEST_F(OrderVolumeSplitTest, PositionQueriesByAccountKind) {
    CAccountDataPtr futures = account(1, "pos-futures");
    hold(futures, "SHFE", "cu2605", '0', 5, true, "t");
    hold(futures, "SHFE", "cu2605", '0', 3, false, "y");
    struct Case {
        int direction, offset;
        // Only offset '3' reads today's 5; the other offsets asked here read the 3 older ones.
        int64_t volume;
    } cases[] = {{'1', '3', 5}, {'1', '4', 3}, {'1', '1', 3}, {'0', '0', 3}};
    for (const Case& c : cases) {
        // Starts at -1 so that a 0 afterwards proves the call wrote it.
        int frozen = -1;
        EXPECT_EQ(c.volume, calculator()->getPosition(futures, "SHFE", "cu2605", c.direction, '1', c.offset, &frozen))
            << char(c.offset);
        EXPECT_EQ(0, frozen);
    }

    CAccountDataPtr stock = account(2, "pos-stock");
    hold(stock, "SH", "600000", '0', 300, false, "a");
    hold(stock, "SH", "600000", '0', 200, true, "b");
    for (int offset : {'0', '1', '3', '4'}) {
        int frozen = -1;
        // The stock account answers 300 + 200 = 500 whatever the offset, with no split by day.
        EXPECT_EQ(500, calculator()->getPosition(stock, "SH", "600000", '1', '1', offset, &frozen)) << char(offset);
        EXPECT_EQ(0, frozen);
    }

    CAccountDataPtr spread = account(1, "pos-spread");
    hold(spread, "DCE", "m2609", '0', 4, false);
    hold(spread, "DCE", "m2701", '1', 6, false);
    // The legs hold 4 long and 6 short, so 4 pairs can close. The frozen output may be null.
    EXPECT_EQ(4, calculator()->getPosition(spread, "DCE", "SP m2609&m2701", '1', '1', '1', nullptr))
        << "the combination closes what its smaller leg holds";
}

// These mappings are static and need no account, hence no fixture.
TEST(OperationMappingTest, DirectionsOffsetsAndTodayFirstRules) {
    struct Case {
        int operation, direction, offset;
    } cases[] = {{2, '1', '3'}, {19, '1', -1}, {20, '0', -7}, {0, '0', '0'}, {4, '0', '1'}, {36, '1', '0'}};
    for (const Case& c : cases) {
        // -7 marks an output that was not written: operation 20 sets the direction and leaves the
        // offset, while 19 writes -1 to it.
        int direction = -7, offset = -7;
        Calculator::get6statusDirectionAndOffsetFlag(c.operation, direction, offset);
        EXPECT_EQ(c.direction, direction) << c.operation;
        EXPECT_EQ(c.offset, offset) << c.operation;
    }
    // Direction '2' has no opposite and gives -1.
    EXPECT_EQ(-1, Calculator::oppositeDirection('2'));
    EXPECT_EQ('1', Calculator::oppositeDirection('0'));
    EXPECT_EQ(-1, Calculator::get6StatusCloseOffsetTagByOperation(3));
    EXPECT_FALSE(Calculator::getIsTodayFirstByOperation(7));
    EXPECT_TRUE(Calculator::getIsTodayFirstByOperation(12));
}

}  // namespace
}  // namespace zavodurez
