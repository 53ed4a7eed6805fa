// The sample desk as a program on the shipped configuration and quotes: its final table
// against figures worked by hand, a second run that continues from the persistence file, and
// bad configurations refused with one line, a non-zero exit and no persistence file.
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <unistd.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <QImage>

#include "host/panel_host/PanelPicture.h"
#include "host/sample_desk/DeskConfig.h"
#include "support/ScratchDir.h"
#include "support/Wait.h"

extern char** environ;

namespace zavodurez {
namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

struct DeskRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Starts the desk with its standard output and error in NAME.out and NAME.err of the folder;
// the pid, or -1. With a memory bound the desk ends when it takes more.
pid_t spawnDesk(const testsupport::ScratchDir& dir, const std::string& name, const std::vector<std::string>& args,
                size_t memoryBound = 0) {
    const std::string outFile = dir.file(name + ".out");
    const std::string errFile = dir.file(name + ".err");
    std::vector<std::string> all = {SAMPLE_DESK_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    // Under a sanitizer its own bound: its shadow memory does not fit an address-space limit.
#if defined(__SANITIZE_ADDRESS__)
    const std::string sanitizerKey = "ASAN_OPTIONS=";
#elif defined(__SANITIZE_THREAD__)
    const std::string sanitizerKey = "TSAN_OPTIONS=";
#else
    const std::string sanitizerKey;
#endif
    const std::string sanitizerBound = memoryBound > 0 && !sanitizerKey.empty()
                                           ? "hard_rss_limit_mb=" + std::to_string(memoryBound >> 20)
                                           : std::string();
    std::vector<std::string> env;
    bool merged = false;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (!sanitizerBound.empty() && entry.compare(0, sanitizerKey.size(), sanitizerKey) == 0) {
            entry += ":" + sanitizerBound;
            merged = true;
        }
        env.push_back(entry);
    }
    if (!sanitizerBound.empty() && !merged) env.push_back(sanitizerKey + sanitizerBound);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    if (memoryBound > 0 && sanitizerKey.empty()) {
        const pid_t pid = fork();
        if (pid != 0) return pid;
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        const struct rlimit limit = {memoryBound, memoryBound};
        if (out < 0 || err < 0 || in < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// Waits for the desk started as NAME to end.
DeskRun endOf(const testsupport::ScratchDir& dir, const std::string& name, pid_t pid) {
    DeskRun run;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.out = readText(dir.file(name + ".out"));
    run.err = pid > 0 ? readText(dir.file(name + ".err")) : "not started";
    return run;
}

// Runs the desk to its end (no --stay: it exits once its morning is done).
DeskRun runDesk(const testsupport::ScratchDir& dir, const std::string& name, const std::vector<std::string>& args) {
    return endOf(dir, name, spawnDesk(dir, name, args));
}

// How often `text` stands in `all`.
size_t occurrences(const std::string& all, const std::string& text) {
    size_t count = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size())) ++count;
    return count;
}

// How often `text` stands in the file.
size_t countIn(const std::string& file, const std::string& text) { return occurrences(readText(file), text); }

std::vector<std::string> fields(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string f;
    while (in >> f) out.push_back(f);
    return out;
}

struct Position {
    int volume = 0;
    double openPrice = 0;
    double cost = 0;
    double profit = 0;
};
struct Funds {
    double balance = 0;
    double available = 0;
    double frozen = 0;
    double margin = 0;
    double commission = 0;
};

// The final table of a run's output: positions by "account market code side", funds by account.
struct Table {
    std::map<std::string, Position> positions;
    std::map<std::string, Funds> funds;
};

Table tableOf(const std::string& out) {
    Table table;
    std::istringstream in(out);
    std::string line;
    enum { NONE, POSITIONS, FUNDS } part = NONE;
    bool header = false;
    while (std::getline(in, line)) {
        if (line == "positions") {
            part = POSITIONS;
            header = true;
            table = Table();  // the last table counts
            continue;
        }
        if (line == "funds") {
            part = FUNDS;
            header = true;
            continue;
        }
        if (line.compare(0, 2, "  ") != 0) {
            part = NONE;
            continue;
        }
        if (header) {
            header = false;
            continue;
        }
        const std::vector<std::string> f = fields(line);
        if (part == POSITIONS && f.size() == 8) {
            Position p;
            p.volume = std::stoi(f[4]);
            p.openPrice = std::stod(f[5]);
            p.cost = std::stod(f[6]);
            p.profit = std::stod(f[7]);
            table.positions[f[0] + " " + f[1] + " " + f[2] + " " + f[3]] = p;
        } else if (part == FUNDS && f.size() == 7) {
            Funds x;
            x.balance = std::stod(f[1]);
            x.available = std::stod(f[2]);
            x.frozen = std::stod(f[3]);
            x.margin = std::stod(f[4]);
            x.commission = std::stod(f[5]);
            table.funds[f[0]] = x;
        }
    }
    return table;
}

const char* const kMorningDone = "the morning is done";
// The final table's lines of the plan's instructions: their tasks completed with one order each.
const char* const kInstructionDone = "  3 stock buy SZ 000001 1000 task 2 completed traded 1000 orders 1\n";
const char* const kScriptDone = "  7 stock sell SZ 000001 400 task 3 completed traded 400 orders 1\n";

// The program account: the algorithmic trade buys 2000 SH 600000 in three orders, 700 at 10.10,
// 1200 at 10.11 and 100 at 10.12 (20,214.00; commissions 2.12, 3.64 and 0.30, each deal's to
// the cent): cost 20,220.06, at the last quote (10.20) worth 20,400.
const double kProgramCost = 20220.06;
// The basket and sliced instructions, on the same account, run once the shipped configuration's
// switch is on: the basket buys 100 of each stock in one order each, the sliced trade 300
// SH 600000 in three orders.
bool basketAndSlicedOn() { return host::readDeskConfig(std::string(TS_SOURCE_DIR) + "/config/desk.conf").basketAndSliced; }
size_t plannedPositions() { return basketAndSlicedOn() ? 5 : 4; }
std::string brokerOrdersLine() { return "orders at the broker: " + std::to_string(basketAndSlicedOn() ? 14 : 9) + "\n"; }
// Its task is the fourth, after the basket's and the sliced trade's when they run.
std::string algorithmDone() {
    return std::string("  10 program buy SH 600000 2000 task ") + (basketAndSlicedOn() ? "6" : "4") +
           " completed traded 2000 orders 3\n";
}
const char* const kBasketDone = "  8 program buy SH 600000 200 task 4 completed traded 200 orders 2\n";
const char* const kSlicedDone = "  9 program buy SH 600000 300 task 5 completed traded 300 orders 3\n";

// Each line stands in the output, after the one before it.
void expectInOrder(const std::string& out, const std::vector<std::string>& lines) {
    size_t from = 0;
    for (const std::string& line : lines) {
        const size_t at = out.find(line, from);
        ASSERT_NE(std::string::npos, at) << "missing after the lines before it: " << line << "\n" << out;
        from = at + line.size();
    }
}

void expectSwitchedInstructions(const std::string& out) {
    if (!basketAndSlicedOn()) {
        EXPECT_EQ(std::string::npos, out.find("(a basket)")) << out;
        return;
    }
    EXPECT_NE(std::string::npos, out.find(kBasketDone)) << out;
    EXPECT_NE(std::string::npos, out.find(kSlicedDone)) << out;
}

class SampleDeskTest : public ::testing::Test {
protected:
    SampleDeskTest() : m_dir("sample-desk") {
        writeText(m_dir.file("log.properties"),
                  "log4j.rootLogger=INFO, desk\n"
                  "log4j.appender.desk=org.apache.log4j.FileAppender\n"
                  "log4j.appender.desk.File=" + m_dir.file("desk.log") + "\n"
                  "log4j.appender.desk.layout=org.apache.log4j.PatternLayout\n"
                  "log4j.appender.desk.layout.ConversionPattern=%m%n\n");
    }
    // The trading day is pinned: runs on either side of the exchanges' midnight are one day's.
    std::vector<std::string> args(const std::string& config) const { return argsWith(config, persistFile()); }
    std::vector<std::string> argsWith(const std::string& config, const std::string& persist) const {
        return {"--config",      config, "--log-config", m_dir.file("log.properties"), "--persist", persist,
                "--trading-day", kTradingDay};
    }
    static constexpr const char* kTradingDay = "20261228";
    std::string persistFile() const { return m_dir.file("desk.db"); }
    static std::string shipped(const std::string& name) { return std::string(TS_SOURCE_DIR) + "/config/" + name; }

    testsupport::ScratchDir m_dir;
};

// The lines of the output that begin with `head`, without it.
std::vector<std::string> linesAfter(const std::string& out, const std::string& head) {
    std::vector<std::string> found;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, head.size(), head) == 0) found.push_back(line.substr(head.size()));
    return found;
}

