// The sample desk: loads the trading core, trades through the broker simulator and replays a
// trading morning of quotes with a small order plan, printing each order and deal, the funds
// after each, and a final table of positions and funds.
//
//   sample_desk [--config FILE] [--log-config FILE] [--persist FILE] [--report FILE] [--stay]
//               [--trading-day YYYYMMDD] [--quote-server HOST:PORT --platform N --until HH:MM:SS]
//               [--pictures FOLDER [--plugins FOLDER]]
// The configuration defaults to ../config/desk.conf, the log configuration to
// ../config/desk-log.properties, the persistence file to ../userdata/desk.db (relative to
// the working directory, the program's folder). A second run of the same day continues from
// the persistence file and says so in one line; the broker simulator keeps its books beside it
// ("<persistence file>.broker"), and one desk at a time works on a persistence file (a second
// one ends with one line and exit code 1). --trading-day pins the trading day (by default the
// exchanges' day of the clock). --quote-server takes the quotes by subscription from the quote
// server (platform N) instead of replaying the quote file; the morning ends once each
// instrument has quoted at or after --until.
// SIGINT or SIGTERM during the morning end it at its next quote: what it did is saved, and a
// restart continues it.
// --report writes every line to the file too, as it is printed (a guarded program's output is
// not seen); --stay keeps the desk up after the morning, as a host stays up, until SIGINT or
// SIGTERM. --pictures saves pictures of the instruction panel, one instruction's detail and the
// fair-trade panel at the end of the morning into the folder, one "pictures: PATH" line each,
// with the panel plug-ins of --plugins (by default the program's folder); pictures that cannot
// be taken are told in one line and end the program with exit code 1 after its morning.
// The last line of a morning is kMorningDone. A bad configuration or
// quote file ends it with one line naming the file and the line, and exit code 2, before
// anything starts (the persistence file is neither created nor opened).
#include <signal.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include <boost/filesystem.hpp>
#include <iostream>
#include <streambuf>
#include <string>

#include "Dealcore/base/data/store/AccountData.h"
#include "host/sample_desk/Desk.h"
#include "host/sample_desk/DeskConfig.h"
#include "host/sample_desk/DeskLock.h"
#include "host/sample_desk/DeskPictures.h"
#include "keepsake/PersistService.h"
#include "toolbox/DateTime.h"
#include "toolbox/DecimalText.h"
#include "toolbox/LogCenter.h"
#include "wirelay/RPCEngine.h"

namespace {

const char* const kDefaultConfig = "../config/desk.conf";
const char* const kDefaultLogConfig = "../config/desk-log.properties";
const char* const kDefaultPersist = "../userdata/desk.db";
const char* const kMorningDone = "the morning is done";
const char* const kMorningStopped = "stopped during the morning: what it did is saved, a restart continues it";
const char* const kUsage =
    "usage: sample_desk [--config FILE] [--log-config FILE] [--persist FILE] [--report FILE] [--stay] "
    "[--trading-day YYYYMMDD] [--quote-server HOST:PORT --platform N --until HH:MM:SS] "
    "[--pictures FOLDER [--plugins FOLDER]]\n";

// Seconds of the day of "HH:MM:SS"; -1 when it is not one.
int dayTimeOf(const std::string& text) {
    int h = 0, m = 0, s = 0;
    if (text.size() != 8 || text[2] != ':' || text[5] != ':' || !utils::parseDecimalInt(text.substr(0, 2), h) ||
        !utils::parseDecimalInt(text.substr(3, 2), m) || !utils::parseDecimalInt(text.substr(6, 2), s))
        return -1;
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return -1;
    return h * 3600 + m * 60 + s;
}

// The stop signals, taken by a thread of their own: a stop during the morning reaches the desk.
class StopWatch {
public:
    explicit StopWatch(const sigset_t& signals) : m_signals(signals) {
        sigaddset(&m_signals, SIGUSR1);
        m_thread = std::thread([this] {
            int sig = 0;
            sigwait(&m_signals, &sig);
            std::lock_guard<std::mutex> lock(m_mutex);
            if (sig != SIGUSR1) m_stopped = true;
            if (m_stopped && m_desk) m_desk->requestStop();
            m_wake.notify_all();
        });
    }
    // SIGUSR1 (blocked with the others) ends the wait when nobody stopped the desk.
    ~StopWatch() {
        pthread_kill(m_thread.native_handle(), SIGUSR1);
        m_thread.join();
    }
    void watch(zavodurez::host::Desk* desk) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_desk = desk;
        if (m_stopped && m_desk) m_desk->requestStop();
    }
    void waitForStop() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait(lock, [this] { return m_stopped; });
    }

