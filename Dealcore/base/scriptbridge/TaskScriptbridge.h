#pragma once
// Exchange and market-status questions a trade logic or a task script asks before it orders or
// cancels: the gateway's clock, the exchange status and clock difference of an account's market,
// the price step, and which requests the market accepts now, with the market-wide circuit
// breaker. Stateless; any thread (the data centre's and the store's locks are taken inside).
#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordEnums.h"

struct lua_State;

namespace zavodurez {

class CAccountInfo;
class TaskImp;
typedef boost::shared_ptr<CAccountInfo> CAccountInfoPtr;

// The gateway's current time in seconds, its low 32 bits (the toolbox clock without a gateway).
int now();
// The host's switch: whether tasks check the exchange status at all.
DEALCORE_EXPORT bool isCheckExchange();
// The data centre's flag that its exchange information is current.
DEALCORE_EXPORT bool isExchangeUpToDate();

// The account store's status of the instrument's exchange; continuous trading without a store.
DEALCORE_EXPORT EExchangeStatus getAccountExchangeStatus(CAccountInfoPtr account, std::string market,
                                                         std::string code);
// Seconds the exchange's clock is ahead of ours (add them to the current time); 0 when unknown.
DEALCORE_EXPORT int getAccountExchangeTimeDelta(CAccountInfoPtr account, std::string market);
// Price step of the instrument record, or by market and code when the data centre has none.
double getPricePrecisionByInstrumentDetail(const std::string& market, const std::string& code);
// "HH:MM:SS" of an epoch second in the exchanges' zone (0 gives "08:00:00").
DEALCORE_EXPORT std::string secondToString(int seconds);

// Which requests the market accepts now: an EMarketTradeStatusFlag value (0 none, 1 orders,
// 2 cancels, 3 both). With `log`, the decision is written at info level.
DEALCORE_EXPORT int getAccountMarketTradeStatusWithLog(CAccountInfoPtr account, std::string market,
                                                       std::string code, bool log);
DEALCORE_EXPORT int getAccountMarketTradeStatus(CAccountInfoPtr account, std::string market, std::string code);
// The display text of that decision: the circuit breaker's, or the exchange status's own.
DEALCORE_EXPORT std::string getAccountMarketTradeStatusString(CAccountInfoPtr account, std::string market,
                                                              std::string code);

// Registers the functions above, the record helpers getTradeMinUnit and operationToString,
// the classes TaskImp and BaseTask, and the table "task_helper" (getPrice_async, order_async,
// cancel_async, subscribe, subscribePrice, startTimer) into the global scope of L. A script
// finds its task in the global "task". Always true.
DEALCORE_EXPORT bool initTask(lua_State* L);
// Sets the global "task" of L (registered by initTask): a weak handle with the task's methods,
// which raise once the task is gone; the state does not keep the task alive.
DEALCORE_EXPORT void setScriptTask(lua_State* L, const boost::shared_ptr<TaskImp>& task);

}  // namespace zavodurez
