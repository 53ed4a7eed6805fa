// The simulated market-data front as a program. Prints "ready port=N" once it listens, then
// one line per event of its sessions, and reads commands from its standard input:
//   play            sends every record of the replay file once, in order ("played N")
//   burst N         sends N records, walking the file round ("sent N")
//   record TEXT     sends one record written as the replay file writes it ("sent 1")
//   drop            drops every session ("dropped"); the clients reconnect by themselves
//   quit            ends (so does the end of the input)
// Options: --port P (0: any), --replay FILE (one record a line; blank lines and lines starting
// with '#' are skipped), --broker B --user U --password W (the accepted login; none: any),
// --trading-day YYYYMMDD (default today), --interval-ms N (also sends one record every N ms).
// A paced replay plays a trading session: --pace-ms N sends the replay file once, in order, one
// record every N ms, each once a session subscribes its instrument (the replay waits for one,
// so a client away meanwhile misses nothing), says "replayed N" at its end and then serves the
// last prices to whoever subscribes. --state FILE keeps the count of records played on the trading
// day: a front started again that day goes on from there instead of running the session back in time. --stay keeps
// the front up after its input ends, until SIGINT or SIGTERM (a guarded program's input is
// empty).
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mdapi/DepthText.h"
#include "mdapi/front/FrontServer.h"
#include "toolbox/DateTime.h"
#include "toolbox/DecimalText.h"
#include "toolbox/StringUtil.h"

namespace {

std::mutex g_out;

void say(const std::string& line) {
    std::lock_guard<std::mutex> lock(g_out);
    std::cout << line << std::endl;
}

bool readReplay(const std::string& path, std::vector<CThostFtdcDepthMarketDataField>& records) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << "cannot read " << path << "\n";
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        line = utils::trim(line);
        if (line.empty() || line[0] == '#') continue;
        CThostFtdcDepthMarketDataField d;
        std::string error;
        if (!mdapi::depthFromText(line, d, error)) {
            std::cerr << path << ":" << number << ": " << error << "\n";
            return false;
        }
        records.push_back(d);
    }
    return true;
}

// The count of records a paced replay has played on the trading day ("DAY COUNT"); 0 without a
// readable state file or for another day.
std::size_t readPosition(const std::string& path, const std::string& day) {
    std::ifstream in(path);
    std::string kept, text;
    int n = 0;
    if (!(in >> kept >> text) || kept != day || !utils::parseDecimalInt(text, n) || n < 0) return 0;
    return static_cast<std::size_t>(n);
}

// Written aside and renamed, so a front killed meanwhile leaves the old count or the new.
bool writePosition(const std::string& path, const std::string& day, std::size_t n) {
    const std::string aside = path + ".new";
    {
        std::ofstream out(aside, std::ios::trunc);
        if (!(out << day << " " << n << "\n")) return false;
    }
    return std::rename(aside.c_str(), path.c_str()) == 0;
}

std::string codeOf(const CThostFtdcDepthMarketDataField& d) {
    return std::string(d.InstrumentID, strnlen(d.InstrumentID, sizeof d.InstrumentID));
}

}  // namespace