private:
    sigset_t m_signals;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopped = false;
    zavodurez::host::Desk* m_desk = nullptr;
    std::thread m_thread;
};

// A day YYYYMMDD that the calendar has, or 0.
int tradingDayOf(const std::string& text) {
    int day = 0;
    if (text.size() != 8 || !utils::parseDecimalInt(text, day)) return 0;
    const int64_t seconds = utils::d8_datetimeToSecond(day, 0);
    return utils::d8_secondToDate(seconds) == day ? day : 0;
}

// Writes to standard output and, when open, to the report file; each line reaches the file
// as it ends.
class TeeBuf : public std::streambuf {
public:
    TeeBuf(std::streambuf* out, std::ofstream* file) : m_out(out), m_file(file) {}

protected:
    int overflow(int c) override {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        m_out->sputc(static_cast<char>(c));
        if (m_file) {
            m_file->put(static_cast<char>(c));
            if (c == '\n') m_file->flush();
        }
        if (c == '\n') m_out->pubsync();
        return c;
    }

private:
    std::streambuf* m_out;
    std::ofstream* m_file;
};

// A path as the user finds it: relative ones are the program folder's.
std::string shown(const std::string& path) {
    boost::system::error_code ec;
    const boost::filesystem::path full = boost::filesystem::weakly_canonical(boost::filesystem::absolute(path), ec);
    return ec ? path : full.string();
}

// The files the log configuration writes to (its ".File=" settings), for the final lines.
std::string logFilesOf(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::string files;
    while (std::getline(in, line)) {
        const size_t at = line.find(".File=");
        if (at == std::string::npos || line[0] == '#') continue;
        files += (files.empty() ? "" : ", ") + shown(line.substr(at + 6));
    }
    return files.empty() ? path : files;
}

