#pragma once
// The time-interval trade of one instrument: the target in slices drawn from the volume band
// of the price band that holds the order price (bands, wait-band edges and waits come from the
// parameter's plan text), one slice out at a time, each sent at the last price. A slice closes
// when its order has ended (fully dealt, or refused, cancelled or ended part dealt: the undealt
// rest goes back to the remainder); the next follows after the wait that the market's distance
// from the order price chose when the slice went out.
//
// Threads: init, order information (posted to the strand) and order callbacks run on the task's
// strand, quotes on the gateway's thread, the next-slice timer on a strand of its own on the
// RPC engine's I/O threads. m_mutex (rank kTradeLogicLockRank) serialises them; m_sliceMutex
// (taken inside m_mutex or alone, never around it) guards the slice counters and the remainder.
#include <random>
#include <shared_mutex>
#include <utility>
#include <vector>

#include "Dealcore/base/task/trade/CTrade.h"
#include "toolbox/StrandTimer.h"

namespace zavodurez {

typedef std::vector<std::pair<double, double> > PriceBands;
typedef std::vector<std::pair<int, int> > VolumeBands;

// The pause after a slice, chosen by the distance d of the last price from the order price
// on the trade's side (buy: price - last, sell: last - price), edges ratios[0..1] x price:
// waits[0] below the first edge, waits[1] below the second, waits[2] beyond; an edge belongs
// to the upper band. False (wait unchanged) for a negative distance or a short plan.
DEALCORE_EXPORT bool chooseSliceWait(double distance, double price, const std::vector<double>& ratios,
                                     const std::vector<double>& waits, double& wait);

class DEALCORE_EXPORT CTimeIntervalAlgorithmTrade : public CTrade,
                                                    public boost::enable_shared_from_this<CTimeIntervalAlgorithmTrade> {
public:
    CTimeIntervalAlgorithmTrade();
    ~CTimeIntervalAlgorithmTrade() override;
    void init(IDataPtr param) override;

    // The plan parsers; each appends what it reads of the record's plan text.
    void getOrderPriceAndVolumeInterval(CCodeOrderParam param);
    void getRatioAndTimeInterval(CCodeOrderParam param);
    // The next slice's volume for the order price, taken from the remainder; -1 when no band
    // holds the price.
    int getOrderVolume(CCodeOrderParam param, double orderPrice);

    void onPriceData(const boost::shared_ptr<CPriceData>& price);
    // The slice step: places the next slice when none is out and the market allows.
    void onTimer();
    void onOrderInfo(const IDataPtr& data);
    void onOrderCallback(const IDataPtr& data, const utils::YVError& error);
    void onHandleNextOrder(const boost::system::error_code& error);

    // For the tests, the benchmark and the host's views.
    const PriceBands& priceIntervals() const { return m_vPriceInterval; }
    const VolumeBands& volumeIntervals() const { return m_vVolumeInterval; }
    const std::vector<double>& ratios() const { return m_vRatio; }
    const std::vector<double>& timeIntervals() const { return m_vTimeInterval; }
    OrderMap orders() const;
    int remainNum() const;
    int orderTimes() const;
    double waitTime() const;
    // A slice is out and has not ended yet (a closed one pausing does not count).
    bool sliceOut() const;
    int dealtNum() const;
    // Seeds the slice-volume draw (tests: a known sequence).
    void seed(unsigned value);
    // What is left to slice, as init sets it (tests and the benchmark without a task).
    void setRemainNum(int remain);

private:
    void logAt(int level, const char* function, const std::string& text) const;
    bool checkParam(const boost::shared_ptr<TaskImp>& task, const char* function);
    // Keeps the order (a snapshot) and the dealt total in step with it.
    void storeOrder(const COrderInfoPtr& order);
    // The slice out has ended: what is not dealt is left to slice, the wait is armed.
    void closeSlice(const boost::shared_ptr<TaskImp>& task);
    void armNextSlice();
    // The order's push or refusal: target, slice close, errors.
    void followOrder(const boost::shared_ptr<TaskImp>& task, const COrderInfoPtr& order);
    void restore(const boost::shared_ptr<TaskImp>& task);
    bool sliceDue() const;

    mutable utils::RankedMutex m_mutex;
    OrderMap m_mapOrders;
    CCodeOrderParamPtr m_paramPtr;
    boost::shared_ptr<CPriceData> m_priceDataPtr;
    double m_dWaitTime;
    int m_nOrderTimes;
    mutable std::shared_timed_mutex m_sliceMutex;
    utils::StrandPtr m_timerStrand;
    utils::StrandTimerPtr m_nextOrderTimer;
    int m_nLastDealNum;
    std::vector<double> m_vRatio;
    std::vector<double> m_vTimeInterval;
    int m_nTimerTimes;
    PriceBands m_vPriceInterval;
    VolumeBands m_vVolumeInterval;
    int m_nRemainNum;
    int m_nSliceNum;

    // Dealt volume of each order as last counted into m_nDealtNum: the total is kept without
    // walking the orders, and a record updated in place is counted by its change.
    std::map<std::string, int> m_countedDealt;
    int m_nDealtNum;
    // The slice out: its order (as sent) and key, empty when none is out.
    COrderInfoPtr m_sliceOrder;
    std::string m_sliceKey;
    // A closed slice's wait is armed and has not yet let the next one through (m_sliceMutex).
    bool m_bPausing;
    bool m_bStarted;
    bool m_bTimerErrorLogged;
    std::mt19937 m_random;
};

}  // namespace zavodurez
