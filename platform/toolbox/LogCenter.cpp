#include "toolbox/LogCenter.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <shared_mutex>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <iostream>

#include <map>

#include <log4cxx/appenderskeleton.h>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <log4cxx/basicconfigurator.h>
#include <log4cxx/helpers/bytearrayinputstream.h>
#include <log4cxx/helpers/optionconverter.h>
#include <log4cxx/helpers/properties.h>
#include <log4cxx/helpers/transcoder.h>
#include <log4cxx/consoleappender.h>
#include <log4cxx/fileappender.h>
#include <log4cxx/helpers/fileinputstream.h>
#include <log4cxx/helpers/pool.h>
#include <log4cxx/helpers/properties.h>
#include <log4cxx/helpers/writer.h>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/patternlayout.h>
#include <log4cxx/propertyconfigurator.h>
#include <log4cxx/spi/location/locationinfo.h>
#include <log4cxx/spi/loggerrepository.h>

#include "toolbox/DateTime.h"
#include "toolbox/SafeFile.h"

#include <boost/filesystem.hpp>
#include <ctime>

namespace utils {
namespace detail {
// Tells the first failure of the log once (defined below).
void tellLogFailure(const std::string& what);
}  // namespace detail
}  // namespace utils

namespace toolbox_log {

namespace helpers = log4cxx::helpers;  // the log4cxx object macros name it unqualified

// Stands in for an appender of the set-up: a failure of that appender (log4cxx throws from a
// write to a full disk) costs its line and is told once, and the logger's other appenders
// still get the line.
class FailSafeAppender : public log4cxx::AppenderSkeleton {
public:
    DECLARE_LOG4CXX_OBJECT(FailSafeAppender)
    BEGIN_LOG4CXX_CAST_MAP()
    LOG4CXX_CAST_ENTRY(FailSafeAppender)
    LOG4CXX_CAST_ENTRY_CHAIN(AppenderSkeleton)
    END_LOG4CXX_CAST_MAP()

    FailSafeAppender() = default;
    explicit FailSafeAppender(const log4cxx::AppenderPtr& inner) : m_inner(inner) { setName(inner->getName()); }

    void append(const log4cxx::spi::LoggingEventPtr& event, log4cxx::helpers::Pool& pool) override {
        try {
            m_inner->doAppend(event, pool);
        } catch (const std::exception& e) {
            utils::detail::tellLogFailure(e.what());
        } catch (...) {
            utils::detail::tellLogFailure("unknown failure");
        }
    }
    void close() override {
        try {
            m_inner->close();
        } catch (...) {
        }
    }
    bool requiresLayout() const override { return false; }
    const log4cxx::AppenderPtr& inner() const { return m_inner; }

private:
    log4cxx::AppenderPtr m_inner;
};

IMPLEMENT_LOG4CXX_OBJECT(FailSafeAppender)

}  // namespace toolbox_log

namespace helpers = log4cxx::helpers;  // the log4cxx object macros name it unqualified

// The console appender of the system: log4cxx's own converts every text through the locale on
// its way to the terminal ('?' for each non-ASCII character under the C locale); this one
// writes the UTF-8 bytes the text is. Configurations name it in place of ConsoleAppender
// (CLogCenter::init does so). At global scope: the registration macros name it unqualified.
class TsUtf8ConsoleAppender : public log4cxx::ConsoleAppender {
public:
    DECLARE_LOG4CXX_OBJECT(TsUtf8ConsoleAppender)
    BEGIN_LOG4CXX_CAST_MAP()
    LOG4CXX_CAST_ENTRY(TsUtf8ConsoleAppender)
    LOG4CXX_CAST_ENTRY_CHAIN(log4cxx::ConsoleAppender)
    END_LOG4CXX_CAST_MAP()

    void activateOptions(log4cxx::helpers::Pool& p) override;
};

