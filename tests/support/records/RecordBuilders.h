#pragma once
// Record builders for tests that need only the record library: each returns a new record with
// the fields a test names set and everything else at its default.
#include <string>

#include <boost/make_shared.hpp>

#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CExchangeStatus.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPriceData.h"

namespace zavodurez {
namespace testkit {

inline CAccountInfoPtr makeAccountInfo(int brokerType, const std::string& accountId, int platformId = 10001) {
    CAccountInfoPtr info = boost::make_shared<CAccountInfo>();
    info->m_nBrokerType = brokerType;
    info->m_nPlatformId = platformId;
    info->m_strBrokerId = "8888";
    info->m_nAccountType = 0;
    info->m_strAccountId = accountId;
    return info;
}

// A reported, untraded order; the key varies with orderRef.
inline COrderDetailPtr makeOrder(const CAccountInfoPtr& account, const std::string& orderRef,
                                 const std::string& sysId = "", const std::string& exchange = "SH",
                                 const std::string& code = "600000") {
    COrderDetailPtr order = boost::make_shared<COrderDetail>();
    order->m_accountInfo = account;
    order->m_nFrontID = 1;
    order->m_nSessionID = 1;
    order->m_strOrderRef = orderRef;
    order->m_strOrderSysID = sysId;
    order->m_strExchangeID = exchange;
    order->m_strInstrumentID = code;
    order->m_nOrderStatus = ENTRUST_STATUS_REPORTED;
    order->m_nVolumeTraded = 0;
    return order;
}

// A buying deal of the order sysId.
inline CDealDetailPtr makeDeal(const CAccountInfoPtr& account, const std::string& tradeId, const std::string& sysId,
                               int volume, const std::string& exchange = "SH", const std::string& code = "600000") {
    CDealDetailPtr deal = boost::make_shared<CDealDetail>();
    deal->m_accountInfo = account;
    deal->m_strTradeID = tradeId;
    deal->m_strOrderSysID = sysId;
    deal->m_strExchangeID = exchange;
    deal->m_strInstrumentID = code;
    deal->m_nVolume = volume;
    deal->m_nDirection = ENTRUST_BUY;
    return deal;
}

// A speculation entry; the key varies with direction (and the instrument).
inline CPositionDetailPtr makePosition(const CAccountInfoPtr& account, const std::string& exchange,
                                       const std::string& code, int volume, int yesterdayVolume = 0,
                                       int direction = ENTRUST_BUY) {
    CPositionDetailPtr position = boost::make_shared<CPositionDetail>();
    position->m_accountInfo = account;
    position->m_strExchangeID = exchange;
    position->m_strInstrumentID = code;
    position->m_nVolume = volume;
    position->m_nYesterdayVolume = yesterdayVolume;
    position->m_nDirection = direction;
    position->m_nHedgeFlag = HEDGE_SPECULATION;
    return position;
}

inline CAccountDetailPtr makeAccountDetail(const CAccountInfoPtr& account, double balance = 1000000.0) {
    CAccountDetailPtr detail = boost::make_shared<CAccountDetail>();
    detail->m_accountInfo = account;
    detail->m_dBalance = balance;
    detail->m_dPreBalance = balance;
    detail->m_dAvailable = balance;
    return detail;
}

inline CPriceDataPtr makePrice(const std::string& exchange, const std::string& code, double last,
                               double settlement = 0.0) {
    CPriceDataPtr price = boost::make_shared<CPriceData>();
    price->m_strExchangeID = exchange;
    price->m_strInstrumentID = code;
    price->m_dLastPrice = last;
    price->m_dSettlementPrice = settlement;
    return price;
}

// An instrument by name and product only; makeContract (FeeBuilders.h) gives one with trading figures.
inline CInstrumentDetailPtr makeInstrument(const std::string& exchange, const std::string& code,
                                           const std::string& name = "", const std::string& product = "") {
    CInstrumentDetailPtr d = boost::make_shared<CInstrumentDetail>();
    d->m_strExchangeID = exchange;
    d->m_strInstrumentID = code;
    d->m_strInstrumentName = name;
    d->m_strProductID = product;
    return d;
}

// Empty product and code: the status of the whole exchange.
inline boost::shared_ptr<CExchangeStatus> makeExchangeStatus(const std::string& exchange, int status,
                                                             const std::string& product = "",
                                                             const std::string& code = "") {
    boost::shared_ptr<CExchangeStatus> s = boost::make_shared<CExchangeStatus>();
    s->m_strExchangeID = exchange;
    s->m_strProductID = product;
    s->m_strInstrumentID = code;
    s->m_eExchangeStatus = status;
    return s;
}

}  // namespace testkit
}  // namespace zavodurez