// Figures worked by hand from config/desk.conf and config/desk_quotes.csv.
// Stock (commission 0.0003): the buy of 3000 at 10.02 is placed at 09:31:00 against the
// 09:30:30 quote, 1200 at 10.01 (12,012.00, commission 3.6036); the 09:31:00 quote fills 1200
// at 10.02 (12,024.00, commission 3.6072); the rest (600) is cancelled at 09:40. The sale of
// 1000 at 10.05 at 10:00 brings 10,050.00 (commission 3.015). Cash: 1,000,000 - 24,036 -
// 7.2108 + 10,050 - 3.015 = 986,003.7742; commission 10.2258. Held 1400 at a cost of what was
// paid less what the sale brought: 24,043.2108 - 10,046.985 = 13,996.2258 (open price
// 9.9973); at the last quote (10.20) worth 14,280: profit 283.7742, balance 1,000,283.7742.
// Futures (multiple 5, margin 0.1, commission 0.00005): 2 lots opened at 68,520 (685,200,
// commission 34.26, margin 68,520), closed at 68,670 (686,700, commission 34.335): close
// profit 1,500, commission 68.595, balance 500,000 + 1,500 - 68.595 = 501,431.405, no margin.
// The sub-accounts: stockA trades the stock plan from its 400,000, futA the futures plan from
// its 200,000 (201,431.405 at the end), stockB nothing of its 300,000.
// The instruction (the stock account itself): the ordinary trade waits below its trigger of
// 12.50 until the 09:46:30 quote, then buys 1000 at the last price, 12.50 (12,500.00,
// commission 3.75): cost 12,503.75. The script sells 400 of them at 12.54 (5,016.00, commission
// 1.5048) at 10:34:30: 600 left at a cost of 12,503.75 - 5,014.4952 = 7,489.2548 (open price
// 12.4821), at the last quote (12.45) worth 7,470, profit -19.2548.
const double kStockACash = 986003.7742;
const double kStockACommission = 10.2258;
const double kScriptSale = 5016.0 - 1.5048;
const double kInstructionCost = 12503.75 - kScriptSale;
const double kInstructionWorth = 7470.0;
const double kStockCash = kStockACash - 12503.75 + kScriptSale;
const double kStockCommission = kStockACommission + 3.75 + 1.5048;
const double kStockCost = 13996.2258;
const double kStockProfit = 283.7742;
const double kFuturesBalance = 501431.405;
const double kFuturesCommission = 68.595;
const double kCent = 0.006;
// The core revalues the holdings at the quotes itself; its profit is held to two cents.
const double kTwoCents = 0.02;