// Its writer: the text's bytes to standard error or output.
class TsUtf8ConsoleBytes : public log4cxx::helpers::Writer {
public:
    DECLARE_LOG4CXX_OBJECT(TsUtf8ConsoleBytes)
    BEGIN_LOG4CXX_CAST_MAP()
    LOG4CXX_CAST_ENTRY(TsUtf8ConsoleBytes)
    LOG4CXX_CAST_ENTRY_CHAIN(log4cxx::helpers::Writer)
    END_LOG4CXX_CAST_MAP()

    explicit TsUtf8ConsoleBytes(FILE* f = stderr) : m_file(f) {}
    void close(log4cxx::helpers::Pool&) override {}
    void flush(log4cxx::helpers::Pool&) override { std::fflush(m_file); }
    void write(const log4cxx::LogString& text, log4cxx::helpers::Pool&) override {
        std::fwrite(text.data(), 1, text.size(), m_file);
    }

private:
    FILE* m_file;
};

void TsUtf8ConsoleAppender::activateOptions(log4cxx::helpers::Pool& p) {
    log4cxx::ConsoleAppender::activateOptions(p);
    const bool out = boost::algorithm::iequals(getTarget(), getSystemOut());
    setWriter(std::make_shared<TsUtf8ConsoleBytes>(out ? stdout : stderr));
}

IMPLEMENT_LOG4CXX_OBJECT(TsUtf8ConsoleAppender)
IMPLEMENT_LOG4CXX_OBJECT(TsUtf8ConsoleBytes)

