// Child of keepsake_crash_recovery_test: keeps queueing writes and, after each flush, reports on
// the given descriptor how many rounds are committed ("committed <n>\n"), until it is killed.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "keepsake/PersistService.h"

// Queues a value, a hash field, a growing set and a list in each round, and after every 25 rounds
// flushes and then writes the count to the descriptor. The loop has no end of its own: it stops
// when the process is killed or a report cannot be written whole. Exit codes are 2 for wrong
// arguments, 1 for a failed init and 3 for a failed report.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <db path> <report fd>\n", argv[0]);
        return 2;
    }
    const int fd = std::atoi(argv[2]);
    persist::CPersistService service;
    utils::YVError e = service.init(argv[1]);
    if (!e.isSuccess()) {
        std::fprintf(stderr, "init failed: %s\n", e.toString().c_str());
        return 1;
    }
    const int roundsPerReport = 25;
    std::set<std::string> ids;
    for (int round = 0;; ++round) {
        const std::string n = std::to_string(round);
        bson::BSONObjBuilder b;
        b.append("round", round);
        bson::BSONObj doc = b.obj();
        service.asyncWriteData("ZwTradeData", "value____" + n, doc, false);
        service.asyncWriteHashDatas("99999999____acc____newcost", {"field" + n}, {doc}, false, "ZwTradeData", false);
        ids.insert("id" + n);
        service.asyncWriteSetStrDatas("99999999____acc____newcostids", ids, "ZwTradeData");
        // The length follows from the round, so a reader can recognise a whole list: round 9 gives
        // 9 % 7 + 1 = 3 copies.
        const std::vector<bson::BSONObj> items(static_cast<size_t>(round % 7 + 1), doc);
        service.asyncWriteListDatas("list", items, false, "");
        if ((round + 1) % roundsPerReport == 0) {
            // Must come before the report, because the count promises committed rounds, not queued
            // ones.
            service.flush();
            std::string line = "committed " + std::to_string(round + 1) + "\n";
            if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 3;
        }
    }
}