void expectInstructionHeld(const Table& t) {
    const std::string key = "stock SZ 000001 long";
    ASSERT_EQ(1u, t.positions.count(key));
    const Position& held = t.positions.at(key);
    EXPECT_EQ(600, held.volume);
    EXPECT_NEAR(kInstructionCost, held.cost, kCent);
    EXPECT_NEAR(12.4821, held.openPrice, kCent);
    EXPECT_NEAR(kInstructionWorth - kInstructionCost, held.profit, kTwoCents);
}

void expectHeld(const Table& t, const std::string& account) {
    SCOPED_TRACE(account);
    const std::string key = account + " SH 600000 long";
    ASSERT_EQ(1u, t.positions.count(key));
    const Position& held = t.positions.at(key);
    EXPECT_EQ(1400, held.volume);
    EXPECT_NEAR(kStockCost, held.cost, kCent);
    EXPECT_NEAR(9.9973, held.openPrice, kCent);
    EXPECT_NEAR(kStockProfit, held.profit, kTwoCents);
}

TEST_F(SampleDeskTest, TheMorningMatchesTheHandFiguresAndASecondRunContinuesFromPersistence) {
    const DeskRun first = runDesk(m_dir, "first", args(shipped("desk.conf")));
    ASSERT_EQ(0, first.exitCode) << first.err;
    ASSERT_NE(std::string::npos, first.out.find(kMorningDone)) << first.out;
    const Table t = tableOf(first.out);
    // No figure of any line along the way is infinite or not a number.
    EXPECT_FALSE(std::regex_search(first.out, std::regex("(^|[ ,])-?(inf|nan)([ ,]|$)"))) << first.out;

    // The main accounts: the broker's money, the positions it pushes, the core's valuation.
    ASSERT_EQ(1u, t.funds.count("stock")) << first.out;
    EXPECT_NEAR(kStockCash, t.funds.at("stock").available, kCent);
    // Two holdings, each valued to two cents.
    EXPECT_NEAR(kStockCash + 14280.0 + kInstructionWorth, t.funds.at("stock").balance, 2 * kTwoCents);
    EXPECT_NEAR(kStockCommission, t.funds.at("stock").commission, kCent);
    EXPECT_NEAR(0.0, t.funds.at("stock").frozen, kCent);
    ASSERT_EQ(1u, t.funds.count("futures")) << first.out;
    EXPECT_NEAR(kFuturesBalance, t.funds.at("futures").balance, kCent);
    EXPECT_NEAR(kFuturesBalance, t.funds.at("futures").available, kCent);
    EXPECT_NEAR(kFuturesCommission, t.funds.at("futures").commission, kCent);
    EXPECT_NEAR(0.0, t.funds.at("futures").margin, kCent);
    expectHeld(t, "stock");
    expectInstructionHeld(t);
    EXPECT_EQ(0u, t.positions.count("futures SHFE cu2702 long"));

    // The sub-accounts.
    expectHeld(t, "stockA");
    EXPECT_EQ(0u, t.positions.count("stockB SH 600000 long"));
    EXPECT_EQ(0u, t.positions.count("futA SHFE cu2702 long"));
    EXPECT_EQ(plannedPositions(), t.positions.size());
    expectSwitchedInstructions(first.out);
    if (basketAndSlicedOn()) {
        ASSERT_EQ(1u, t.positions.count("program SH 600000 long"));
        EXPECT_EQ(2400, t.positions.at("program SH 600000 long").volume);
        ASSERT_EQ(1u, t.positions.count("program SZ 000001 long"));
        EXPECT_EQ(100, t.positions.at("program SZ 000001 long").volume);
    } else {
        ASSERT_EQ(1u, t.positions.count("program SH 600000 long"));
        const Position& held = t.positions.at("program SH 600000 long");
        EXPECT_EQ(2000, held.volume);
        EXPECT_NEAR(kProgramCost, held.cost, kCent);
        // The core values three deals' holding: to two cents each.
        EXPECT_NEAR(20400.0 - kProgramCost, held.profit, 3 * kTwoCents);
        ASSERT_EQ(1u, t.funds.count("program"));
        EXPECT_NEAR(300000.0 - kProgramCost, t.funds.at("program").available, kCent);
    }
    // The algorithmic trade: its first order fills in part, the price leaves the rest, which is
    // cancelled and ordered again at the new price, twice.
    expectInOrder(first.out, {"plan: instruction 10: program buy SH 600000 2000 once the last price is up at 10.10 "
                              "(a price-triggered algorithmic trade)\n",
                              "program  buy SH 600000  700 @ 10.10  amount 7070.00",
                              "program  buy SH 600000  700/2000 @ 10.10  part cancelled\n",
                              "program  buy SH 600000  0/1300 @ 10.11  reported\n",
                              "program  buy SH 600000  1200 @ 10.11  amount 12132.00",
                              "program  buy SH 600000  1200/1300 @ 10.11  part cancelled\n",
                              "program  buy SH 600000  0/100 @ 10.12  reported\n",
                              "program  buy SH 600000  100 @ 10.12  amount 1012.00",
                              "completed, 2000/2000 traded: 任务完成\n"});
    EXPECT_NE(std::string::npos, first.out.find(algorithmDone())) << first.out;
    ASSERT_EQ(1u, t.funds.count("stockA"));
    EXPECT_NEAR(kStockACommission, t.funds.at("stockA").commission, kCent);
    ASSERT_EQ(1u, t.funds.count("stockB"));
    EXPECT_NEAR(300000.0, t.funds.at("stockB").available, kCent);
    EXPECT_NEAR(0.0, t.funds.at("stockB").commission, kCent);
    ASSERT_EQ(1u, t.funds.count("futA"));
    EXPECT_NEAR(200000.0 + 1500.0 - kFuturesCommission, t.funds.at("futA").available, kCent);
    EXPECT_NEAR(200000.0 + 1500.0 - kFuturesCommission, t.funds.at("futA").balance, kCent);
    EXPECT_NEAR(kFuturesCommission, t.funds.at("futA").commission, kCent);
    EXPECT_NEAR(0.0, t.funds.at("futA").margin, kCent);

    // The instruction's progress in order: below its trigger, its order and deal, completed;
    // the statistics mirrored the task's last message into the instruction.
    expectInOrder(first.out,
                  {"instruction 3 (task 2): running, 0/1000 traded: [880001] [SZ____000001] 最新价12.4900, "
                   "向上触价12.5000未达到, 暂缓报单!\n",
                   "stock  buy SZ 000001  0/1000 @ 12.50  reported\n",
                   "stock  buy SZ 000001  1000 @ 12.50  amount 12500.00  commission 3.75\n",
                   "instruction 3 (task 2): completed, 1000/1000 traded: 任务完成\n"});
    EXPECT_NE(std::string::npos, first.out.find(kInstructionDone)) << first.out;
    EXPECT_EQ(basketAndSlicedOn() ? 5u : 3u, occurrences(first.out, "    instruction message: 任务完成\n")) << first.out;
    // The script's order: placed once the last price reached its limit, resting below the bid,
    // then filled; the script completes its task.
    expectInOrder(first.out, {"plan: instruction 7: stock sell SZ 000001 400 @ 12.54 (the script desk_limit.lua)\n",
                              "stock  sell SZ 000001  0/400 @ 12.54  reported\n",
                              "stock  sell SZ 000001  400 @ 12.54  amount 5016.00  commission 1.50\n",
                              "instruction 7 (task 3): completed, 400/400 traded: 任务完成\n"});
    EXPECT_NE(std::string::npos, first.out.find(kScriptDone)) << first.out;
    EXPECT_TRUE(std::regex_search(first.out, std::regex("\ntask statistics: [0-9]+ instructions followed, [1-9][0-9]* task "
                                                        "messages mirrored into them, [1-9][0-9]* task records handed "
                                                        "out; stop-profit/stop-loss watch off\n")))
        << first.out;
    EXPECT_TRUE(std::regex_search(first.out, std::regex("\ntask workers: [1-9][0-9]* threads, 0 running, 0 waiting\n")))
        << first.out;

    // A restart: the same positions and costs come back, the task with its orders, and the
    // plan is not traded again.
    const DeskRun second = runDesk(m_dir, "second", args(shipped("desk.conf")));
    ASSERT_EQ(0, second.exitCode) << second.err;
    EXPECT_NE(std::string::npos, second.out.find("continuing from persistence")) << second.out;
    EXPECT_NE(std::string::npos, second.out.find("with 4 orders")) << second.out;
    EXPECT_NE(std::string::npos, second.out.find(basketAndSlicedOn() ? "5 instructions with their tasks"
                                                                      : "3 instructions with their tasks"))
        << second.out;
    EXPECT_NE(std::string::npos, second.out.find(algorithmDone())) << second.out;
    EXPECT_NE(std::string::npos, second.out.find(kInstructionDone)) << second.out;
    EXPECT_NE(std::string::npos, second.out.find(kScriptDone)) << second.out;
    EXPECT_EQ(basketAndSlicedOn() ? 5u : 3u, occurrences(second.out, "    instruction message: 任务完成\n")) << second.out;
    EXPECT_EQ(std::string::npos, second.out.find("plan:")) << second.out;
    const Table u = tableOf(second.out);
    EXPECT_EQ(plannedPositions(), u.positions.size()) << second.out;
    expectSwitchedInstructions(second.out);
    expectHeld(u, "stock");
    expectInstructionHeld(u);
    expectHeld(u, "stockA");
    for (const char* account : {"stock", "futures", "stockA", "stockB", "futA", "program"}) {
        SCOPED_TRACE(account);
        ASSERT_EQ(1u, u.funds.count(account));
        EXPECT_NEAR(t.funds.at(account).balance, u.funds.at(account).balance, kCent);
        EXPECT_NEAR(t.funds.at(account).commission, u.funds.at(account).commission, kCent);
    }
    for (const char* account : {"stock", "futures", "stockB", "futA", "program"}) {
        SCOPED_TRACE(account);
        EXPECT_NEAR(t.funds.at(account).available, u.funds.at(account).available, kCent);
    }

    // The money stockA spent on the buy and got from the sale, with the commissions.
    const double stockAAvailable = 400000.0 - 24036.0 + 10050.0 - kStockACommission;
    EXPECT_NEAR(stockAAvailable, t.funds.at("stockA").available, kCent);
    EXPECT_NEAR(stockAAvailable, u.funds.at("stockA").available, kCent);
}