namespace utils {

const char* const LOGGER_STD = "RIRezOver";
const char* const LOGGER_DBG = "YVDbgFile";
const char* const LOGGER_CONSOLE = "YVConsole";

namespace {

std::once_flag g_configured;
std::atomic<bool> g_explicitConfig{false};

// Every appender writes UTF-8, whatever the process locale (the log4cxx default encoding
// follows the locale and turns every other character into '?' under the C locale).
const log4cxx::logchar* const UTF8 = LOG4CXX_STR("UTF-8");
static_assert(std::is_same<log4cxx::LogString, std::string>::value, "log4cxx built with UTF-8 strings");

// The console (standard error) at info level, or the level of TS_LOG_LEVEL.
void installConsole() {
    log4cxx::LayoutPtr layout(new log4cxx::PatternLayout(LOG4CXX_STR("%d{yyyy-MM-dd HH:mm:ss.SSS} %-5p [%c] %m%n")));
    std::shared_ptr<TsUtf8ConsoleAppender> app(new TsUtf8ConsoleAppender());
    app->setLayout(layout);
    app->setTarget(log4cxx::ConsoleAppender::getSystemErr());
    log4cxx::helpers::Pool pool;
    app->activateOptions(pool);
    log4cxx::LoggerPtr root = log4cxx::Logger::getRootLogger();
    root->addAppender(app);
    const char* env = std::getenv("TS_LOG_LEVEL");
    int level = env ? std::atoi(env) : LOG_LEVEL_INFO;
    root->setLevel(log4cxx::Level::toLevel(level));
}

void configureDefault() {
    std::call_once(g_configured, [] {
        if (!g_explicitConfig.load()) installConsole();
    });
}

// Loggers resolved once. log4cxx keeps a logger object for the life of the process (a new
// configuration changes its levels and appenders in place), and isEnabledFor reads those
// live, so a resolved logger stays right across reloads and level changes. The three names
// of the system are found by address, any other by its text.
struct ResolvedLogger {
    std::atomic<log4cxx::Logger*> logger{nullptr};
    // Written once under g_resolveMutex and never freed: lines may be written while the
    // statics of the process are destroyed.
    log4cxx::LoggerPtr* keep = nullptr;
};
ResolvedLogger g_std, g_dbg, g_console;  // constant-initialised: usable from any static set-up
std::mutex g_resolveMutex;

// Loggers of other names; built on first use for the same reason.
struct NamedLoggers {
    std::shared_mutex mutex;
    std::map<std::string, log4cxx::LoggerPtr, std::less<>> byName;
};
NamedLoggers& namedLoggers() {
    static NamedLoggers* s_named = new NamedLoggers();  // outlives every static user
    return *s_named;
}

log4cxx::Logger* resolveSlow(ResolvedLogger& slot, const char* name) {
    configureDefault();
    std::lock_guard<std::mutex> lk(g_resolveMutex);
    if (!slot.keep) {
        slot.keep = new log4cxx::LoggerPtr(log4cxx::Logger::getLogger(name));
        slot.logger.store(slot.keep->get(), std::memory_order_release);
    }
    return slot.keep->get();
}

log4cxx::Logger* resolveNamed(const char* name) {
    NamedLoggers& named = namedLoggers();
    {
        std::shared_lock<std::shared_mutex> lk(named.mutex);
        auto it = named.byName.find(name);
        if (it != named.byName.end()) return it->second.get();
    }
    configureDefault();
    log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger(name);
    std::unique_lock<std::shared_mutex> lk(named.mutex);
    return named.byName.emplace(name, logger).first->second.get();
}

log4cxx::Logger* loggerOf(const char* name) {
    ResolvedLogger* slot = nullptr;
    if (!name || name == LOGGER_STD) {
        slot = &g_std;
        name = LOGGER_STD;
    } else if (name == LOGGER_DBG) {
        slot = &g_dbg;
    } else if (name == LOGGER_CONSOLE) {
        slot = &g_console;
    } else {
        return resolveNamed(name);
    }
    log4cxx::Logger* l = slot->logger.load(std::memory_order_acquire);
    return l ? l : resolveSlow(*slot, name);
}

// The level object of a level number, without building one per call for the standard ones
// (kept for the whole process: lines may be written while statics are destroyed).
struct StandardLevels {
    log4cxx::LevelPtr trace = log4cxx::Level::getTrace(), debug = log4cxx::Level::getDebug(),
                      info = log4cxx::Level::getInfo(), warn = log4cxx::Level::getWarn(),
                      error = log4cxx::Level::getError(), fatal = log4cxx::Level::getFatal();
};
const log4cxx::LevelPtr& levelOf(int level, log4cxx::LevelPtr& other) {
    static const StandardLevels* s_levels = new StandardLevels();
    switch (level) {
        case LOG_LEVEL_TRACE: return s_levels->trace;
        case LOG_LEVEL_DEBUG: return s_levels->debug;
        case LOG_LEVEL_INFO: return s_levels->info;
        case LOG_LEVEL_WARN: return s_levels->warn;
        case LOG_LEVEL_ERROR: return s_levels->error;
        case LOG_LEVEL_FATAL: return s_levels->fatal;
        default: other = log4cxx::Level::toLevel(level); return other;
    }
}

// Makes every appender of the properties write UTF-8: an appender that names no encoding
// gets it, and the console appender is the system's own.
void defaultToUtf8(log4cxx::helpers::Properties& props) {
    const log4cxx::LogString prefix = LOG4CXX_STR("log4j.appender.");
    std::set<log4cxx::LogString> appenders, encoded;
    for (const log4cxx::LogString& key : props.propertyNames()) {
        if (key.compare(0, prefix.size(), prefix) != 0) continue;
        const log4cxx::LogString rest = key.substr(prefix.size());
        const size_t dot = rest.find('.');
        if (dot == log4cxx::LogString::npos) {
            appenders.insert(rest);
        } else if (boost::algorithm::iequals(rest.substr(dot + 1), "encoding")) {
            encoded.insert(rest.substr(0, dot));
        }
    }
    const log4cxx::LogString console = log4cxx::ConsoleAppender::getStaticClass().getName();
    for (const log4cxx::LogString& name : appenders) {
        const log4cxx::LogString key = prefix + name;
        log4cxx::LogString cls = boost::algorithm::trim_copy(props.getProperty(key));
        const size_t dot = cls.rfind('.');
        if (boost::algorithm::iequals(dot == log4cxx::LogString::npos ? cls : cls.substr(dot + 1), console))
            props.setProperty(key, TsUtf8ConsoleAppender::getStaticClass().getName());
        if (!encoded.count(name)) props.setProperty(key + LOG4CXX_STR(".Encoding"), UTF8);
    }
}

// Log files the set-up names are made here, never through a link and with this mode; log4cxx
// then appends to the regular file found.
const mode_t kLogFileMode = 0644;
const mode_t kLogFolderMode = 0755;
const std::size_t kMaxLogConfigBytes = 1u << 20;

std::string narrow(const log4cxx::LogString& s) {
    std::string out;
    log4cxx::helpers::Transcoder::encode(s, out);
    return out;
}

// "log4j.appender.NAME.File" (any case of "file", either prefix).
bool isAppenderFileKey(const std::string& key) {
    for (const char* prefix : {"log4j.appender.", "log4cxx.appender."}) {
        const std::string p(prefix);
        if (key.compare(0, p.size(), p) != 0) continue;
        const std::string rest = key.substr(p.size());
        const size_t dot = rest.find('.');
        if (dot == std::string::npos || dot == 0 || rest.find('.', dot + 1) != std::string::npos) return false;
        std::string option = rest.substr(dot + 1);
        for (char& c : option) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return option == "file";
    }
    return false;
}

// Makes every log file of the set-up safely; a file that cannot be (a link, a FIFO, no
// room for it) is taken out of the set-up, so that its appender writes nothing. The lines to
// report once logging runs.
std::vector<std::string> prepareLogFiles(log4cxx::helpers::Properties& props) {
    std::vector<std::string> refused;
    for (const log4cxx::LogString& k : props.propertyNames()) {
        const std::string key = narrow(k);
        if (!isAppenderFileKey(key)) continue;
        const std::string path = narrow(log4cxx::helpers::OptionConverter::substVars(props.getProperty(k), props));
        if (path.empty()) continue;
        // log4cxx makes the missing folders of a log file; so does this, before it.
        for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
            (void)mkdir(path.substr(0, slash).c_str(), kLogFolderMode);
        std::string why;
        const int fd = openRegularForAppend(path, kLogFileMode, &why);
        if (fd >= 0) {
            close(fd);
            continue;
        }
        props.setProperty(k, log4cxx::LogString());
        refused.push_back("log file refused, its appender writes nothing: " + why);
    }
    return refused;
}

// A log that cannot be written (a full disk, a file-size limit) never ends the process: the
// failure is told once, at once on the error output, and to whatever appender still works by
// the next line written (never from inside the failing appender, which holds log4cxx locks).
std::atomic<bool> g_logFailureTold{false};
std::atomic<bool> g_logFailurePending{false};
std::mutex g_logFailureMutex;
std::string g_logFailureLine;  // guarded by g_logFailureMutex

void tellLogFailureOnce(const std::string& what) {
    if (g_logFailureTold.exchange(true)) return;
    const std::string line = "log write failed: " + what + "; the program goes on, later log failures are not told";
    std::cerr << line << std::endl;
    {
        std::lock_guard<std::mutex> lk(g_logFailureMutex);
        g_logFailureLine = line;
    }
    g_logFailurePending.store(true);
}

// After a line was written: the failure line to the appenders, once.
void announceLogFailure() {
    if (!g_logFailurePending.exchange(false)) return;
    std::string line;
    {
        std::lock_guard<std::mutex> lk(g_logFailureMutex);
        line = g_logFailureLine;
    }
    try {
        log4cxx::Logger::getLogger(LOGGER_STD)->forcedLogLS(log4cxx::Level::getError(), line,
                                                           log4cxx::spi::LocationInfo::getLocationUnavailable());
    } catch (...) {
    }
}


// Puts every appender of the set-up behind a FailSafeAppender (one for each appender, however
// many loggers share it).
void makeAppendersFailSafe() {
    std::vector<log4cxx::LoggerPtr> loggers = log4cxx::LogManager::getCurrentLoggers();
    loggers.push_back(log4cxx::Logger::getRootLogger());
    std::map<log4cxx::Appender*, log4cxx::AppenderPtr> wrapped;
    for (const log4cxx::LoggerPtr& logger : loggers) {
        for (const log4cxx::AppenderPtr& a : logger->getAllAppenders()) {
            if (log4cxx::cast<toolbox_log::FailSafeAppender>(a)) continue;
            log4cxx::AppenderPtr& safe = wrapped[a.get()];
            if (!safe) safe = std::make_shared<toolbox_log::FailSafeAppender>(a);
            logger->removeAppender(a);
            logger->addAppender(safe);
        }
    }
}

std::string vformat(const char* fmt, va_list ap) {
    va_list copy;
    va_copy(copy, ap);
    // Room for a line carrying a record's text: a longer line is formatted twice.
    char buf[4096];
    int n = std::vsnprintf(buf, sizeof buf, fmt, copy);
    va_end(copy);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    return std::string(big.data(), static_cast<size_t>(n));
}

}  // namespace

namespace detail {
void tellLogFailure(const std::string& what) { tellLogFailureOnce(what); }
}  // namespace detail

CLogCenter::CLogCenter() : m_bEnabled(true), m_bFileAllOpen(true), m_bConAllOpen(true) {}

void CLogCenter::noteOpenness() {
    m_bFileAllOpen.store(m_bFileAll && m_fileOff.empty(), std::memory_order_relaxed);
    m_bConAllOpen.store(m_bConAll && m_conOff.empty(), std::memory_order_relaxed);
}

bool CLogCenter::fileLogEnabled(int category) const {
    if (m_bFileAllOpen.load(std::memory_order_relaxed)) return true;
    std::lock_guard<std::mutex> lk(m_mutex);
    if (m_fileOff.count(category)) return false;
    return m_bFileAll || m_fileOn.count(category) > 0;
}

bool CLogCenter::conLogEnabled(int category) const {
    if (m_bConAllOpen.load(std::memory_order_relaxed)) return true;
    std::lock_guard<std::mutex> lk(m_mutex);
    if (m_conOff.count(category)) return false;
    return m_bConAll || m_conOn.count(category) > 0;
}

void CLogCenter::setFileLogCategory(int category, bool on) {
    std::lock_guard<std::mutex> lk(m_mutex);
    (on ? m_fileOn : m_fileOff).insert(category);
    (on ? m_fileOff : m_fileOn).erase(category);
    noteOpenness();
}

void CLogCenter::setFileLogAll(bool on) {
    std::lock_guard<std::mutex> lk(m_mutex);
    m_bFileAll = on;
    m_fileOn.clear();
    m_fileOff.clear();
    noteOpenness();
}

void CLogCenter::setConLogCategory(int category, bool on) {
    std::lock_guard<std::mutex> lk(m_mutex);
    (on ? m_conOn : m_conOff).insert(category);
    (on ? m_conOff : m_conOn).erase(category);
    noteOpenness();
}

void CLogCenter::setConLogAll(bool on) {
    std::lock_guard<std::mutex> lk(m_mutex);
    m_bConAll = on;
    m_conOn.clear();
    m_conOff.clear();
    noteOpenness();
}

bool CLogCenter::init(const std::string& path, bool) {
    std::string text;
    if (path.empty() || !readRegularFile(path, text, kMaxLogConfigBytes)) {
        YV_LOG_WARN(boost::format("log configuration \"%1%\" cannot be read, logging to the console") % path);
        return false;
    }
    // Past a file-size limit a write fails with an error instead of ending the process.
    struct sigaction old;
    if (sigaction(SIGXFSZ, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) signal(SIGXFSZ, SIG_IGN);
    log4cxx::helpers::Properties props;
    try {
        log4cxx::helpers::ByteList bytes(text.begin(), text.end());
        props.load(log4cxx::helpers::InputStreamPtr(new log4cxx::helpers::ByteArrayInputStream(bytes)));
    } catch (const std::exception& e) {
        YV_LOG_WARN(boost::format("log configuration \"%1%\" cannot be read (%2%), logging to the console") % path %
                    e.what());
        return false;
    }
    const std::vector<std::string> refused = prepareLogFiles(props);
    g_explicitConfig.store(true);
    TsUtf8ConsoleAppender::registerClass();
    defaultToUtf8(props);
    // Replaces whatever was set up before (the console default included), so that no
    // appender is attached twice.
    log4cxx::LogManager::resetConfiguration();
    try {
        log4cxx::PropertyConfigurator::configure(props);
        makeAppendersFailSafe();
    } catch (const std::exception& e) {
        tellLogFailureOnce(e.what());
    }
    for (const std::string& line : refused) {
        std::cerr << line << std::endl;
        writeLog(LOGGER_STD, LOG_LEVEL_ERROR, line);
    }
    return true;
}

void CLogCenter::initConsole() {
    configureDefault();
    log4cxx::LogManager::resetConfiguration();
    installConsole();
}

void CLogCenter::appendDate() {}

namespace {

const int kDateDigits = 8;
const char kDateJoin = '_';

// The file appender `appender` of `logger` (behind its fail-safe wrapper); null when none.
std::shared_ptr<log4cxx::FileAppender> fileAppenderOf(const std::string& logger, const std::string& appender) {
    log4cxx::LogString name;
    log4cxx::helpers::Transcoder::decode(appender, name);
    log4cxx::AppenderPtr a = log4cxx::Logger::getLogger(logger)->getAppender(name);
    if (auto safe = log4cxx::cast<toolbox_log::FailSafeAppender>(a)) a = safe->inner();
    return a ? log4cxx::cast<log4cxx::FileAppender>(a) : std::shared_ptr<log4cxx::FileAppender>();
}

// "dir/name.ext" -> ("dir/name", ".ext"); no extension: ("dir/name", "").
std::pair<std::string, std::string> splitExtension(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
        return {path, std::string()};
    return {path.substr(0, dot), path.substr(dot)};
}

// Days since the epoch of an eight-digit date text; -1 when it is not one.
long daysOfDate(const std::string& text) {
    if (text.size() != static_cast<size_t>(kDateDigits)) return -1;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    std::tm t{};
    const int ymd = std::atoi(text.c_str());
    t.tm_year = ymd / 10000 - 1900;
    t.tm_mon = ymd / 100 % 100 - 1;
    t.tm_mday = ymd % 100;
    const time_t secs = timegm(&t);
    return secs < 0 ? -1 : static_cast<long>(secs / kSecondsPerDay);
}

}  // namespace

bool appendLogFileName(const std::string& logger, const std::string& appender, const std::string& suffix) {
    auto file = fileAppenderOf(logger, appender);
    if (!file) return false;
    const std::pair<std::string, std::string> parts = splitExtension(narrow(file->getFile()));
    if (parts.first.empty()) return false;
    const std::string dated = parts.first + kDateJoin + suffix + parts.second;
    std::string why;
    const int fd = openRegularForAppend(dated, kLogFileMode, &why);
    if (fd < 0) {
        YV_LOG_WARN(boost::format("dated log file refused, the log stays where it was: %1%") % why);
        return false;
    }
    close(fd);
    log4cxx::LogString path;
    log4cxx::helpers::Transcoder::decode(dated, path);
    file->setFile(path);
    log4cxx::helpers::Pool pool;
    file->activateOptions(pool);
    return true;
}

int removeOldAppendedFiles(const std::string& logger, const std::string& appender, const std::string& suffix) {
    auto file = fileAppenderOf(logger, appender);
    const long today = daysOfDate(suffix);
    if (!file || today < 0) return 0;
    const std::pair<std::string, std::string> parts = splitExtension(narrow(file->getFile()));
    const size_t slash = parts.first.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : parts.first.substr(0, slash);
    const std::string stem = (slash == std::string::npos ? parts.first : parts.first.substr(slash + 1)) + kDateJoin;
    int removed = 0;
    boost::system::error_code ec;
    for (boost::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != stem.size() + kDateDigits + parts.second.size() || name.compare(0, stem.size(), stem) != 0 ||
            name.compare(stem.size() + kDateDigits, std::string::npos, parts.second) != 0)
            continue;
        const long day = daysOfDate(name.substr(stem.size(), kDateDigits));
        if (day < 0 || today - day <= kKeptLogDays) continue;
        boost::system::error_code rm;
        if (boost::filesystem::is_regular_file(boost::filesystem::symlink_status(it->path(), rm)) &&
            boost::filesystem::remove(it->path(), rm))
            ++removed;
    }
    return removed;
}

void CLogCenter::start() {
    std::lock_guard<std::mutex> lk(m_mutex);
    m_bStarted = true;
}

bool loggerEnabled(const char* logger, int level) {
    // What isEnabledFor answers, on the level's number: the deal road asks some twenty gates
    // per deal, and the level object look-up cost as much as the answer.
    const log4cxx::Logger* l = loggerOf(logger);
    switch (level) {
        case LOG_LEVEL_TRACE: case LOG_LEVEL_DEBUG: case LOG_LEVEL_INFO:
        case LOG_LEVEL_WARN: case LOG_LEVEL_ERROR: case LOG_LEVEL_FATAL: break;
        default: {
            // Another number means what log4cxx makes of it.
            log4cxx::LevelPtr other;
            return l->isEnabledFor(levelOf(level, other));
        }
    }
    const log4cxx::spi::LoggerRepository* repository = l->getLoggerRepository();
    if (!repository || repository->isDisabled(level)) return false;
    const log4cxx::LevelPtr& effective = l->getEffectiveLevel();
    return effective && level >= effective->toInt();
}

void writeLog(const char* logger, int level, const std::string& text, const char* file, const char* func,
              int line) {
    log4cxx::Logger* l = loggerOf(logger);
    log4cxx::LevelPtr other;
    const log4cxx::LevelPtr& lv = levelOf(level, other);
    // The text is UTF-8 and so is log4cxx's own string: handed over as it is, not decoded
    // through the locale.
    try {
        if (file) {
            l->forcedLogLS(lv, text, log4cxx::spi::LocationInfo(file, file, func ? func : "", line));
        } else {
            l->forcedLogLS(lv, text, log4cxx::spi::LocationInfo::getLocationUnavailable());
        }
    } catch (const std::exception& e) {
        tellLogFailureOnce(e.what());
    } catch (...) {
        tellLogFailureOnce("unknown failure");
    }
    if (g_logFailurePending.load(std::memory_order_relaxed)) announceLogFailure();
}

void yvStdLogNew(const char* logger, int level, const char* fmt, ...) {
    if (!logOn(logger, level)) return;
    va_list ap;
    va_start(ap, fmt);
    std::string text = vformat(fmt, ap);
    va_end(ap);
    writeLog(logger, level, text);
}

void yvDbgLogNew(const char* logger, int category, const char* fmt, ...) {
    const char* name = logger ? logger : LOGGER_DBG;
    if (!logCenter()->logEnabled() || !logCenter()->fileLogEnabled(category) ||
        !loggerEnabled(name, LOG_LEVEL_DEBUG))
        return;
    va_list ap;
    va_start(ap, fmt);
    std::string text = vformat(fmt, ap);
    va_end(ap);
    writeLog(name, LOG_LEVEL_DEBUG, "[dbg_id=" + std::to_string(category) + "] " + text);
}

void yvStdLog(int level, const std::string& text) {
    int lv = level <= 1 ? LOG_LEVEL_DEBUG : level == 2 ? LOG_LEVEL_INFO : level == 3 ? LOG_LEVEL_WARN : LOG_LEVEL_ERROR;
    if (!logOn(LOGGER_STD, lv)) return;
    writeLog(LOGGER_STD, lv, text);
}

void yvDebugNew(const std::string& text) {
    if (!logOn(LOGGER_CONSOLE, LOG_LEVEL_DEBUG)) return;
    writeLog(LOGGER_CONSOLE, LOG_LEVEL_DEBUG, text);
}

std::string formatText(const boost::format& f) { return f.str(); }

}  // namespace utils
