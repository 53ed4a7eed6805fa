#include "host/sample_desk/DeskConfig.h"

#include <sys/stat.h>

#include <map>
#include <set>
#include <sstream>

#include "Dealcore/base/data/rules/RecordNumbers.h"
#include "recstore/RecordEnums.h"
#include "toolbox/DecimalText.h"
#include "toolbox/SafeFile.h"

namespace zavodurez {
namespace host {

namespace {

const std::set<int> kBrokerTypes = {BROKER_TYPE_FUTURE, BROKER_TYPE_STOCK, BROKER_TYPE_CREDIT};
const std::set<std::string> kStockActions = {"buy", "sell"};
const std::set<std::string> kFuturesActions = {"open-long", "close-long", "open-short", "close-short"};

// A configuration is a few lines; a quote file a day of quotes of a few instruments, and more.
const std::size_t kMaxConfigBytes = 1u << 20;
const std::size_t kMaxQuoteBytes = 16u << 20;

bool isMarginType(int brokerType) { return brokerType == BROKER_TYPE_FUTURE; }

std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    if (separator == ' ') {
        std::istringstream in(line);
        std::string field;
        while (in >> field) fields.push_back(field);
        return fields;
    }
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, separator)) fields.push_back(field);
    if (!line.empty() && line.back() == separator) fields.push_back("");
    return fields;
}

std::string withoutComment(const std::string& line) {
    std::string text = line.substr(0, line.find('#'));
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
}

class LineReader {
public:
    LineReader(const std::string& file, int line) : m_file(file), m_line(line) {}

    [[noreturn]] void fail(const std::string& what) const { throw DeskConfigError(m_file, m_line, what); }

    double money(const std::string& text, const char* what) const {
        double value = 0;
        if (!utils::parseDecimalDouble(text, value) || value < 0) fail(std::string("bad ") + what + " '" + text + "'");
        if (value > MAX_RECORD_AMOUNT) fail(std::string("bad ") + what + " '" + text + "' (more than any account holds)");
        return value;
    }
    double rate(const std::string& text, const char* what) const {
        const double value = money(text, what);
        if (value >= 1) fail(std::string("bad ") + what + " '" + text + "' (a rate below 1)");
        return value;
    }
    int count(const std::string& text, const char* what, int least) const {
        int value = 0;
        if (!utils::parseDecimalInt(text, value) || value < least) fail(std::string("bad ") + what + " '" + text + "'");
        return value;
    }
    // A volume of an order or a quote: what a market trades at once.
    int volume(const std::string& text, const char* what, int least) const {
        const int value = count(text, what, least);
        if (value > MAX_RECORD_VOLUME) fail(std::string("bad ") + what + " '" + text + "' (no market trades so much)");
        return value;
    }
    double price(const std::string& text) const {
        double value = 0;
        if (!utils::parseDecimalDouble(text, value) || value <= 0) fail("bad price '" + text + "'");
        if (value > MAX_RECORD_PRICE) fail("bad price '" + text + "' (no market quotes it)");
        return value;
    }
    int time(const std::string& text) const {
        const int seconds = parseDayTime(text);
        if (seconds < 0) fail("bad time '" + text + "' (HH:MM:SS)");
        return seconds;
    }

private:
    const std::string& m_file;
    int m_line;
};

// Only a regular file within the bound is read: a device or a FIFO named there is refused
// unread, not waited on.
std::string readFile(const std::string& path, const std::string& what, std::size_t maxBytes) {
    std::string text;
    std::string why;
    if (utils::readRegularFile(path, text, maxBytes, &why)) return text;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) throw DeskConfigError(path, 0, "cannot open the " + what);
    if (!S_ISREG(st.st_mode)) throw DeskConfigError(path, 0, "the " + what + " is not a regular file");
    if (static_cast<unsigned long long>(st.st_size) > maxBytes)
        throw DeskConfigError(path, 0, "the " + what + " is larger than " + std::to_string(maxBytes) + " bytes");
    throw DeskConfigError(path, 0, "cannot read the " + what + " (" + why + ")");
}

std::string folderOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

DeskConfigError::DeskConfigError(const std::string& file, int line, const std::string& what)
    : std::runtime_error(file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + what),
      m_file(file),
      m_line(line) {}