// The folder of the running program.
std::string programFolder() {
    boost::system::error_code ec;
    const boost::filesystem::path self = boost::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : self.parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
    std::string path = kDefaultConfig;
    std::string logConfig = kDefaultLogConfig;
    std::string reportPath;
    std::string persistPath = kDefaultPersist;
    bool stay = false;
    std::string pictures;
    std::string plugins = programFolder();
    zavodurez::host::DeskOptions options;
    // Blocked before any thread starts, so that only the wait below takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigset_t blocked = stopSignals;
    sigaddset(&blocked, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--config" && i + 1 < argc) {
            path = argv[++i];
        } else if (a == "--log-config" && i + 1 < argc) {
            logConfig = argv[++i];
        } else if (a == "--persist" && i + 1 < argc) {
            persistPath = argv[++i];
        } else if (a == "--report" && i + 1 < argc) {
            reportPath = argv[++i];
        } else if (a == "--pictures" && i + 1 < argc) {
            pictures = argv[++i];
        } else if (a == "--plugins" && i + 1 < argc) {
            plugins = argv[++i];
        } else if (a == "--stay") {
            stay = true;
        } else if (a == "--quote-server" && i + 1 < argc) {
            options.quoteServer = argv[++i];
        } else if (a == "--platform" && i + 1 < argc) {
            if (!utils::parseDecimalInt(argv[++i], options.quotePlatform) || options.quotePlatform <= 0) {
                std::cerr << "sample_desk: bad platform '" << argv[i] << "'\n";
                return 2;
            }
        } else if (a == "--until" && i + 1 < argc) {
            options.morningEnd = dayTimeOf(argv[++i]);
            if (options.morningEnd < 0) {
                std::cerr << "sample_desk: bad time '" << argv[i] << "' (HH:MM:SS)\n";
                return 2;
            }
        } else if (a == "--trading-day" && i + 1 < argc) {
            options.tradingDay = tradingDayOf(argv[++i]);
            if (options.tradingDay == 0) {
                std::cerr << "sample_desk: bad trading day '" << argv[i] << "' (YYYYMMDD)\n";
                return 2;
            }
        } else {
            std::cerr << kUsage;
            return 2;
        }
    }
    if (!options.quoteServer.empty()) {
        const std::string::size_type colon = options.quoteServer.rfind(':');
        int port = 0;
        if (colon == std::string::npos || colon == 0 ||
            !utils::parseDecimalInt(options.quoteServer.substr(colon + 1), port) || port <= 0 || port > 65535) {
            std::cerr << "sample_desk: bad quote server address '" << options.quoteServer << "' (HOST:PORT)\n";
            return 2;
        }
        if (options.quotePlatform <= 0 || options.morningEnd < 0) {
            std::cerr << "sample_desk: --quote-server needs --platform and --until\n";
            return 2;
        }
    }
    zavodurez::host::DeskConfig config;
    try {
        config = zavodurez::host::readDeskConfig(path);
    } catch (const zavodurez::host::DeskConfigError& e) {
        std::cerr << "sample_desk: " << e.what() << "\n";
        return 2;
    }
    zavodurez::host::DeskLock lock;
    std::string why;
    if (!lock.acquire(persistPath, why)) {
        std::cerr << "sample_desk: " << why << "\n";
        return 1;
    }
    options.brokerBooks = persistPath + ".broker";
    std::ofstream reportFile;
    if (!reportPath.empty()) {
        reportFile.open(reportPath, std::ios::trunc);
        if (!reportFile) {
            std::cerr << "sample_desk: " << reportPath << ": cannot write the report\n";
            return 2;
        }
    }
    TeeBuf tee(std::cout.rdbuf(), reportFile.is_open() ? &reportFile : nullptr);
    std::ostream out(&tee);
    utils::logCenter()->init(logConfig, false);
    persist::CPersistService* persistence = persist::CPersistService::instance();
    const utils::YVError opened = persistence->init(persistPath);
    if (!opened.isSuccess()) {
        std::cerr << "sample_desk: " << persistPath << ": cannot open the persistence file: " << opened.errorMsg() << "\n";
        return 1;
    }
    net::RPCEngine::instance()->init("[app]\nio_threads=2\n");
    int refused = 0;
    bool picturesTaken = true;
    StopWatch stops(stopSignals);
    try {
        zavodurez::host::Desk desk(config, out, options);
        stops.watch(&desk);
        // Unwatched before the desk goes, however this block ends.
        struct Unwatch {
            StopWatch& stops;
            ~Unwatch() { stops.watch(nullptr); }
        } unwatch{stops};
        desk.start();
        if (!desk.stopRequested()) refused = desk.runMorning();
        if (desk.stopRequested()) {
            desk.suspend();
            out << kMorningStopped << std::endl;
        } else {
            desk.finish();
            out << desk.finalTable();
            if (!pictures.empty()) {
                zavodurez::host::DeskPictureRequest request;
                request.folder = pictures;
                request.pluginFolder = plugins;
                request.user = zavodurez::host::Desk::user();
                request.detailCommand = desk.richestInstruction();
                for (const zavodurez::host::DeskAccount& account : config.accounts)
                    request.accounts.push_back(desk.store(account.name)->getAccountInfo());
                try {
                    for (const std::string& picture : zavodurez::host::saveDeskPictures(request))
                        out << "pictures: " << shown(picture) << "\n";
                } catch (const std::runtime_error& e) {
                    picturesTaken = false;
                    out << e.what() << "\n";
                    std::cerr << "sample_desk: " << e.what() << "\n";
                }
            }
            out << "logs: " << logFilesOf(logConfig) << "; persistence: " << shown(persistPath) << "\n";
            out << "plan steps refused: " << refused << "\n" << kMorningDone << std::endl;
            if (stay) stops.waitForStop();
        }
    } catch (const std::exception& e) {
        std::cerr << "sample_desk: " << e.what() << "\n";
        net::RPCEngine::instance()->stop();
        persistence->shutdown();
        return 1;
    }
    net::RPCEngine::instance()->stop();
    persistence->shutdown();
    return picturesTaken ? 0 : 1;
}
