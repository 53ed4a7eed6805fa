// Deal commission, margin rates, orders, Stock Connect rates and leg volumes; position entries
// and balanced combined positions from deals.
#include <algorithm>
#include <charconv>
#include <string>

#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/helpers/positions/CCombinePositionDetailHelper.h"
#include "Dealcore/base/data/helpers/deals/CDealDetailHelper.h"
#include "Dealcore/base/data/helpers/instruments/CInstrumentFeeHelper.h"
#include "Dealcore/base/data/helpers/positions/CPositionDetailHelper.h"
#include "Dealcore/base/data/helpers/orders/CStkDataHelper.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "recstore/RecordKey.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCalcInfo.h"
#include "recstore/records/CCombinePositionDetail.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CExchangeRateInfo.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CSettlementRateInfo.h"
#include "recstore/records/CSettlementRateInfoConfig.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

const double REVERSE_REPO_PRICE = 100.0;

// A double as a stream of default settings writes it (six significant digits, as "%g").
void appendStreamDouble(std::string& out, double value) {
    char text[32];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    out.append(text, end.ptr);
}

}  // namespace

void CDealDetailHelper::print(const CDealDetailPtr& deal) {
    if (!deal || !utils::logOn(utils::LOGGER_STD, utils::LOG_LEVEL_INFO)) return;
    // Built by hand: the line is written for every deal, and a format of its eleven fields
    // cost more than the rest of a stock deal's road.
    const CDealDetail& d = *deal;
    std::string line;
    line.reserve(192);
    line += "[subaccount on deal]:  ";
    if (d.m_accountInfo) line += d.m_accountInfo->getKey();
    line += " : ";
    line += d.m_strExchangeID;
    line += d.m_strInstrumentID;
    line += " bizNo ";
    line += d.m_strTradeID;
    line += " ref ";
    line += d.m_strOrderRef;
    line += " entrustNo ";
    line += d.m_strOrderSysID;
    line += " offset ";
    appendDecimal(line, d.m_nOffsetFlag);
    line += " dir ";
    appendDecimal(line, d.m_nDirection);
    line += " price ";
    appendStreamDouble(line, d.m_dPrice);
    line += " vol ";
    appendDecimal(line, d.m_nVolume);
    line += " comssion ";
    appendStreamDouble(line, d.m_dComssion);
    utils::writeLog(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, line, __FILE__, __func__, __LINE__);
}

bool CDealDetailHelper::calcCommission(const CDealDetailPtr& deal, double& commission, const CInstrumentFeePtr& fee) {
    if (!fee || !deal) return false;
    const CDealDetail& d = *deal;
    // SHFE prices closing today's positions apart from older ones.
    if (d.m_nOffsetFlag == OFFSET_OPEN || brokerTypeOf(d) != BROKER_TYPE_FUTURE || !isShfeMarket(d.m_strExchangeID))
        return CInstrumentFeeHelper::calcCommission(fee, d.m_nDirection, d.m_nOffsetFlag, d.m_nHedgeFlag, d.m_dPrice,
                                                    d.m_nVolume, commission);
    const int today = std::min(d.m_nCloseTodayVolume, d.m_nVolume);
    // A part that could not be priced counts as 0 in the sum that is written all the same.
    double todayPart = 0, olderPart = 0;
    bool ok = CInstrumentFeeHelper::calcCommission(fee, d.m_nDirection, OFFSET_CLOSE_TODAY, d.m_nHedgeFlag, d.m_dPrice,
                                                   today, todayPart);
    if (!ok) todayPart = 0;
    if (ok) {
        ok = CInstrumentFeeHelper::calcCommission(fee, d.m_nDirection, OFFSET_CLOSE_YESTERDAY, d.m_nHedgeFlag,
                                                  d.m_dPrice, d.m_nVolume - today, olderPart);
        if (!ok) olderPart = 0;
    }
    commission = addValidValues(todayPart, olderPart);
    return ok;
}

bool CDealDetailHelper::getMarginRateByMoney(const CDealDetailPtr& deal, double& rate, const CInstrumentFeePtr& fee) {
    if (!fee || !deal) return false;
    return CInstrumentFeeHelper::getMarginRateByMoney(fee, deal->m_nDirection, deal->m_nHedgeFlag, rate);
}

bool CDealDetailHelper::getMarginRateByVolume(const CDealDetailPtr& deal, double& rate, const CInstrumentFeePtr& fee) {
    if (!fee || !deal) return false;
    return CInstrumentFeeHelper::getMarginRateByVolume(fee, deal->m_nDirection, deal->m_nHedgeFlag, rate);
}