// Every position and funds figure of two final tables, to the cent.
void expectSameTable(const Table& want, const Table& got) {
    ASSERT_EQ(want.positions.size(), got.positions.size());
    for (const auto& p : want.positions) {
        SCOPED_TRACE(p.first);
        ASSERT_EQ(1u, got.positions.count(p.first));
        const Position& g = got.positions.at(p.first);
        EXPECT_EQ(p.second.volume, g.volume);
        EXPECT_NEAR(p.second.openPrice, g.openPrice, kCent);
        EXPECT_NEAR(p.second.cost, g.cost, kCent);
        EXPECT_NEAR(p.second.profit, g.profit, kCent);
    }
    ASSERT_EQ(want.funds.size(), got.funds.size());
    for (const auto& f : want.funds) {
        SCOPED_TRACE(f.first);
        ASSERT_EQ(1u, got.funds.count(f.first));
        const Funds& g = got.funds.at(f.first);
        EXPECT_NEAR(f.second.balance, g.balance, kCent);
        EXPECT_NEAR(f.second.available, g.available, kCent);
        EXPECT_NEAR(f.second.frozen, g.frozen, kCent);
        EXPECT_NEAR(f.second.margin, g.margin, kCent);
        EXPECT_NEAR(f.second.commission, g.commission, kCent);
    }
}