int parseDayTime(const std::string& text) {
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return -1;
    int parts[3];
    for (int i = 0; i < 3; ++i) {
        const char a = text[i * 3];
        const char b = text[i * 3 + 1];
        if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
        parts[i] = (a - '0') * 10 + (b - '0');
    }
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return -1;
    return parts[0] * 3600 + parts[1] * 60 + parts[2];
}

const DeskAccount* DeskConfig::account(const std::string& name) const {
    for (const DeskAccount& a : accounts)
        if (a.name == name) return &a;
    return nullptr;
}

const DeskSubAccount* DeskConfig::subAccount(const std::string& name) const {
    for (const DeskSubAccount& s : subAccounts)
        if (s.name == name) return &s;
    return nullptr;
}

const DeskAccount* DeskConfig::tradingAccount(const std::string& name) const {
    if (const DeskAccount* a = account(name)) return a;
    if (const DeskSubAccount* s = subAccount(name)) return account(s->parent);
    return nullptr;
}

DeskConfig parseDeskConfig(const std::string& file, const std::string& text) {
    DeskConfig config;
    config.file = file;
    std::istringstream in(text);
    std::string raw;
    std::set<std::string> names;
    std::map<std::string, double> carved;  // by parent: the cash its sub-accounts are given
    for (int number = 1; std::getline(in, raw); ++number) {
        const std::vector<std::string> f = split(withoutComment(raw), ' ');
        if (f.empty()) continue;
        const LineReader line(file, number);
        const std::string& kind = f[0];
        auto expect = [&](size_t least, size_t most, const char* form) {
            if (f.size() < least || f.size() > most) line.fail(kind + " needs: " + form);
        };
        // An instruction's time, account and action (fields 1 to 3). The task trades the
        // account it names: a sub-account's share is not carved from it.
        auto instructionHead = [&](DeskStep& step) {
            step.seconds = line.time(f[1]);
            step.account = f[2];
            const DeskAccount* trading = config.account(step.account);
            if (!trading) line.fail("an instruction needs a main account ('" + step.account + "' is none)");
            step.action = f[3];
            const auto& allowed = isMarginType(trading->brokerType) ? kFuturesActions : kStockActions;
            if (!allowed.count(step.action)) line.fail("action '" + step.action + "' is not one of this account's");
        };
        if (kind == "account") {
            expect(6, 7, "NAME BROKER_TYPE ACCOUNT_ID CASH COMMISSION_RATE [MARGIN_RATE]");
            DeskAccount a;
            a.name = f[1];
            int type = 0;
            if (!utils::parseDecimalInt(f[2], type) || !kBrokerTypes.count(type))
                line.fail("unknown broker type '" + f[2] + "' (1 futures, 2 stock, 3 credit)");
            a.brokerType = type;
            a.accountId = f[3];
            a.cash = line.money(f[4], "cash");
            a.commissionRate = line.rate(f[5], "commission rate");
            if (isMarginType(type)) {
                if (f.size() != 7) line.fail("a futures account needs its margin rate");
                a.marginRate = line.rate(f[6], "margin rate");
            } else if (f.size() == 7) {
                line.fail("only a futures account has a margin rate");
            }
            if (!names.insert(a.name).second) line.fail("account name '" + a.name + "' given twice");
            config.accounts.push_back(a);
        } else if (kind == "subaccount") {
            expect(5, 5, "NAME PARENT SUB_ID CASH");
            DeskSubAccount s;
            s.name = f[1];
            s.parent = f[2];
            s.subId = f[3];
            s.cash = line.money(f[4], "cash");
            const DeskAccount* parent = config.account(s.parent);
            if (!parent) line.fail("unknown parent account '" + s.parent + "'");
            if ((carved[s.parent] += s.cash) > parent->cash)
                line.fail("the sub-accounts of '" + s.parent + "' are given more than its cash (" + f[4] +
                          " here)");
            if (!names.insert(s.name).second) line.fail("account name '" + s.name + "' given twice");
            config.subAccounts.push_back(s);
        } else if (kind == "instrument") {
            expect(5, 5, "MARKET CODE NAME MULTIPLE");
            config.instruments.push_back(DeskInstrument{f[1], f[2], f[3], line.count(f[4], "multiple", 1)});
        } else if (kind == "quotes") {
            expect(2, 2, "FILE");
            config.quoteFile = f[1][0] == '/' ? f[1] : folderOf(file) + f[1];
        } else if (kind == "order" || kind == "cancel") {
            DeskStep step;
            step.kind = kind == "order" ? DeskStep::ORDER : DeskStep::CANCEL;
            step.line = number;
            if (step.kind == DeskStep::ORDER) {
                expect(8, 8, "HH:MM:SS ACCOUNT ACTION MARKET CODE VOLUME PRICE");
            } else {
                expect(5, 5, "HH:MM:SS ACCOUNT MARKET CODE");
            }
            step.seconds = line.time(f[1]);
            step.account = f[2];
            const DeskAccount* trading = config.tradingAccount(step.account);
            if (!trading) line.fail("unknown account '" + step.account + "'");
            size_t next = 3;
            if (step.kind == DeskStep::ORDER) {
                step.action = f[next++];
                const auto& allowed = isMarginType(trading->brokerType) ? kFuturesActions : kStockActions;
                if (!allowed.count(step.action)) line.fail("action '" + step.action + "' is not one of this account's");
            }
            step.market = f[next++];
            step.code = f[next++];
            if (step.kind == DeskStep::ORDER) {
                step.volume = line.volume(f[next++], "volume", 1);
                step.price = line.price(f[next++]);
            }
            if (!config.plan.empty() && step.seconds < config.plan.back().seconds) line.fail("plan steps out of time order");
            config.plan.push_back(step);
        } else if (kind == "basket_and_sliced") {
            expect(2, 2, "on|off");
            if (f[1] != "on" && f[1] != "off") line.fail("bad switch '" + f[1] + "' (on or off)");
            config.basketAndSliced = f[1] == "on";
        } else if (kind == "basket" || kind == "sliced") {
            DeskStep step;
            step.kind = kind == "basket" ? DeskStep::BASKET : DeskStep::SLICED;
            step.line = number;
            if (step.kind == DeskStep::BASKET)
                expect(9, 9, "HH:MM:SS ACCOUNT ACTION VOLUME MARKET CODE MARKET CODE");
            else
                expect(9, 9, "HH:MM:SS ACCOUNT ACTION MARKET CODE VOLUME SLICES INTERVAL_SECONDS");
            instructionHead(step);
            if (step.kind == DeskStep::BASKET) {
                step.volume = line.volume(f[4], "volume", 1);
                step.market = f[5];
                step.code = f[6];
                step.market2 = f[7];
                step.code2 = f[8];
                if (step.market == step.market2 && step.code == step.code2)
                    line.fail("a basket needs two instruments (" + step.market + " " + step.code + " twice)");
            } else {
                step.market = f[4];
                step.code = f[5];
                step.volume = line.volume(f[6], "volume", 1);
                step.slices = line.count(f[7], "slice count", 1);
                if (step.slices > step.volume) line.fail("more slices than volume (" + f[7] + ")");
                step.interval = line.count(f[8], "slice interval", 1);
            }
            if (!config.plan.empty() && step.seconds < config.plan.back().seconds) line.fail("plan steps out of time order");
            config.plan.push_back(step);
        } else if (kind == "instruction" || kind == "algorithm" || kind == "script") {
            DeskStep step;
            step.kind = kind == "instruction" ? DeskStep::INSTRUCTION
                        : kind == "algorithm" ? DeskStep::ALGORITHM
                                              : DeskStep::SCRIPT;
            if (step.kind != DeskStep::SCRIPT)
                expect(9, 9, "HH:MM:SS ACCOUNT ACTION MARKET CODE VOLUME up|down TRIGGER_PRICE");
            else
                expect(9, 9, "HH:MM:SS ACCOUNT ACTION MARKET CODE VOLUME PRICE SCRIPT");
            step.line = number;
            instructionHead(step);
            step.market = f[4];
            step.code = f[5];
            step.volume = line.volume(f[6], "volume", 1);
            if (step.kind == DeskStep::SCRIPT) {
                step.price = line.price(f[7]);
                step.script = f[8];
            } else {
                if (f[7] != "up" && f[7] != "down") line.fail("bad trigger direction '" + f[7] + "' (up or down)");
                step.triggerUp = f[7] == "up";
                step.trigger = line.price(f[8]);
            }
            if (!config.plan.empty() && step.seconds < config.plan.back().seconds) line.fail("plan steps out of time order");
            config.plan.push_back(step);
        } else if (kind == "fair_trade") {
            expect(7, 7, "ACCOUNT ACTION MARKET CODE VOLUME PRICE");
            DeskFairTrade fair;
            fair.line = number;
            fair.account = f[1];
            const DeskAccount* trading = config.account(fair.account);
            // The fair-trade panel splits stock instructions only.
            if (!trading || isMarginType(trading->brokerType))
                line.fail("a fair-trade instruction needs a main stock account ('" + fair.account + "' is none)");
            fair.action = f[2];
            if (!kStockActions.count(fair.action)) line.fail("action '" + fair.action + "' is not one of this account's");
            fair.market = f[3];
            fair.code = f[4];
            fair.volume = line.volume(f[5], "volume", 1);
            fair.price = line.price(f[6]);
            config.fairTrades.push_back(fair);
        } else {
            line.fail("unknown line kind '" + kind + "'");
        }
    }
    for (const DeskFairTrade& fair : config.fairTrades) {
        bool known = false;
        for (const DeskInstrument& i : config.instruments) known = known || (i.market == fair.market && i.code == fair.code);
        if (!known) throw DeskConfigError(file, fair.line, "no instrument line of " + fair.market + " " + fair.code);
    }
    if (config.accounts.empty()) throw DeskConfigError(file, 0, "no account configured");
    if (config.quoteFile.empty()) throw DeskConfigError(file, 0, "no quote file named (a 'quotes FILE' line)");
    return config;
}

