// A writer killed with SIGKILL right after a flush loses nothing it was told was committed, and
// leaves a file that opens cleanly.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "KeepsakeFixture.h"

namespace {

using keepsake_test::kTradeTable;

// Runs the writer child on `db` and kills it once it reports at least `target` committed rounds;
// returns the last count it reported (0 on failure, with a test failure recorded).
int runAndKillWriter(const std::string& db, int target) {
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return 0;
    }
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        execl(KEEPSAKE_CRASH_WRITER, KEEPSAKE_CRASH_WRITER, db.c_str(), fd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    int committed = 0;
    std::string pending;
    while (committed < target) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 60000) <= 0) break;  // a minute without a report: the child is stuck
        char buf[256];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;  // child gone
        pending.append(buf, static_cast<size_t>(n));
        size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            committed = std::atoi(pending.substr(10, nl - 10).c_str());  // after "committed "
            pending.erase(0, nl + 1);
        }
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(fds[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer ended on its own, status " << status;
    EXPECT_GE(committed, target);
    return committed;
}

TEST(KeepsakeCrashRecovery, AcknowledgedWritesSurviveSigkill) {
    keepsake_test::ScratchDir dir;
    const std::string db = dir.file("crash.db");
    const int committed = runAndKillWriter(db, 600);
    ASSERT_GT(committed, 0);

    persist::CPersistService service;
    utils::YVError e = service.init(db);
    ASSERT_TRUE(e.isSuccess()) << e.toString();

    std::map<std::string, bson::BSONObj> hash;
    ASSERT_TRUE(service.readHashDatas("99999999____acc____newcost", hash, kTradeTable, false));
    std::set<std::string> ids;
    EXPECT_GE(service.readSetStrDatas("99999999____acc____newcostids", ids, kTradeTable), committed);
    int missing = 0;
    for (int round = 0; round < committed; ++round) {
        const std::string n = std::to_string(round);
        if (service.readData(kTradeTable, "value____" + n)["round"].numberInt() != round) ++missing;
        if (hash["field" + n]["round"].numberInt() != round) ++missing;
        if (!ids.count("id" + n)) ++missing;
    }
    EXPECT_EQ(missing, 0) << "of " << committed << " acknowledged rounds";

    // The list is replaced whole every round: what is there is one complete write.
    std::vector<bson::BSONObj> list;
    ASSERT_TRUE(service.readListDatas("list", list, 0, -1, ""));
    ASSERT_FALSE(list.empty());
    const int lastRound = list.front()["round"].numberInt();
    EXPECT_GE(lastRound, committed - 1);
    EXPECT_EQ(list.size(), static_cast<size_t>(lastRound % 7 + 1));
    for (const bson::BSONObj& d : list) EXPECT_EQ(d["round"].numberInt(), lastRound);
}

}  // namespace
