#pragma once

#include <map>
#include <string>
#include <vector>

#include "Dealcore/base/task/trade/CTrade.h"
#include "recstore/records/CCodeOrderParamList.h"

namespace zavodurez {

// A basket of ordinary orders: every entry (account, instrument, target) is ordered in one
// round through the ordinary decision; with a basket trigger nothing is placed until one cycle
// finds every entry's trigger met. An instrument is finished by its own target or by a fatal
// order error; the task ends once every instrument is finished. It keeps no timer: its cycles
// are run by init and by the quotes of its instruments.
//
// Keys: an instrument is account id + exchange + code, a quote exchange + code, both joined
// without separator (the same instrument under two accounts is two instruments, one quote).
class DEALCORE_EXPORT CBatchOrdinaryTrade : public CTrade, public boost::enable_shared_from_this<CBatchOrdinaryTrade> {
public:
    // Instrument states.
    enum EInstrumentStatus {
        STATUS_FAILED = -1,
        STATUS_WAITING = 0,
        STATUS_ORDERED = 1,
        STATUS_DEALT = 2,
    };

    CBatchOrdinaryTrade();
    void init(IDataPtr param) override;
    void onPriceData(const boost::shared_ptr<CPriceData>& price);
    void onOrderInfo(const IDataPtr& data);
    void onOrderCallBack(const IDataPtr& data, const utils::YVError& error);

    static std::string instrumentKey(const CAccountInfoPtr& account, const std::string& market,
                                     const std::string& code);

    // For the tests and the host's views.
    std::map<std::string, int> orderStatus() const;
    int unfinishedCount() const;
    bool isOrdered() const;
    std::map<std::string, OrderMap> orders() const;

private:
    // One placing cycle; `price` is the quote that started it (empty for init's).
    void doOrder(const boost::shared_ptr<CPriceData>& price);
    void doOneOrder(const boost::shared_ptr<TaskImp>& task, const CCodeOrderParam& param,
                    const boost::shared_ptr<CPriceData>& price, int& status, bool& logged, OrderMap& orders);
    // Whether every entry meets its basket trigger now; reports the first that does not.
    bool basketTriggerMet();
    // The cycle's end: progress, or the end of the basket once nothing is unfinished.
    void endCycle(const boost::shared_ptr<TaskImp>& task);
    bool anyFailed() const;
    // Moves an instrument to a finished status; it leaves the unfinished count once only.
    void finishInstrument(const std::string& key, int status);
    // A running status of the cycle: the last one goes out with the cycle's one publication.
    void cycleStatus(const boost::shared_ptr<TaskImp>& task, const std::string& text);
    void logInfo(const char* function, const std::string& text) const;
    void logError(const char* function, const std::string& text) const;

    mutable utils::RankedMutex m_mutex;
    CCodeOrderParamListPtr m_paramListPtr;
    std::map<std::string, int> m_mapOrderStatus;
    std::map<std::string, bool> m_mapOrderedLogged;
    std::map<std::string, OrderMap> m_mapOrders;
    std::map<std::string, CCodeOrderParam> m_mapParams;
    int m_nUnfinishedCount;
    std::map<std::string, boost::shared_ptr<CPriceData>> m_mapPrices;
    bool m_bIsMIT;
    bool m_bOrdered;
    // The order-information handler is registered once; a further init finds it in place.
    bool m_bStarted;
    // Instrument keys by quote key, in key order: the entries a quote belongs to.
    std::map<std::string, std::vector<std::string>> m_quoteEntries;
    // Inside a cycle: its running statuses are held back for one publication at its end.
    bool m_bInCycle;
    std::string m_cycleStatus;
};

}  // namespace zavodurez
