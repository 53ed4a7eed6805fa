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
#include <atomic>
#include <chrono>
#include <condition_variable>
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

}  // namespace

int main(int argc, char** argv) {
    mdapi::FrontServer::Options options;
    options.tradingDay = std::to_string(utils::secondsToDate(std::time(nullptr)));
    std::string replay;
    int intervalMs = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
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
        else {
            std::cerr << "unknown option " << k << " " << v << "\n";
            return 2;
        }
    }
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
    {
        std::lock_guard<std::mutex> lock(m);
        done = true;
    }
    cv.notify_all();
    if (ticker.joinable()) ticker.join();
    front.stop();
    return 0;
}
