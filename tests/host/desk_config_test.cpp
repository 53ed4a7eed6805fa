// The sample desk's configuration and quote files: what a good file gives, and one clear line
// naming the file and the line for each fault.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/sample_desk/DeskConfig.h"
#include "support/ScratchDir.h"

namespace zavodurez {
namespace {

using host::DeskConfigError;

// One refused input. The text is the whole content handed to the parser, so the line number inside
// the message counts from the text's first line. The name only labels a failure and takes no part
// in the check.
struct FaultCase {
    const char* name;
    std::string text;
    const char* message;
};

// Each case's text is refused with exactly its message.
template <class Parse>
void expectFaults(const std::vector<FaultCase>& cases, Parse parse) {
    for (const FaultCase& c : cases) {
        // The trace puts the case's name on any failure reported in this pass, since every case
        // fails at the same few lines here.
        SCOPED_TRACE(c.name);
        try {
            parse(c.text);
            // Reached only when the parser returned without throwing. The failure is not fatal, so
            // the remaining cases still run. An exception of another type is not caught here and
            // would end the whole test.
            ADD_FAILURE() << "accepted";
        } catch (const DeskConfigError& e) {
            // The std::string on one side makes this a comparison of contents; two plain char
            // pointers would be compared by address. The match is on the full message, so a change
            // of wording in the parser has to be made in the cases too.
            EXPECT_EQ(c.message, std::string(e.what()));
        }
    }
}

// The tests below pick plan steps by index, so the order of these lines matters: order 0, cancel
// 1, order 2, instruction 3, script 4, basket 5, sliced 6. A step put in between shifts the later
// indexes, and its time must not go back, because the parser refuses steps out of time order.
const char* const kGood =
    "# accounts\n"
    "account stock 2 880001 1000000 0.0003\n"
    "account futures 1 990001 500000 0.00005 0.1\n"
    "subaccount stockA stock A01 300000   # a trailing comment\n"
    "instrument SHFE cu2702 copper 5\n"
    "instrument SH 600000 PFYH 1\n"
    "quotes quotes.csv\n"
    "fair_trade stock sell SH 600000 1500 10.40\n"
    "order 09:31:00 stockA buy SH 600000 3000 10.05\n"
    "cancel 09:40:00 stockA SH 600000\n"
    "order 09:45:00 futures open-long SHFE cu2702 2 68500\n"
    "instruction 09:50:00 futures close-long SHFE cu2702 2 down 68400\n"
    "script 09:55:00 stock sell SH 600000 100 10.5 desk_limit.lua\n"
    "basket_and_sliced on\n"
    "basket 10:00:00 stock buy 100 SH 600000 SZ 000001\n"
    "sliced 10:05:00 stock buy SH 600000 300 3 2\n";

TEST(DeskConfigTest, ReadsAccountsSubAccountsAndThePlan) {
    // The text is passed in directly and the path serves as the file's name. It carries a folder
    // so that the resolution of the quote file against it shows below.
    const host::DeskConfig config = host::parseDeskConfig("conf/desk.conf", kGood);
    // Fatal on a wrong size, because the next line indexes the vector.
    ASSERT_EQ(2u, config.accounts.size());
    // An exact comparison of doubles: the parsed field must give the very value the literal gives.
    // Any arithmetic on the rate while parsing could break this.
    EXPECT_EQ(0.1, config.accounts[1].marginRate);
    ASSERT_EQ(1u, config.subAccounts.size());
    // A sub-account has no broker line of its own; its trading account is the parent named on its
    // line, here stock.
    EXPECT_EQ("stock", config.tradingAccount("stockA")->name);
    // The file says just quotes.csv; the folder of the configuration's path is put before it.
    EXPECT_EQ("conf/quotes.csv", config.quoteFile);
    // Only the timed lines become steps, so the basket_and_sliced switch does not count although
    // it stands among them.
    ASSERT_EQ(7u, config.plan.size());
    EXPECT_TRUE(config.basketAndSliced);
    // With no basket_and_sliced line the switch is off. One account and one quotes line are enough
    // for a file to be accepted.
    EXPECT_FALSE(host::parseDeskConfig("desk.conf", "account stock 2 880001 1000000 0.0003\nquotes q.csv\n").basketAndSliced);
    // A basket line gives its volume ahead of the instruments, and the second market and code pair
    // goes into market2 and code2.
    const host::DeskStep& basket = config.plan[5];
    EXPECT_EQ(host::DeskStep::BASKET, basket.kind);
    EXPECT_EQ("SZ", basket.market2);
    EXPECT_EQ("000001", basket.code2);
    EXPECT_EQ(100, basket.volume);
    // The three numbers ending the line, 300 3 2, are volume, slices and interval in that order.
    const host::DeskStep& sliced = config.plan[6];
    EXPECT_EQ(host::DeskStep::SLICED, sliced.kind);
    EXPECT_EQ(300, sliced.volume);
    EXPECT_EQ(3, sliced.slices);
    EXPECT_EQ(2, sliced.interval);
    // Times are kept as seconds since midnight: 09:31:00 is 32400 + 1860 = 34260.
    EXPECT_EQ(9 * 3600 + 31 * 60, config.plan[0].seconds);
    EXPECT_EQ(3000, config.plan[0].volume);
    EXPECT_EQ(host::DeskStep::CANCEL, config.plan[1].kind);
    const host::DeskStep& instruction = config.plan[3];
    EXPECT_EQ(host::DeskStep::INSTRUCTION, instruction.kind);
    EXPECT_EQ("close-long", instruction.action);
    EXPECT_EQ(2, instruction.volume);
    // The direction word becomes a flag, false for down, and the price after it goes into trigger.
    EXPECT_FALSE(instruction.triggerUp);
    EXPECT_EQ(68400, instruction.trigger);
    const host::DeskStep& scripted = config.plan[4];
    EXPECT_EQ(host::DeskStep::SCRIPT, scripted.kind);
    // A script step runs a task, while the plain order at index 0, checked below, does not.
    EXPECT_TRUE(scripted.runsTask());
    EXPECT_EQ("desk_limit.lua", scripted.script);
    EXPECT_EQ(10.5, scripted.price);
    EXPECT_FALSE(config.plan[0].runsTask());
    // Instruments keep the order of the file, so index 0 is cu2702, whose line ends in its
    // multiple, 5.
    EXPECT_EQ(5, config.instruments[0].multiple);
    // The fair-trade instruction is no step of the plan.
    ASSERT_EQ(1u, config.fairTrades.size());
    EXPECT_EQ("sell", config.fairTrades[0].action);
    EXPECT_EQ(1500, config.fairTrades[0].volume);
    EXPECT_EQ(10.40, config.fairTrades[0].price);
}

TEST(DeskConfigTest, EachFaultNamesTheFileAndLine) {
    const std::string head = "account stock 2 880001 1000000 0.0003\nquotes q.csv\n";
    expectFaults({
        {"unknown broker type", "account x 9 1 100 0.001\nquotes q.csv\n",
         "desk.conf:1: unknown broker type '9' (1 futures, 2 stock, 3 credit)"},
        {"broker type not a number", "account x two 1 100 0.001\n",
         "desk.conf:1: unknown broker type 'two' (1 futures, 2 stock, 3 credit)"},
        {"futures without margin rate", "account f 1 9 100 0.001\n", "desk.conf:1: a futures account needs its margin rate"},
        {"negative cash", "account x 2 1 -5 0.001\n", "desk.conf:1: bad cash '-5'"},
        {"cash no account holds", "account x 2 1 1e308 0.001\n",
         "desk.conf:1: bad cash '1e308' (more than any account holds)"},
        {"sub-accounts given more than their parent", head + "subaccount a stock A 600000\nsubaccount b stock B 400001\n",
         "desk.conf:4: the sub-accounts of 'stock' are given more than its cash (400001 here)"},
        {"one sub-account given more than its parent", head + "subaccount a stock A 1000000.01\n",
         "desk.conf:3: the sub-accounts of 'stock' are given more than its cash (1000000.01 here)"},
        {"volume no market trades", head + "order 09:31:00 stock buy SH 600000 2000000000 10\n",
         "desk.conf:3: bad volume '2000000000' (no market trades so much)"},
        {"price no market quotes", head + "order 09:31:00 stock buy SH 600000 100 1e300\n",
         "desk.conf:3: bad price '1e300' (no market quotes it)"},
        {"rate of 1 or more", "account x 2 1 100 1.5\n", "desk.conf:1: bad commission rate '1.5' (a rate below 1)"},
        {"unknown line", head + "acount y 2 1 100 0.1\n", "desk.conf:3: unknown line kind 'acount'"},
        {"sub-account of an unknown parent", head + "subaccount a nobody A 10\n",
         "desk.conf:3: unknown parent account 'nobody'"},
        {"name twice", head + "subaccount stock stock A 10\n", "desk.conf:3: account name 'stock' given twice"},
        {"order of an unknown account", head + "order 09:31:00 ghost buy SH 600000 100 10\n",
         "desk.conf:3: unknown account 'ghost'"},
        {"futures action on a stock account", head + "order 09:31:00 stock open-long SH 600000 100 10\n",
         "desk.conf:3: action 'open-long' is not one of this account's"},
        {"bad time", head + "order 9:31 stock buy SH 600000 100 10\n", "desk.conf:3: bad time '9:31' (HH:MM:SS)"},
        {"volume 0", head + "order 09:31:00 stock buy SH 600000 0 10\n", "desk.conf:3: bad volume '0'"},
        {"price nan", head + "order 09:31:00 stock buy SH 600000 100 nan\n", "desk.conf:3: bad price 'nan'"},
        {"too few fields", head + "cancel 09:31:00 stock SH\n", "desk.conf:3: cancel needs: HH:MM:SS ACCOUNT MARKET CODE"},
        {"steps out of order",
         head + "order 09:31:00 stock buy SH 600000 100 10\norder 09:30:00 stock buy SH 600000 100 10\n",
         "desk.conf:4: plan steps out of time order"},
        {"instruction of a sub-account", head + "subaccount a stock A 10\ninstruction 09:31:00 a buy SH 600000 100 up 10\n",
         "desk.conf:4: an instruction needs a main account ('a' is none)"},
        {"instruction trigger neither up nor down", head + "instruction 09:31:00 stock buy SH 600000 100 above 10\n",
         "desk.conf:3: bad trigger direction 'above' (up or down)"},
        {"instruction trigger price nan", head + "instruction 09:31:00 stock buy SH 600000 100 up nan\n",
         "desk.conf:3: bad price 'nan'"},
        {"instruction without its trigger", head + "instruction 09:31:00 stock buy SH 600000 100\n",
         "desk.conf:3: instruction needs: HH:MM:SS ACCOUNT ACTION MARKET CODE VOLUME up|down TRIGGER_PRICE"},
        {"script without its script", head + "script 09:31:00 stock buy SH 600000 100 10\n",
         "desk.conf:3: script needs: HH:MM:SS ACCOUNT ACTION MARKET CODE VOLUME PRICE SCRIPT"},
        {"switch neither on nor off", head + "basket_and_sliced yes\n", "desk.conf:3: bad switch 'yes' (on or off)"},
        {"basket of one instrument", head + "basket 09:31:00 stock buy 100 SH 600000 SH 600000\n",
         "desk.conf:3: a basket needs two instruments (SH 600000 twice)"},
        {"more slices than volume", head + "sliced 09:31:00 stock buy SH 600000 2 3 1\n",
         "desk.conf:3: more slices than volume (3)"},
        {"slices no time apart", head + "sliced 09:31:00 stock buy SH 600000 300 3 0\n",
         "desk.conf:3: bad slice interval '0'"},
        {"fair-trade instruction of a futures account",
         head + "account f 1 9 100 0.001 0.1\nfair_trade f buy SH 600000 100 10\n",
         "desk.conf:4: a fair-trade instruction needs a main stock account ('f' is none)"},
        {"fair-trade instruction of a sub-account", head + "subaccount a stock A 10\nfair_trade a buy SH 600000 100 10\n",
         "desk.conf:4: a fair-trade instruction needs a main stock account ('a' is none)"},
        {"fair-trade instruction without its price", head + "fair_trade stock buy SH 600000 100\n",
         "desk.conf:3: fair_trade needs: ACCOUNT ACTION MARKET CODE VOLUME PRICE"},
        {"fair-trade instruction of no instrument line", head + "fair_trade stock buy SH 600000 100 10\n",
         "desk.conf:3: no instrument line of SH 600000"},
        {"no account", "quotes q.csv\n", "desk.conf: no account configured"},
        {"no quote file", "account x 2 1 100 0.001\n", "desk.conf: no quote file named (a 'quotes FILE' line)"},
    }, [](const std::string& text) { host::parseDeskConfig("desk.conf", text); });
}

// Quote lines are checked one by one and also against the line before: 09:29:59 after 09:30:00 is
// refused.
TEST(DeskConfigTest, QuoteFileFaults) {
    const std::string good = "09:30:00,SH,600000,10.0,9.99,500,10.01,800\n";
    // The comment line yields no quote, so one remains.
    EXPECT_EQ(1u, host::parseDeskQuotes("q.csv", "# time,market,...\n" + good).size());
    // A size can be refused although it fits an int: 2147483647 is the largest 32-bit signed value
    // and is still more than the parser accepts. Bid and ask are compared with each other too,
    // 10.02 against 10.01.
    expectFaults({
        {"bad price", good + "09:30:03,SH,600000,abc,9.99,500,10.01,800\n", "q.csv:2: bad price 'abc'"},
        {"missing field", "09:30:00,SH,600000,10.0,9.99,500,10.01\n",
         "q.csv:1: a quote needs 8 fields: HH:MM:SS,MARKET,CODE,LAST,BID,BID_VOLUME,ASK,ASK_VOLUME"},
        {"negative size", "09:30:00,SH,600000,10.0,9.99,-1,10.01,800\n", "q.csv:1: bad bid volume '-1'"},
        {"last price no market quotes", good + "09:30:03,SH,600000,1e300,9.99,500,10.01,800\n",
         "q.csv:2: bad price '1e300' (no market quotes it)"},
        {"infinite ask", "09:30:00,SH,600000,10.0,9.99,500,inf,800\n", "q.csv:1: bad price 'inf'"},
        {"size no market offers", "09:30:00,SH,600000,10.0,9.99,500,10.01,2147483647\n",
         "q.csv:1: bad ask volume '2147483647' (no market trades so much)"},
        {"bid above the ask", "09:30:00,SH,600000,10.0,10.02,500,10.01,800\n",
         "q.csv:1: bid 10.02 above the ask 10.01 (no market quotes so)"},
        {"out of order", good + "09:29:59,SH,600000,10.0,9.99,500,10.01,800\n", "q.csv:2: quotes out of time order"},
        {"empty", "# nothing\n", "q.csv: no quotes"},
    }, [](const std::string& text) { host::parseDeskQuotes("q.csv", text); });
}

// The three stages build on each other: no configuration, then one whose quote file is absent,
// then both files with no quote for the traded instrument. Each stage adds what the one before
// lacked, so they cannot be reordered.
TEST(DeskConfigTest, FilesThatAreMissingOrQuoteNothingThePlanTrades) {
    testsupport::ScratchDir dir;
    const std::string conf = dir.path() + "/desk.conf";
    try {
        host::readDeskConfig(conf);
        ADD_FAILURE() << "read a missing file";
    } catch (const DeskConfigError& e) {
        EXPECT_EQ(conf + ": cannot open the configuration", std::string(e.what()));
    }
    // The stream is a temporary, destroyed at the end of this statement, which flushes and closes
    // the file before it is read below. A named stream could still hold the text in its buffer.
    std::ofstream(conf) << "account stock 2 880001 1000000 0.0003\nquotes quotes.csv\n"
                           "order 09:31:00 stock buy SZ 000001 100 10\n";
    try {
        host::readDeskConfig(conf);
        ADD_FAILURE() << "read without its quote file";
    } catch (const DeskConfigError& e) {
        // The error names the quote file by its resolved path in the configuration's folder, not
        // by the bare name written there.
        EXPECT_EQ(dir.path() + "/quotes.csv: cannot open the quote file", std::string(e.what()));
    }
    // Quotes for SH 600000 only, while the plan's order is for SZ 000001.
    std::ofstream(dir.path() + "/quotes.csv") << "09:30:00,SH,600000,10.0,9.99,500,10.01,800\n";
    try {
        host::readDeskConfig(conf);
        ADD_FAILURE() << "a plan step without quotes";
    } catch (const DeskConfigError& e) {
        EXPECT_EQ(conf + ":3: no quotes of SZ 000001", std::string(e.what()));
    }
}

}  // namespace
}  // namespace zavodurez