COrderDetailPtr CDealDetailHelper::getOrderDetail(const CDealDetailPtr& deal, const CAccountDataPtr& store) {
    if (!deal || !store) return COrderDetailPtr();
    CAccountData::Lock lock(store);
    for (const auto& entry : store->viewMapData(COrderDetail::TYPE_ID)) {
        COrderDetailPtr order = boost::dynamic_pointer_cast<COrderDetail>(entry.second);
        if (order && isSameMarket(order->m_strExchangeID, deal->m_strExchangeID) &&
            order->m_strOrderSysID == deal->m_strOrderSysID)
            return order;
    }
    return COrderDetailPtr();
}

void CDealDetailHelper::getDealRate(CDealDetail& deal) {
    if (brokerTypeOf(deal) != BROKER_TYPE_HGT) return;
    boost::shared_ptr<DataCenter> dc = coreDataCenter();
    if (!dc) return;
    const std::string accountKey = genAccountKey(deal.m_accountInfo);
    if (deal.m_strTradeDate != dc->getMarketTradeDay(MARKET_HGT)) {
        const std::string key =
            accountKey + KEY_SPLITTER + CSettlementRateInfo::genKey(deal.m_strTradeDate, deal.m_nOffsetFlag);
        std::map<std::string, CSettlementRateInfoConfig> rates = dc->getHGTAccountSettlementRate();
        auto it = rates.find(key);
        if (it != rates.end() && it->second.m_settlementRate) deal.m_dExchangeRate = it->second.m_settlementRate->m_dRate;
        return;
    }
    CExchangeRateInfoPtr rate = firstExchangeRate(dc->getAccount(accountKey));
    if (!rate) return;
    deal.m_dExchangeRate = deal.m_nOffsetFlag == OFFSET_OPEN ? rate->m_dBuyRate * (rate->m_dBuyFloatRatio + 1.0)
                                                             : rate->m_dSellRate * (rate->m_dSellFloatRatio + 1.0);
}

void CDealDetailHelper::getDealRate(const CDealDetailPtr& deal) {
    if (deal) getDealRate(*deal);
}

void CDealDetailHelper::getArbitrageDealVolume(const CAccountDataPtr& store, const std::string& orderSysId, int& leg1,
                                               int& leg2) {
    leg1 = leg2 = 0;
    if (!store) return;
    CAccountData::Lock lock(store);
    COrderDetailPtr order = store->getOrderById(orderSysId);
    if (!order) return;
    std::string code1, code2, prefix;
    if (!DataHelper::isArbitrage(order->m_strExchangeID, order->m_strInstrumentID, code1, code2, prefix)) return;
    for (const auto& entry : store->viewMapData(CDealDetail::TYPE_ID)) {
        CDealDetailPtr deal = boost::dynamic_pointer_cast<CDealDetail>(entry.second);
        if (!deal || deal->m_strOrderSysID != orderSysId) continue;
        if (deal->m_strInstrumentID == code1)
            leg1 += deal->m_nVolume;
        else if (deal->m_strInstrumentID == code2)
            leg2 += deal->m_nVolume;
    }
}

bool CDealDetailHelper::toPositionDetail(const CDealDetailPtr& deal, const CPositionDetailPtr& position,
                                         const CInstrumentFeePtr& fee, std::string tradingDay, const CCalcInfoPtr& calcInfo,
                                         const CAccountDataPtr& store, const std::string& code, const std::string& name) {
    if (!deal || !position || deal->m_nVolume == 0) return false;
    const CDealDetail& d = *deal;
    CPositionDetail& p = *position;
    int multiple = 1;
    boost::shared_ptr<DataCenter> dc = coreDataCenter();
    CInstrumentDetailPtr instrument = dc ? dc->getInstrument(d.m_strExchangeID, d.m_strInstrumentID) : CInstrumentDetailPtr();
    if (instrument && brokerTypeOf(d) != BROKER_TYPE_HGT) multiple = instrument->m_nVolumeMultiple;

    p.m_accountInfo = d.m_accountInfo;
    p.m_strExchangeID = d.m_strExchangeID;
    p.m_strExchangeName = d.m_strExchangeName;
    p.m_strProductID = d.m_strProductId;
    p.m_strProductName = d.m_strProductName;
    p.m_strInstrumentID = code.empty() ? d.m_strInstrumentID : code;
    p.m_strInstrumentName = name.empty() ? d.m_strInstrumentName : name;
    if (store) p.m_dPreSettlementPrice = store->getLastSettlement(d.m_strExchangeID, d.m_strInstrumentID);
    if (d.m_accountInfo && brokerTypeOf(d) != BROKER_TYPE_FUTURE)
        p.m_strSecuAccount = CStkDataHelper::getSecuAccount(d.m_accountInfo, d.m_strExchangeID);
    p.m_nHedgeFlag = d.m_nHedgeFlag;
    p.m_nDirection = d.m_nDirection;
    if (tradingDay.empty()) {
        tradingDay = d.m_strTradeDate;
        p.m_strOpenDate = tradingDay;
    } else {
        p.m_strOpenDate = std::min(tradingDay, d.m_strTradeDate);
    }
    if (brokerTypeOf(d) == BROKER_TYPE_FUTURE) p.m_strTradeID = d.m_strTradeID;
    p.m_nVolume = d.m_nVolume;
    p.m_dOpenPrice = d.m_dPrice;
    p.m_strTradingDay = tradingDay;
    p.m_dCloseAmount = 0;
    p.m_nCloseVolume = 0;
    p.m_dLastPrice = d.m_dPrice;
    p.m_orderTag = d.m_orderTag;
    if (isReverseRepoCode(d.m_strExchangeID, d.m_strInstrumentID)) {
        p.m_dLastPrice = p.m_dSettlementPrice = REVERSE_REPO_PRICE;
        p.m_strExpireDate = DataHelper::getRepurchaseExpireDate(boost::dynamic_pointer_cast<CDealDetail>(d.copy()), 0);
    } else {
        p.m_strExpireDate.clear();
    }
    p.m_dInstrumentValue = CPositionDetailHelper::getSettlementPrice(p) * d.m_nVolume * multiple;
    p.m_eFutureTradeType = d.m_eFutureTradeType;
    if (!CInstrumentFeeHelper::getMarginRate(fee, p.m_nHedgeFlag)) return false;
    return CPositionDetailHelper::calcMargin(p, p.m_dMargin, fee, calcInfo);
}