// A generous bound for a morning that takes about a second: the waits end on what the desk prints.
const std::chrono::seconds kMorningBound(120);

TEST_F(SampleDeskTest, KilledAnywhereInItsMorningTheDeskEndsItAsAnUninterruptedOneWithEachOrderOnce) {
    const std::string conf = shipped("desk.conf");
    const DeskRun whole = runDesk(m_dir, "whole", argsWith(conf, m_dir.file("whole.db")));
    ASSERT_EQ(0, whole.exitCode) << whole.err;
    const Table want = tableOf(whole.out);
    ASSERT_EQ(plannedPositions(), want.positions.size()) << whole.out;
    ASSERT_EQ(6u, want.funds.size()) << whole.out;

    struct KillPoint {
        const char* name;
        const char* line;  // killed once the desk has printed it so often
        size_t times;
    };
    const KillPoint points[] = {
        {"early, the task just saved", "of the plan is kept", 1},
        {"the first order placed", "plan: ", 1},
        {"between the first fill and its next quote", "deal ", 1},
        {"the cancel sent", "cancels the rest", 1},
        {"the instruction's task started", "plan: instruction", 1},
        {"the instruction waiting for its trigger", "向上触价", 2},
        {"the instruction's fill", "deal ", 3},
        {"between the sale's fill and its next quote", "deal ", 5},
        {"mid-morning, the futures open", "replaying quotes: 216/", 1},
        {"the futures closed", "deal ", 6},
        {"the script's task started", "(the script desk_limit.lua)", 1},
        {"the script's order resting", "sell SZ 000001  0/400", 1},
        {"the script's fill", "deal ", 7},

        {"at the end", kMorningDone, 1},
    };
    int n = 0;
    for (const KillPoint& point : points) {
        SCOPED_TRACE(point.name);
        const std::string name = "killed" + std::to_string(++n);
        const std::string persist = m_dir.file(name + ".db");
        const pid_t pid = spawnDesk(m_dir, name, argsWith(conf, persist));
        ASSERT_GT(pid, 0);
        const std::string out = m_dir.file(name + ".out");
        const bool reached = testsupport::waitUntil([&] { return countIn(out, point.line) >= point.times; }, kMorningBound);
        kill(pid, SIGKILL);
        const DeskRun killed = endOf(m_dir, name, pid);
        ASSERT_TRUE(reached) << killed.out << killed.err;
        for (int restart = 1; restart <= 2; ++restart) {
            SCOPED_TRACE("restart " + std::to_string(restart));
            const DeskRun run = runDesk(m_dir, name + "-" + std::to_string(restart), argsWith(conf, persist));
            ASSERT_EQ(0, run.exitCode) << run.err;
            EXPECT_NE(std::string::npos, run.out.find("continuing from persistence")) << run.out;
            EXPECT_NE(std::string::npos, run.out.find("positions of stock agree with the broker's")) << run.out;
            EXPECT_NE(std::string::npos, run.out.find("positions of futures agree with the broker's")) << run.out;
            expectSameTable(want, tableOf(run.out));
            // Four plan orders and one of each instruction: none placed twice, none left out.
            EXPECT_NE(std::string::npos, run.out.find(brokerOrdersLine())) << run.out;
            EXPECT_NE(std::string::npos, run.out.find(kInstructionDone)) << run.out;
            EXPECT_NE(std::string::npos, run.out.find(kScriptDone)) << run.out;
            EXPECT_NE(std::string::npos, run.out.find(algorithmDone())) << run.out;
        }
    }
}

// A shortened morning: the shipped accounts and instruments, the algorithmic trade (the plan's
// one step) and the fair-trade instruction, on the shipped quotes of 11:20 to 11:25.
std::string shortMorning(const testsupport::ScratchDir& dir, const std::string& name, bool fairTrade) {
    std::istringstream conf(readText(std::string(TS_SOURCE_DIR) + "/config/desk.conf"));
    std::string text = "quotes short_quotes.csv\n";
    std::string line;
    while (std::getline(conf, line)) {
        const std::string kind = line.substr(0, line.find(' '));
        if (kind == "account" || kind == "subaccount" || kind == "instrument" || kind == "algorithm" ||
            (fairTrade && kind == "fair_trade"))
            text += line + "\n";
    }
    writeText(dir.file(name), text);
    std::istringstream quotes(readText(std::string(TS_SOURCE_DIR) + "/config/desk_quotes.csv"));
    std::string shortQuotes;
    while (std::getline(quotes, line))
        if (line.compare(0, 8, "11:20:00") >= 0 && line.compare(0, 8, "11:25:00") <= 0) shortQuotes += line + "\n";
    writeText(dir.file("short_quotes.csv"), shortQuotes);
    return dir.file(name);
}

