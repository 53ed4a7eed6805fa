// The pending lists: order by session tag, local id and id; the merge rule of local and server
// versions.
#include <gtest/gtest.h>

#include "Briefboard/data/CommandList.h"
#include "DataKit.h"

namespace zavodurez {
namespace {

using bbtest::makeKeyed;
using KQ::CommandInfoList;

// The local instruction has local id 7 and no server id; the server copy has the same tag and
// local id plus id 123, and that shared pair is what joins them in one entry.
TEST(CommandListTest, LocalThenServerVersionKeepsTheRowIdAndALateLocalVersionNeverReplaces) {
    CommandInfoList list;
    KQ::tryUpdateCommand(list, makeKeyed("T", 7, INVALID_INT), false);
    ASSERT_EQ(1, list.size());
    EXPECT_EQ(-1, list[0].nRowId);
    // Differs from the initial -1, so the check after the merge can tell a kept entry from a new
    // one.
    list[0].nRowId = 12;

    KQ::tryUpdateCommand(list, makeKeyed("T", 7, 123), false);
    ASSERT_EQ(1, list.size());
    EXPECT_EQ(123, list[0].cmd->m_nID);
    EXPECT_EQ(12, list[0].nRowId);

    // Kept to compare pointers: the late local copy has the same tag and local id, so identity
    // shows directly which object stayed.
    const COrderCommandPtr listed = list[0].cmd;
    KQ::tryUpdateCommand(list, makeKeyed("T", 7, INVALID_INT), false);
    ASSERT_EQ(1, list.size());
    EXPECT_EQ(listed, list[0].cmd);
}

TEST(CommandListTest, PushesOfOneServerInstructionLeaveOneEntryWithTheLastVersion) {
    CommandInfoList list;
    COrderCommandPtr first = makeKeyed("T", INVALID_INT, 55);
    // Equal to the first in every key field, so only the pointer can show which version is listed.
    COrderCommandPtr second = makeKeyed("T", INVALID_INT, 55);
    KQ::tryUpdateCommand(list, first, true);
    KQ::tryUpdateCommand(list, second, true);
    ASSERT_EQ(1, list.size());
    EXPECT_EQ(second, list[0].cmd);
}

TEST(CommandListTest, SortsByTagThenLocalIdThenIdWithNullEntriesFirst) {
    CommandInfoList list;
    KQ::tryUpdateCommand(list, makeKeyed("B", INVALID_INT, 1), false);
    KQ::tryUpdateCommand(list, makeKeyed("A", INVALID_INT, 90), false);
    KQ::tryUpdateCommand(list, makeKeyed("A", INVALID_INT, 10), false);
    KQ::tryUpdateCommand(list, makeKeyed("A", 3, INVALID_INT), false);
    // A null instruction adds nothing: the five entries counted below are the four real ones and
    // the empty one inserted by hand.
    KQ::tryUpdateCommand(list, COrderCommandPtr(), false);
    KQ::COrderCommandInfoStruct empty;
    list.insert(0, empty);

    ASSERT_EQ(5, list.size());
    EXPECT_FALSE(list[0].cmd);
    EXPECT_EQ(3, list[1].cmd->m_nLocalID);  // a local id sorts before none
    EXPECT_EQ(10, list[2].cmd->m_nID);
    EXPECT_EQ(90, list[3].cmd->m_nID);
    EXPECT_EQ("B", list[4].cmd->m_strSessionTag);
    EXPECT_EQ(4, KQ::searchCommand(makeKeyed("B", INVALID_INT, 1), list, KQ::SEARCH_EXACT));
    EXPECT_EQ(-1, KQ::searchCommand(makeKeyed("A", INVALID_INT, 50), list, KQ::SEARCH_EXACT));
    // Id 50 belongs between 10 at index 2 and 90 at index 3, so the insert position is 3, while
    // the exact search gives -1.
    EXPECT_EQ(3, KQ::searchCommand(makeKeyed("A", INVALID_INT, 50), list, KQ::SEARCH_INSERT));
    EXPECT_EQ(0, KQ::searchCommand(makeKeyed("A", 1, 1), CommandInfoList(), KQ::SEARCH_INSERT));
    EXPECT_EQ(-1, KQ::searchCommand(makeKeyed("A", 1, 1), CommandInfoList(), KQ::SEARCH_EXACT));
}

TEST(CommandListTest, RowKeyJoinsIdLocalIdAndTag) {
    EXPECT_EQ("5__7__T", KQ::commandRowKey(makeKeyed("T", 7, 5)));
    // One argument fills both number places, and the empty tag leaves the key ending in the
    // separator.
    EXPECT_EQ(QString("%1__%1__").arg(INVALID_INT), KQ::commandRowKey(COrderCommandPtr()));
}

}  // namespace
}  // namespace zavodurez