int main(int argc, char** argv) {
    mdapi::FrontServer::Options options;
    options.tradingDay = std::to_string(utils::secondsToDate(std::time(nullptr)));
    std::string replay, statePath;
    int intervalMs = 0, paceMs = 0;
    bool stay = false;
    for (int i = 1; i < argc; i += 2) {
        const std::string k = argv[i];
        if (k == "--stay") {
            stay = true;
            --i;
            continue;
        }
        if (i + 1 >= argc) {
            std::cerr << "option " << k << " needs a value\n";
            return 2;
        }
        const std::string v = argv[i + 1];
        int n = 0;
        if (k == "--port" && utils::parseDecimalInt(v, n))
            options.port = static_cast<unsigned short>(n);
        else if (k == "--replay")
            replay = v;
        else if (k == "--broker")
            options.broker = v;
        else if (k == "--user")
            options.user = v;
        else if (k == "--password")
            options.password = v;
        else if (k == "--trading-day")
            options.tradingDay = v;
        else if (k == "--interval-ms" && utils::parseDecimalInt(v, n))
            intervalMs = n;
        else if (k == "--pace-ms" && utils::parseDecimalInt(v, n) && n > 0)
            paceMs = n;
        else if (k == "--state")
            statePath = v;
        else {
            std::cerr << "unknown option " << k << " " << v << "\n";
            return 2;
        }
    }
    if (paceMs > 0 && replay.empty()) {
        std::cerr << "--pace-ms needs a replay file\n";
        return 2;
    }
    // Blocked before any thread starts, so that only the wait at the end takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    if (stay) pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::vector<CThostFtdcDepthMarketDataField> records;
    if (!replay.empty() && !readReplay(replay, records)) return 2;
    mdapi::FrontServer front(options, say);
    if (!front.start()) {
        std::cerr << "cannot listen on port " << options.port << "\n";
        return 1;
    }
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread ticker;
    if (intervalMs > 0 && !records.empty()) {
        ticker = std::thread([&] {
            std::unique_lock<std::mutex> lock(m);
            for (std::size_t next = 0; !cv.wait_for(lock, std::chrono::milliseconds(intervalMs), [&] { return done; });)
                front.send(records[next++ % records.size()]);
        });
    }
    std::thread pacer;
    if (paceMs > 0) {
        std::size_t played = statePath.empty() ? 0 : std::min(readPosition(statePath, options.tradingDay), records.size());
        for (std::size_t i = 0; i < played; ++i) front.remember(records[i]);
        if (played > 0) say("continues after record " + std::to_string(played));
        pacer = std::thread([&, played]() mutable {
            std::unique_lock<std::mutex> lock(m);
            const auto pace = std::chrono::milliseconds(paceMs);
            while (played < records.size()) {
                if (cv.wait_for(lock, pace, [&] { return done; })) return;
                if (!front.wanted(codeOf(records[played]))) continue;
                front.send(records[played++]);
                if (!statePath.empty() && !writePosition(statePath, options.tradingDay, played))
                    say("error cannot write " + statePath);
            }
            say("replayed " + std::to_string(played));
        });
    }
    say("ready port=" + std::to_string(front.port()));
    std::string line;
    std::size_t next = 0;
    while (std::getline(std::cin, line)) {
        line = utils::trim(line);
        const std::string::size_type blank = line.find(' ');
        const std::string cmd = line.substr(0, blank);
        const std::string arg = blank == std::string::npos ? std::string() : utils::trim(line.substr(blank + 1));
        if (cmd == "quit") break;
        if (cmd == "play") {
            for (const auto& r : records) front.send(r);
            say("played " + std::to_string(records.size()));
        } else if (cmd == "burst") {
            int n = 0;
            if (!utils::parseDecimalInt(arg, n) || n < 0 || records.empty()) {
                say("error burst needs a count and a replay file");
                continue;
            }
            for (int i = 0; i < n; ++i) front.send(records[next++ % records.size()]);
            say("sent " + std::to_string(n));
        } else if (cmd == "record") {
            CThostFtdcDepthMarketDataField d;
            std::string error;
            if (!mdapi::depthFromText(arg, d, error)) {
                say("error " + error);
                continue;
            }
            front.send(d);
            say("sent 1");
        } else if (cmd == "drop") {
            front.dropAll();
            say("dropped");
        } else if (!cmd.empty()) {
            say("error unknown command " + cmd);
        }
    }
    if (stay) {
        int sig = 0;
        sigwait(&stopSignals, &sig);
    }
    {
        std::lock_guard<std::mutex> lock(m);
        done = true;
    }
    cv.notify_all();
    if (ticker.joinable()) ticker.join();
    if (pacer.joinable()) pacer.join();
    front.stop();
    return 0;
}