TEST_F(SampleDeskTest, AShortMorningEndsWithPicturesOfItsPanels) {
    std::vector<std::string> pictured = args(shortMorning(m_dir, "short.conf", true));
    pictured.insert(pictured.end(), {"--pictures", m_dir.file("pictures")});
    const DeskRun run = runDesk(m_dir, "pictured", pictured);
    ASSERT_EQ(0, run.exitCode) << run.err << run.out;
    EXPECT_NE(std::string::npos, run.out.find("  1 program buy SH 600000 2000 task 2 completed traded 2000 orders 3\n"))
        << run.out;
    // One line a picture, before the morning's last line: each picture shows something.
    const std::vector<std::string> paths = linesAfter(run.out, "pictures: ");
    const std::vector<std::string> names = {"instructions.png", "instruction-detail.png", "fair-trade.png"};
    ASSERT_EQ(names.size(), paths.size()) << run.out;
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(m_dir.file("pictures/" + names[i]), paths[i]);
        const QImage image(QString::fromStdString(paths[i]));
        ASSERT_FALSE(image.isNull());
        EXPECT_FALSE(host::isBlankPicture(image));
    }
    EXPECT_LT(run.out.find("pictures: "), run.out.find(kMorningDone)) << run.out;
}

TEST_F(SampleDeskTest, PicturesThatCannotBeTakenAreToldAndTheMorningStillEnds) {
    writeText(m_dir.file("plain"), "a file, no folder");
    boost::filesystem::create_directories(m_dir.file("empty"));
    struct Case {
        const char* name;
        std::string config;
        std::vector<std::string> options;
        std::string line;  // in the one line on standard error
    };
    const std::vector<Case> cases = {
        {"no plug-ins in the folder", shortMorning(m_dir, "short.conf", true),
         {"--pictures", m_dir.file("pictures"), "--plugins", m_dir.file("empty")},
         m_dir.file("empty") + "/libBriefboard.so"},
        {"a folder that cannot be made", shortMorning(m_dir, "short.conf", true), {"--pictures", m_dir.file("plain/pictures")},
         "pictures: " + m_dir.file("plain/pictures") + ": cannot make the folder"},
        {"no fair-trade instruction to show", shortMorning(m_dir, "unfair.conf", false),
         {"--pictures", m_dir.file("pictures")}, "pictures: the fair-trade panel shows no instruction"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "unpictured" + std::to_string(++n);
        std::vector<std::string> options = argsWith(c.config, m_dir.file(name + ".db"));
        options.insert(options.end(), c.options.begin(), c.options.end());
        const DeskRun run = runDesk(m_dir, name, options);
        EXPECT_EQ(1, run.exitCode);
        EXPECT_EQ(1, std::count(run.err.begin(), run.err.end(), '\n')) << run.err;
        EXPECT_NE(std::string::npos, run.err.find(c.line)) << run.err;
        EXPECT_NE(std::string::npos, run.out.find(kMorningDone)) << run.out;
        EXPECT_NE(std::string::npos, run.out.find("completed traded 2000 orders 3\n")) << run.out;
    }
}

TEST_F(SampleDeskTest, ASecondDeskOnOnePersistenceFileRefusesToStart) {
    std::vector<std::string> staying = args(shipped("desk.conf"));
    staying.push_back("--stay");
    const pid_t first = spawnDesk(m_dir, "first", staying);
    ASSERT_GT(first, 0);
    const bool up = testsupport::waitUntil([&] { return countIn(m_dir.file("first.out"), kMorningDone) > 0; },
                                           kMorningBound);
    const std::string books = readText(persistFile() + ".broker");

    const DeskRun second = runDesk(m_dir, "second", args(shipped("desk.conf")));
    kill(first, SIGTERM);
    const DeskRun firstRun = endOf(m_dir, "first", first);
    ASSERT_TRUE(up) << firstRun.out << firstRun.err;
    EXPECT_EQ(0, firstRun.exitCode) << firstRun.err;
    EXPECT_EQ(1, second.exitCode);
    EXPECT_EQ(1, std::count(second.err.begin(), second.err.end(), '\n')) << second.err;
    EXPECT_NE(std::string::npos, second.err.find(persistFile() + ": another desk works on this persistence file (pid " +
                                                 std::to_string(first) + ")"))
        << second.err;
    EXPECT_EQ("", second.out);
    EXPECT_EQ(books, readText(persistFile() + ".broker"));
    // Once the first has ended, the next desk works on the file.
    const DeskRun third = runDesk(m_dir, "third", args(shipped("desk.conf")));
    EXPECT_EQ(0, third.exitCode) << third.err;
    EXPECT_NE(std::string::npos, third.out.find(brokerOrdersLine())) << third.out;
}

TEST_F(SampleDeskTest, ADeviceOrAFolderNamedAsItsFilesIsRefusedUnread) {
    const std::string conf = readText(shipped("desk.conf"));
    auto withQuotes = [&](const std::string& name, const std::string& quotes) {
        std::string text = conf;
        const std::string from = "quotes     desk_quotes.csv";
        text.replace(text.find(from), from.size(), "quotes     " + quotes);
        writeText(m_dir.file(name), text);
        return m_dir.file(name);
    };
    struct Case {
        const char* name;
        std::string config;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"a device as the quote file", withQuotes("zero.conf", "/dev/zero"),
         "/dev/zero: the quote file is not a regular file"},
        {"a folder as the quote file", withQuotes("folder.conf", m_dir.path()),
         m_dir.path() + ": the quote file is not a regular file"},
        {"a device as the configuration", "/dev/zero", "/dev/zero: the configuration is not a regular file"},
    };
    // Read whole, the device would take every byte it is given: the bound ends such a desk.
    const size_t bound = size_t(1) << 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DeskRun run = endOf(m_dir, "device", spawnDesk(m_dir, "device", args(c.config), bound));
        EXPECT_EQ(2, run.exitCode) << run.err;
        EXPECT_EQ("sample_desk: " + c.line + "\n", run.err);
        EXPECT_FALSE(boost::filesystem::exists(persistFile()));
    }
}