std::vector<DeskQuote> parseDeskQuotes(const std::string& file, const std::string& text) {
    std::vector<DeskQuote> quotes;
    std::istringstream in(text);
    std::string raw;
    for (int number = 1; std::getline(in, raw); ++number) {
        const std::string body = withoutComment(raw);
        if (split(body, ' ').empty()) continue;
        const std::vector<std::string> f = split(body, ',');
        const LineReader line(file, number);
        if (f.size() != 8) line.fail("a quote needs 8 fields: HH:MM:SS,MARKET,CODE,LAST,BID,BID_VOLUME,ASK,ASK_VOLUME");
        DeskQuote q;
        q.seconds = line.time(f[0]);
        q.market = f[1];
        q.code = f[2];
        if (q.market.empty() || q.code.empty()) line.fail("a quote needs its market and code");
        q.last = line.price(f[3]);
        q.bid = line.price(f[4]);
        q.bidVolume = line.volume(f[5], "bid volume", 0);
        q.ask = line.price(f[6]);
        q.askVolume = line.volume(f[7], "ask volume", 0);
        if (q.bid > q.ask) line.fail("bid " + f[4] + " above the ask " + f[6] + " (no market quotes so)");
        if (!quotes.empty() && q.seconds < quotes.back().seconds) line.fail("quotes out of time order");
        quotes.push_back(q);
    }
    if (quotes.empty()) throw DeskConfigError(file, 0, "no quotes");
    return quotes;
}

DeskConfig readDeskConfig(const std::string& path) {
    DeskConfig config = parseDeskConfig(path, readFile(path, "configuration", kMaxConfigBytes));
    config.quotes = parseDeskQuotes(config.quoteFile, readFile(config.quoteFile, "quote file", kMaxQuoteBytes));
    for (const DeskStep& step : config.plan) {
        bool quoted = false;
        bool quoted2 = step.market2.empty();
        for (const DeskQuote& q : config.quotes) {
            quoted = quoted || (q.market == step.market && q.code == step.code);
            quoted2 = quoted2 || (q.market == step.market2 && q.code == step.code2);
        }
        if (!quoted) throw DeskConfigError(path, step.line, "no quotes of " + step.market + " " + step.code);
        if (!quoted2) throw DeskConfigError(path, step.line, "no quotes of " + step.market2 + " " + step.code2);
    }
    return config;
}

}  // namespace host
}  // namespace zavodurez