void CDealDetailHelper::genCombinePositionDetail(const CCombinePositionDetailPtr& entry, const CInstrumentFeePtr&,
                                                 const CAccountDataPtr& store) {
    CCombinePositionDetailPtr ref = CCombinePositionDetailHelper::getRefPosition(entry, store);
    if (!ref) return;
    if (entry->m_nVolume > ref->m_nVolume) {
        entry->m_nVolume = ref->m_nVolume;
    } else if (entry->m_nVolume < ref->m_nVolume) {
        CCombinePositionDetailHelper::split(ref, store, entry->m_nVolume);
        store->updateData(ref, false);
    }
}

void CDealDetailHelper::genCombinePositionDetail(const CDealDetailPtr& deal, const CInstrumentFeePtr& fee,
                                                 const CAccountDataPtr& store,
                                                 std::vector<CCombinePositionDetailPtr>& out) {
    if (!deal || !store || deal->m_nVolume == 0) return;
    const CDealDetail& d = *deal;
    CCombinePositionDetailPtr entry(new CCombinePositionDetail());
    entry->m_accountInfo = store->getAccountInfo();
    entry->m_strOpenDate = d.m_strTradeDate;
    entry->m_strExchangeID = d.m_strExchangeID;
    entry->m_strExchangeName = d.m_strExchangeName;
    entry->m_strProductID = d.m_strProductId;
    entry->m_strComTradeID = d.m_strOrderSysID;
    entry->m_strTradeID = d.m_strTradeID;
    entry->m_strInstrumentID = d.m_strInstrumentID;
    entry->m_strInstrumentName = d.m_strInstrumentName;
    entry->m_nHedgeFlag = d.m_nHedgeFlag;
    entry->m_nDirection = d.m_nDirection;
    entry->m_nVolume = d.m_nVolume;
    entry->m_dOpenPrice = d.m_dPrice;
    entry->m_bIsToday = true;

    COrderDetailPtr order = getOrderDetail(deal, store);
    if (order) {
        entry->m_strCombInstrumentID = order->m_strInstrumentID;
        entry->m_nLegId = CCombinePositionDetailHelper::getLegId(order->m_strInstrumentID, d.m_strInstrumentID);
        entry->m_strCombInstrumentName = order->m_strInstrumentName;
    } else {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_WARN, "[position add combine first not find order]: %s",
                  entry->toString().c_str());
    }
    auto keyTaken = [&store](const CCombinePositionDetailPtr& e) {
        return static_cast<bool>(store->getData(CCombinePositionDetail::TYPE_ID, e->getKey()));
    };
    while (keyTaken(entry)) entry->m_strComTradeID = DataHelper::getNextTradeId(entry->m_strComTradeID);

    int remaining = d.m_nVolume;
    CCombinePositionDetailPtr current;
    while (remaining > 0) {
        if (!current) {
            current = entry;
        } else {
            current = boost::dynamic_pointer_cast<CCombinePositionDetail>(current->copy());
            current->m_strComTradeID = DataHelper::getNextTradeId(current->m_strComTradeID);
        }
        while (keyTaken(current)) current->m_strComTradeID = DataHelper::getNextTradeId(current->m_strComTradeID);
        current->m_nVolume = remaining;
        genCombinePositionDetail(current, fee, store);
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "[combine]: add combine %s, %s", d.m_strTradeID.c_str(),
                  current->toString().c_str());
        // A reference leg without volume would never lower the remainder: stop there.
        if (current->m_nVolume <= 0) break;
        out.push_back(current);
        remaining -= current->m_nVolume;
    }
}

}  // namespace zavodurez
