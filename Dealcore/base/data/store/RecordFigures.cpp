/*
 * Copies chosen members of order, deal and holding records into small structs and tells whether
 * two such copies differ. Each read casts a generic record to the class it needs and answers false
 * on a mismatch; orders and holdings are then copied by of, deals in read itself. Equality checks
 * a kept copy against a fresh one, so a member added to a struct belongs in both its copying and
 * its comparison.
 */
#include "Dealcore/base/data/store/RecordFigures.h"

#include <cstring>

#include <boost/pointer_cast.hpp>

#include "Dealcore/base/data/rules/RecordStates.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionDetail.h"

namespace zavodurez {

namespace {

// Doubles compared as stored: a copy equals its record's read even where the figure is a NaN.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// The order must not be null, since it is dereferenced at once. The figures share ownership of it,
// so keeping them keeps the order alive.
OrderFigures OrderFigures::of(const boost::shared_ptr<COrderDetail>& order) {
    OrderFigures f;
    const COrderDetail& o = *order;
    f.record = order;
    f.m_dLimitPrice = o.m_dLimitPrice;
    f.m_nDirection = o.m_nDirection;
    f.m_nOffsetFlag = o.m_nOffsetFlag;
    f.m_nHedgeFlag = o.m_nHedgeFlag;
    f.m_eCoveredFlag = o.m_eCoveredFlag;
    f.m_nOrderStatus = o.m_nOrderStatus;
    f.m_nVolumeTotalOriginal = o.m_nVolumeTotalOriginal;
    f.m_nVolumeTraded = o.m_nVolumeTraded;
    // This flag and the next are worked out now: when the order changes in place, they stay as
    // they are until the figures are taken again.
    f.completed = orderCompleted(o);
    f.hasOrderSysId = !o.m_strOrderSysID.empty();
    return f;
}

bool OrderFigures::read(const IDataPtr& record, OrderFigures& out) {
    boost::shared_ptr<COrderDetail> order = boost::dynamic_pointer_cast<COrderDetail>(record);
    // An empty pointer and a record of another class both end here, with out left as it was.
    if (!order) return false;
    out = of(order);
    return true;
}

bool OrderFigures::operator==(const OrderFigures& o) const {
    // Orders are compared by address, so two with equal members still differ. The price goes by
    // its bits: identical NaNs match, 0.0 and -0.0 do not.
    return record == o.record && sameBits(m_dLimitPrice, o.m_dLimitPrice) && m_nDirection == o.m_nDirection &&
           m_nOffsetFlag == o.m_nOffsetFlag && m_nHedgeFlag == o.m_nHedgeFlag && m_eCoveredFlag == o.m_eCoveredFlag &&
           m_nOrderStatus == o.m_nOrderStatus && m_nVolumeTotalOriginal == o.m_nVolumeTotalOriginal &&
           m_nVolumeTraded == o.m_nVolumeTraded && completed == o.completed && hasOrderSysId == o.hasOrderSysId;
}

bool DealFigures::read(const IDataPtr& record, DealFigures& out) {
    // A raw pointer is enough, as these figures keep no hold on the deal.
    const CDealDetail* deal = dynamic_cast<const CDealDetail*>(record.get());
    if (!deal) return false;
    out.m_dComssion = deal->m_dComssion;
    out.m_nDirection = deal->m_nDirection;
    out.m_nOffsetFlag = deal->m_nOffsetFlag;
    out.m_nHedgeFlag = deal->m_nHedgeFlag;
    out.m_eCoveredFlag = deal->m_eCoveredFlag;
    out.m_nVolume = deal->m_nVolume;
    return true;
}

bool DealFigures::operator==(const DealFigures& o) const {
    return sameBits(m_dComssion, o.m_dComssion) && m_nDirection == o.m_nDirection &&
           m_nOffsetFlag == o.m_nOffsetFlag && m_nHedgeFlag == o.m_nHedgeFlag &&
           m_eCoveredFlag == o.m_eCoveredFlag && m_nVolume == o.m_nVolume;
}

HoldingFigures HoldingFigures::of(const CPositionDetail& h) {
    HoldingFigures f;
    f.m_nDirection = h.m_nDirection;
    f.m_nHedgeFlag = h.m_nHedgeFlag;
    f.m_eSideFlag = h.m_eSideFlag;
    f.m_nVolume = h.m_nVolume;
    f.m_nCanUseVolume = h.m_nCanUseVolume;
    f.m_nOnRoadVolume = h.m_nOnRoadVolume;
    f.m_bIsToday = h.m_bIsToday;
    return f;
}

bool HoldingFigures::read(const IDataPtr& record, HoldingFigures& out) {
    const CPositionDetail* h = dynamic_cast<const CPositionDetail*>(record.get());
    if (!h) return false;
    out = of(*h);
    return true;
}

bool HoldingFigures::operator==(const HoldingFigures& o) const {
    // No doubles among these members, so plain comparison is exact.
    return m_nDirection == o.m_nDirection && m_nHedgeFlag == o.m_nHedgeFlag && m_eSideFlag == o.m_eSideFlag &&
           m_nVolume == o.m_nVolume && m_nCanUseVolume == o.m_nCanUseVolume &&
           m_nOnRoadVolume == o.m_nOnRoadVolume && m_bIsToday == o.m_bIsToday;
}

}  // namespace zavodurez
