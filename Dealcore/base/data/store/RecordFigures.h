#pragma once
// The members of an order and of a deal that a walk over an instrument's records reads (the
// rebuild of a futures account's statistics), and of a holding that the walks over every holding
// read (the broker check, the parent's adjustable volume), copied beside the store's indexes
// (`InstrumentFigures`).
#include <boost/shared_ptr.hpp>

#include "recstore/IData.h"

namespace zavodurez {

class COrderDetail;
class CPositionDetail;

struct OrderFigures {
    boost::shared_ptr<COrderDetail> record;  // for what the figures leave out (the order's deals)
    double m_dLimitPrice = 0.0;
    int m_nDirection = 0;
    int m_nOffsetFlag = 0;
    int m_nHedgeFlag = 0;
    int m_eCoveredFlag = 0;
    int m_nOrderStatus = 0;
    int m_nVolumeTotalOriginal = 0;
    int m_nVolumeTraded = 0;
    bool completed = false;  // orderCompleted when filed
    bool hasOrderSysId = false;

    static bool read(const IDataPtr& record, OrderFigures& out);
    // The figures of an order as it stands.
    static OrderFigures of(const boost::shared_ptr<COrderDetail>& order);
    bool operator==(const OrderFigures& o) const;
};

struct DealFigures {
    double m_dComssion = 0.0;
    int m_nDirection = 0;
    int m_nOffsetFlag = 0;
    int m_nHedgeFlag = 0;
    int m_eCoveredFlag = 0;
    int m_nVolume = 0;

    static bool read(const IDataPtr& record, DealFigures& out);
    bool operator==(const DealFigures& o) const;
};

// The instrument (market, code) is the index's: a holding's own texts.
struct HoldingFigures {
    int m_nDirection = 0;
    int m_nHedgeFlag = 0;
    int m_eSideFlag = 0;
    int m_nVolume = 0;
    int m_nCanUseVolume = 0;
    int m_nOnRoadVolume = 0;
    bool m_bIsToday = false;

    static bool read(const IDataPtr& record, HoldingFigures& out);
    static HoldingFigures of(const CPositionDetail& holding);
    bool operator==(const HoldingFigures& o) const;
};

}  // namespace zavodurez