// The morning recomputed from its deals: each account's money and holdings, valued at quotes.
class Recomputed {
public:
    explicit Recomputed(const host::DeskConfig& config) : m_config(config) {
        for (const host::DeskAccount& a : config.accounts) m_cash[a.name] = a.cash;
        for (const host::DeskSubAccount& s : config.subAccounts) m_cash[s.name] = s.cash;
    }

    // A deal line of a parent; it is also the deal of the sub-account whose plan trades it.
    void deal(const std::string& parent, bool buy, const std::string& market, const std::string& code, int volume,
              double price) {
        apply(parent, buy, market, code, volume, price);
        for (const host::DeskStep& step : m_config.plan) {
            const host::DeskSubAccount* sub = m_config.subAccount(step.account);
            if (sub && sub->parent == parent && step.market == market && step.code == code) {
                apply(sub->name, buy, market, code, volume, price);
                break;
            }
        }
    }
    // The last price of each instrument once `replayed` quotes have been replayed.
    void quotesUpTo(size_t replayed) {
        m_last.clear();
        for (size_t i = 0; i < replayed && i < m_config.quotes.size(); ++i)
            m_last[m_config.quotes[i].market + " " + m_config.quotes[i].code] = m_config.quotes[i].last;
    }
    double available(const std::string& account) const { return at(m_cash, account); }
    double commission(const std::string& account) const { return at(m_commission, account); }
    // What the holdings are worth at the last quotes, and their profit.
    double value(const std::string& account) const { return sumOver(account, false); }
    double profit(const std::string& account) const { return sumOver(account, true); }
    bool margin(const std::string& account) const { return tradingAccount(account).marginRate > 0; }
    const host::DeskAccount& tradingAccount(const std::string& account) const {
        return *m_config.tradingAccount(account);
    }

private:
    struct Held {
        int volume = 0;
        double cost = 0;  // stock: paid less what the sales brought in; futures: opening value
        int multiple = 1;
    };
    static double at(const std::map<std::string, double>& m, const std::string& key) {
        auto it = m.find(key);
        return it == m.end() ? 0.0 : it->second;
    }
    int multipleOf(const std::string& market, const std::string& code) const {
        for (const host::DeskInstrument& i : m_config.instruments)
            if (i.market == market && i.code == code) return i.multiple;
        return 1;
    }
    void apply(const std::string& account, bool buy, const std::string& market, const std::string& code, int volume,
               double price) {
        const host::DeskAccount& trading = tradingAccount(account);
        Held& held = m_held[account][market + " " + code];
        held.multiple = multipleOf(market, code);
        const double amount = price * volume * held.multiple;
        const double fee = amount * trading.commissionRate;
        m_commission[account] += fee;
        if (trading.marginRate > 0) {
            // The plan's futures open long and close it.
            if (buy) {
                held.cost += amount;
                held.volume += volume;
                m_cash[account] -= amount * trading.marginRate + fee;
            } else {
                const double share = held.cost * volume / held.volume;
                held.cost -= share;
                held.volume -= volume;
                m_cash[account] += share * trading.marginRate + amount - share - fee;
            }
        } else if (buy) {
            held.cost += amount + fee;
            held.volume += volume;
            m_cash[account] -= amount + fee;
        } else {
            held.cost -= amount - fee;
            held.volume -= volume;
            m_cash[account] += amount - fee;
        }
    }
    double sumOver(const std::string& account, bool profitOnly) const {
        double sum = 0;
        auto it = m_held.find(account);
        if (it == m_held.end()) return 0;
        for (const auto& h : it->second) {
            if (h.second.volume == 0) continue;
            const double worth = at(m_last, h.first) * h.second.volume * h.second.multiple;
            sum += profitOnly ? worth - h.second.cost : worth;
        }
        return sum;
    }

    const host::DeskConfig& m_config;
    std::map<std::string, double> m_cash;
    std::map<std::string, double> m_commission;
    std::map<std::string, std::map<std::string, Held> > m_held;
    std::map<std::string, double> m_last;
};

