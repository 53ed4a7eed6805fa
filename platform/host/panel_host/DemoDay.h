#pragma once
// A trading day to show a panel on: a user with work flows and accounts, instruments, the
// trading day, instructions in every status filed in the global store, and orders and deals of
// one running instruction in its account's store. For the host program and the panels' tests.
#include <string>
#include <vector>

#include "Dealcore/base/data/store/AccountData.h"
#include "recstore/records/COrderCommand.h"
#include "recstore/records/CProduct.h"

namespace zavodurez {
namespace host {

struct DemoDay {
    static const char* const TRADING_DAY;
    static const char* const SESSION_TAG;
    static constexpr int WORK_FLOW = 11;
    static constexpr int PRODUCT = 7;

    // The user of the panel: `user` with `role`, in every step of the demo work flow.
    static void setUpUser(const std::string& user, int role);
    // The account used by the demo instructions (registered in the data centre).
    static CAccountDataPtr openStockAccount(const std::string& accountId);
    static void addInstruments();

    // An instruction of the day on the stock account: one parameter per (code, volume).
    static COrderCommandPtr makeCommand(int id, int status, const CAccountInfoPtr& account,
                                        const std::vector<std::pair<std::string, int> >& codes,
                                        const std::vector<std::string>& users);
    // Instructions in each status, filed in the global store; returns them.
    static std::vector<COrderCommandPtr> fileDay(const CAccountInfoPtr& account, const std::string& user);
    // The trading day of the data centre's exchanges (what task records are dated by).
    static void setTradeDay();
    // The demo product with its fair-trade flag, in the user's configuration.
    static CProductPtr fairTradeProduct(bool on);
    // Three running fair-trade instructions of one instrument each, handled by `user`: rests
    // 300, 100 and 600 at prices 10.5, 12.3 and 1680; filed in the global store.
    static std::vector<COrderCommandPtr> fileFairTrades(const CAccountInfoPtr& account, const std::string& user);
    // Orders and deals of the instruction's first parameter in the store (tagged to it).
    static void fileTrades(const CAccountDataPtr& store, const COrderCommandPtr& command, int orders, int dealsPerOrder);
};

}  // namespace host
}  // namespace zavodurez
