#pragma once
// The sample desk's configuration: its accounts and sub-accounts, the instruments it trades,
// the file of quotes it replays and its order plan, read from a line-based text file, and the
// quote file itself. Everything is read and checked before anything starts, so a bad file
// leaves nothing half-written; the first fault is thrown as a DeskConfigError naming the file
// and the line. Only regular files within a size bound are read (a device or a folder named
// there is refused unread); cash, prices and volumes stay within what an account holds and a
// market quotes or trades, a quote's bid at most its ask, and a parent's sub-accounts are given
// at most its cash between them.
//
// Configuration lines ('#' starts a comment; fields are separated by blanks):
//   account    NAME BROKER_TYPE ACCOUNT_ID CASH COMMISSION_RATE [MARGIN_RATE]
//   subaccount NAME PARENT SUB_ID CASH
//   instrument MARKET CODE NAME MULTIPLE
//   quotes     FILE                       (relative to the configuration's folder)
//   order      HH:MM:SS ACCOUNT ACTION MARKET CODE VOLUME PRICE
//   cancel     HH:MM:SS ACCOUNT MARKET CODE
//   instruction HH:MM:SS ACCOUNT ACTION MARKET CODE VOLUME up|down TRIGGER_PRICE
//   algorithm  HH:MM:SS ACCOUNT ACTION MARKET CODE VOLUME up|down TRIGGER_PRICE
//   script     HH:MM:SS ACCOUNT ACTION MARKET CODE VOLUME PRICE SCRIPT
//   basket     HH:MM:SS ACCOUNT ACTION VOLUME MARKET CODE MARKET CODE
//   sliced     HH:MM:SS ACCOUNT ACTION MARKET CODE VOLUME SLICES INTERVAL_SECONDS
//   basket_and_sliced on|off
//   fair_trade ACCOUNT ACTION MARKET CODE VOLUME PRICE
// ACTION is buy, sell (stock accounts), open-long, close-long, open-short or close-short
// (futures accounts); an order of a sub-account is placed on its parent account. An
// instruction is an ordinary trade of a main account, run by the task centre: it orders the
// whole volume at the last price once the last price reaches the trigger upwards or
// downwards. An algorithm line is a price-triggered algorithmic trade of the same form: it
// orders the rest at the last price, and cancels a live order the last price has left and
// orders its remainder again. A script line is an instruction run by a task script of the installation's script
// directory (SCRIPT, a name under it), given the order's account, instrument, action, volume
// and price. A basket line is an instruction of two instruments (VOLUME of each at the last
// price), a sliced line a time-interval trade of VOLUME in SLICES orders INTERVAL_SECONDS apart;
// both run only while basket_and_sliced is on (off by default), and are read and checked
// either way. A fair_trade line is an instruction of the day on a stock account that waits for
// the fair-trade panel to split it into orders at PRICE; the desk files it at its start and runs
// no task for it.
//
// Quote lines: HH:MM:SS,MARKET,CODE,LAST,BID,BID_VOLUME,ASK,ASK_VOLUME, in time order.
#include "recstore/RecordConstants.h"
#include <stdexcept>
#include <string>
#include <vector>

namespace zavodurez {
namespace host {

class DeskConfigError : public std::runtime_error {
public:
    DeskConfigError(const std::string& file, int line, const std::string& what);
    const std::string& file() const { return m_file; }
    int line() const { return m_line; }

private:
    std::string m_file;
    int m_line;
};

struct DeskAccount {
    std::string name;
    int brokerType = 0;
    std::string accountId;
    double cash = 0;
    double commissionRate = 0;
    double marginRate = 0;
};

struct DeskSubAccount {
    std::string name;
    std::string parent;
    std::string subId;
    double cash = 0;
};

struct DeskInstrument {
    std::string market;
    std::string code;
    std::string name;
    int multiple = 1;
};

struct DeskStep {
    enum Kind { ORDER, CANCEL, INSTRUCTION, ALGORITHM, SCRIPT, BASKET, SLICED };
    Kind kind = ORDER;
    int line = 0;
    int seconds = 0;       // seconds of the day
    std::string account;   // an account or sub-account name
    std::string action;    // of an order
    std::string market;
    std::string code;
    int volume = 0;
    double price = 0;
    bool triggerUp = true;  // of an instruction
    double trigger = 0;
    std::string script;     // of a script instruction
    std::string market2;    // the basket's second instrument
    std::string code2;
    int slices = 0;         // of a sliced trade
    int interval = 0;       // seconds between two slices
    // Whether the step is run by a task of its own (an instruction of any kind).
    bool runsTask() const { return kind != ORDER && kind != CANCEL; }
};

struct DeskFairTrade {
    int line = 0;
    std::string account;
    std::string action;
    std::string market;
    std::string code;
    int volume = 0;
    double price = 0;
};

struct DeskQuote {
    int seconds = 0;
    std::string market;
    std::string code;
    double last = 0;
    double bid = 0;
    int bidVolume = 0;
    double ask = 0;
    int askVolume = 0;
    // Set where the quote carries them (a subscribed quote); unset otherwise.
    double upperLimit = INVALID_DOUBLE;
    double lowerLimit = INVALID_DOUBLE;
    double preSettlement = INVALID_DOUBLE;
};

struct DeskConfig {
    std::string file;
    std::vector<DeskAccount> accounts;
    std::vector<DeskSubAccount> subAccounts;
    std::vector<DeskInstrument> instruments;
    std::string quoteFile;  // as resolved
    std::vector<DeskStep> plan;
    std::vector<DeskQuote> quotes;
    bool basketAndSliced = false;  // the basket and sliced instructions run
    std::vector<DeskFairTrade> fairTrades;

    const DeskAccount* account(const std::string& name) const;
    const DeskSubAccount* subAccount(const std::string& name) const;
    // The account an order of `name` is placed on (its parent for a sub-account).
    const DeskAccount* tradingAccount(const std::string& name) const;
};

// Reads the configuration and the quote file it names; throws DeskConfigError.
DeskConfig readDeskConfig(const std::string& path);
// Parse texts; `file` is the name the errors carry. parseDeskConfig reads no quote file.
DeskConfig parseDeskConfig(const std::string& file, const std::string& text);
std::vector<DeskQuote> parseDeskQuotes(const std::string& file, const std::string& text);

// "HH:MM:SS" -> seconds of the day, or -1.
int parseDayTime(const std::string& text);

}  // namespace host
}  // namespace zavodurez