TEST_F(SampleDeskTest, EveryPrintedLineFollowsTheQuotesAndTheEndIsAFullRecomputation) {
    const host::DeskConfig config = host::readDeskConfig(shipped("desk.conf"));
    const DeskRun run = runDesk(m_dir, "morning", args(shipped("desk.conf")));
    ASSERT_EQ(0, run.exitCode) << run.err;
    Recomputed figures(config);
    const std::regex deal("^deal  \\S+  (\\S+)  (buy|sell) (\\S+) (\\S+)  (\\d+) @ ([0-9.]+) .*");
    const std::regex after("^    after quote (\\d+)/.*");
    const std::regex funds("^ +(\\S+): balance (-?[0-9.]+), available (-?[0-9.]+), frozen (-?[0-9.]+), margin "
                           "(-?[0-9.]+), position profit (-?[0-9.]+)$");
    // The printed figures are to the cent; the core's own commissions are too.
    const double kFewCents = 0.05;
    std::istringstream in(run.out);
    std::string line;
    int blocks = 0;
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_match(line, m, deal)) {
            figures.deal(m[1], m[2] == "buy", m[3], m[4], std::stoi(m[5]), std::stod(m[6]));
        } else if (std::regex_match(line, m, after)) {
            figures.quotesUpTo(std::stoul(m[1]));
            ++blocks;
        } else if (std::regex_match(line, m, funds)) {
            SCOPED_TRACE(line);
            const std::string account = m[1];
            const double balance = std::stod(m[2]);
            const double available = std::stod(m[3]);
            const double frozen = std::stod(m[4]);
            const double profit = std::stod(m[6]);
            // What the account holds is valued at the quotes of the line, fills or no fills: a
            // sub-account's holdings as its parent's, at every line.
            EXPECT_NEAR(figures.profit(account), profit, kFewCents);
            if (!figures.margin(account)) {
                EXPECT_NEAR(available + frozen + figures.value(account), balance, kFewCents);
            }
        }
    }
    // A block after each plan step and each progress line.
    EXPECT_GT(blocks, static_cast<int>(config.plan.size()) + 10) << run.out;

    // The end: every account and sub-account as its deals and the last quotes make it.
    figures.quotesUpTo(config.quotes.size());
    const Table t = tableOf(run.out);
    std::vector<std::string> names;
    for (const host::DeskAccount& a : config.accounts) names.push_back(a.name);
    for (const host::DeskSubAccount& s : config.subAccounts) names.push_back(s.name);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_EQ(1u, t.funds.count(name)) << run.out;
        const Funds& f = t.funds.at(name);
        EXPECT_NEAR(figures.commission(name), f.commission, kFewCents);
        EXPECT_NEAR(figures.available(name), f.available, kFewCents);
        EXPECT_NEAR(figures.available(name) + figures.value(name), f.balance, kFewCents);
        double heldProfit = 0;
        for (const auto& p : t.positions)
            if (p.first.compare(0, name.size() + 1, name + " ") == 0) heldProfit += p.second.profit;
        EXPECT_NEAR(figures.profit(name), heldProfit, kFewCents);
    }
}

TEST_F(SampleDeskTest, BadConfigurationsEndWithOneLineAndWriteNothing) {
    const std::string conf = readText(shipped("desk.conf"));
    const std::string quotes = readText(shipped("desk_quotes.csv"));
    writeText(m_dir.file("desk_quotes.csv"), quotes);
    writeText(m_dir.file("bad_quotes.csv"), quotes.substr(0, quotes.find('\n') + 1) +
                                                 "09:30:00,SH,600000,10.00,9.99,800,ten,700\n" +
                                                 quotes.substr(quotes.find('\n') + 1));
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = conf;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    writeText(m_dir.file("unknown_broker.conf"), replaced("account    futures  1", "account    futures  7"));
    writeText(m_dir.file("bad_quote_line.conf"), replaced("quotes     desk_quotes.csv", "quotes     bad_quotes.csv"));
    writeText(m_dir.file("missing_quotes.conf"), replaced("quotes     desk_quotes.csv", "quotes     none.csv"));

    struct Case {
        const char* name;
        std::string config;
        std::string line;  // the one line on standard error
        std::vector<std::string> extra = {};  // arguments after the usual ones
    };
    const std::vector<Case> cases = {
        {"missing configuration", m_dir.file("absent.conf"), m_dir.file("absent.conf") + ": cannot open the configuration"},
        {"unknown broker type", m_dir.file("unknown_broker.conf"),
         m_dir.file("unknown_broker.conf") + ":4: unknown broker type '7'"},
        {"bad quote line", m_dir.file("bad_quote_line.conf"), m_dir.file("bad_quotes.csv") + ":2: bad price 'ten'"},
        {"missing quote file", m_dir.file("missing_quotes.conf"), m_dir.file("none.csv") + ": cannot open the quote file"},
        {"quote server without its platform", shipped("desk.conf"), "--quote-server needs --platform and --until",
         {"--quote-server", "127.0.0.1:17601", "--until", "11:30:00"}},
        {"quote server address without a port", shipped("desk.conf"), "bad quote server address '127.0.0.1'",
         {"--quote-server", "127.0.0.1", "--platform", "20001", "--until", "11:30:00"}},
        {"morning end out of the day", shipped("desk.conf"), "bad time '24:00:00'",
         {"--quote-server", "127.0.0.1:17601", "--platform", "20001", "--until", "24:00:00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> all = args(c.config);
        all.insert(all.end(), c.extra.begin(), c.extra.end());
        const DeskRun run = runDesk(m_dir, "bad", all);
        EXPECT_NE(0, run.exitCode);
        EXPECT_EQ(1, std::count(run.err.begin(), run.err.end(), '\n')) << run.err;
        EXPECT_NE(std::string::npos, run.err.find(c.line)) << run.err;
        EXPECT_EQ(std::string::npos, run.out.find("plan:")) << run.out;
        EXPECT_FALSE(boost::filesystem::exists(persistFile()));
    }
    // A persistence file that is there already is not touched either.
    writeText(persistFile(), "kept as it is");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> all = args(c.config);
        all.insert(all.end(), c.extra.begin(), c.extra.end());
        EXPECT_NE(0, runDesk(m_dir, "bad", all).exitCode);
        EXPECT_EQ("kept as it is", readText(persistFile()));
    }
}

}  // namespace
}  // namespace zavodurez
