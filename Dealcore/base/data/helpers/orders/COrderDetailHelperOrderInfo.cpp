// Order records, in the service's and in the broker's coding, of an order the broker has
// accepted but not yet reported.
#include <cctype>
#include <cstdio>

#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"
#include "Dealcore/base/data/helpers/orders/CStkDataHelper.h"
#include "Dealcore/base/data/helpers/orders/CStockOptionDataHelper.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordEnums.h"
#include "recstore/TypeManager.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/HGTQueryOrderResp.h"
#include "recstore/records/OrderResp.h"
#include "recstore/records/StockOptionQueryOrderResp.h"
#include "recstore/records/StockPushOrderResp.h"
#include "toolbox/DateTime.h"

namespace zavodurez {

namespace {

// Turns order information whose reply has arrived into the record a broker report would otherwise
// supply, showing a reported order with nothing traded. One builder makes the service's own
// COrderDetail; three others make broker-coded replies for stocks, stock options and Stock
// Connect. Each checks its inputs first and returns an empty pointer when one is lacking. The
// broker-coded builders share fillCommon and then add their own fields, translating codes through
// the data helpers.
const char* const STATUS_REPORTED = "2";
const char* const STATUS_REPORTED_NAME = "已报";
const char* const BUY_NAME = "买入";
const char* const SELL_NAME = "卖出";

// The builders read the reply record without further tests, so each must pass this check first.
bool usable(const COrderInfoPtr& info) { return info && info->m_orderResp; }

std::string exchangeType(const COrderInfo& info) {
    return std::string(1, static_cast<char>(
                              CStkDataHelper::getExchangeTypeByMarketAndCode(info.m_strExchangeId, info.m_strInstrumentId)));
}

std::string priceTypeName(int priceType) {
    // The enum is looked up by its qualified name as text, so this string has to match the name
    // TypeManager knows.
    return TypeManager::instance()->getEnumItemName("zavodurez::EBrokerPriceType", priceType, 1);
}

// The instrument's name when the store knows it.
bool findName(const COrderInfo& info, const CAccountDataPtr& store, std::string& name) {
    // The store must not be null; the builders test it before they get here. An unknown instrument
    // leaves the name untouched.
    CInstrumentDetailPtr detail = store->getInstrumentDetail(info.m_strExchangeId, info.m_strInstrumentId);
    if (detail) name = detail->m_strInstrumentName;
    return static_cast<bool>(detail);
}

// The stock market's trading day as a number; 0 when it is not all digits.
int stockTradeDay() {
    boost::shared_ptr<DataCenter> dc = coreDataCenter();
    std::string day = dc ? dc->getStockTradeDay() : std::string();
    // At most nine digits keep std::stoi in range, since 999999999 still fits a 32-bit int.
    // "20240105" becomes 20240105, while "2024-01-05" fails the digit test below and gives 0.
    if (day.empty() || day.size() > 9) return 0;
    for (char c : day)
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    return std::stoi(day);
}

// HHMMSS of the order time, the date dropped.
int entrustTime(const COrderInfo& info) {
    int date = 0, time = 0;
    // The cast drops fractions of a second; the date is filled in only because the call delivers
    // both.
    utils::d8_secondToDateTime(static_cast<int64_t>(info.m_dOrderTime), date, time);
    return time;
}

// The fields every broker-coded reply record shares.
template <class Resp>
void fillCommon(Resp& resp, const COrderInfo& info, const CAccountDataPtr& store) {
    // Reads the reply record directly, so it may run only after usable() has accepted the
    // information.
    resp.m_strReplyRef = info.m_orderResp->m_strReplyRef;
    resp.m_strExchangeType = exchangeType(info);
    resp.m_strStockCode = info.m_strInstrumentId;
    resp.m_dEntrustPrice = info.m_dPrice;
    findName(info, store, resp.m_strStockName);
    resp.m_strEntrustStatus = STATUS_REPORTED;
}

std::string orderTimeText(const COrderInfo& info) {
    char text[16];
    const int t = entrustTime(info);
    // Splits HHMMSS by division: 93005 gives 9, 930 % 100 = 30 and 5, hence "09:30:05". The zero
    // padding restores the leading digit that the number lost.
    std::snprintf(text, sizeof(text), "%02d:%02d:%02d", t / 10000, t / 100 % 100, t % 100);
    return text;
}

}  // namespace

COrderDetailPtr COrderDetailHelper::getOrderDetailByOrderInfo(const COrderInfoPtr& info) {
    // The account is required as well, because the new record carries it.
    if (!usable(info) || !info->m_accountInfo) return COrderDetailPtr();
    COrderDetailPtr order(new COrderDetail());
    order->m_accountInfo = info->m_accountInfo;
    order->m_nOffsetFlag = info->m_nOffsetFlag;
    order->m_strExchangeID = info->m_strExchangeId;
    order->m_strInstrumentID = info->m_strInstrumentId;
    order->m_strProductId = info->m_strProductId;
    order->m_strProductName.clear();
    order->m_strInstrumentName.clear();
    order->m_strOrderRef = info->m_orderResp->m_strOrderRef;
    order->m_eBrokerPriceType = info->m_eBrokerPriceType;
    // The broker's first report carries the direction; until then the record reads as a buy.
    order->m_nDirection = '0';
    order->m_nHedgeFlag = info->m_nHedgeFlag;
    order->m_dLimitPrice = info->m_dPrice;
    order->m_nVolumeTotalOriginal = info->m_nOrderNum;
    order->m_nSecondaryStatus = SECONDARY_STATUS_FROM_ORDER_INFO;
    // No system number is known yet. getOrderFrozen asks for unreceived deals only when an order
    // has one.
    order->m_strOrderSysID.clear();
    order->m_nOrderStatus = ENTRUST_STATUS_REPORTED;
    // Nothing traded and everything open: for 1000 ordered, traded 0 plus open 1000 equals the
    // original volume.
    order->m_nVolumeTraded = 0;
    order->m_nVolumeTotal = info->m_nOrderNum;
    order->m_orderTag = info->m_zwTag;
    order->m_strOrderTime = orderTimeText(*info);
    // With this record as the old order, getOrderFrozenDiff counts the whole freeze of a live,
    // untraded report as the change.
    order->m_dFrozenMargin = order->m_dFrozenCommission = order->m_dTradeAmount = 0;
    order->m_dCancelVolume = order->m_dExchangeRate = 0;
    order->m_eEntrustType = '0';
    return order;
}

boost::shared_ptr<StockPushOrderResp> COrderDetailHelper::getOrderRespByOrderInfo(const COrderInfoPtr& info,
                                                                                  const CAccountDataPtr& store) {
    boost::shared_ptr<StockPushOrderResp> resp;
    if (!usable(info) || !store) return resp;
    const COrderInfo& i = *info;
    resp.reset(new StockPushOrderResp());
    resp->m_dBusinessAmount = resp->m_dWithdrawAmount = 0;
    resp->m_bSuccess = true;
    fillCommon(*resp, i, store);
    resp->m_dEntrustAmount = i.m_nOrderNum;
    // The stock side comes from the offset flag, not from the direction: opening is buying.
    resp->m_strEntrustBS = CStkDataHelper::getEntrustBS(static_cast<EOffset_Flag_Type>(i.m_nOffsetFlag));
    resp->m_strEntrustProp = CStkDataHelper::getEntrustProp(static_cast<EBrokerPriceType>(i.m_eBrokerPriceType));
    resp->m_strEntrustPropName = priceTypeName(i.m_eBrokerPriceType);
    resp->m_strCancelInfo.clear();
    // The name follows the same rule: OFFSET_OPEN reads as a buy, and '1' to '6' as a sell, so '3'
    // is a sell. With other flags the name is not set here.
    if (i.m_nOffsetFlag == OFFSET_OPEN)
        resp->m_strEntrustBSName = BUY_NAME;
    else if (i.m_nOffsetFlag >= '1' && i.m_nOffsetFlag <= '6')
        resp->m_strEntrustBSName = SELL_NAME;
    resp->m_nTradeDate = stockTradeDay();
    resp->m_nEntrustTime = entrustTime(i);
    resp->m_strBatchNo = "0";
    resp->m_strStockAccount = CStkDataHelper::getSecuAccount(i.m_accountInfo, i.m_strExchangeId);
    // Left empty; the order reference copied from the reply below is what identifies the order.
    resp->m_strEntrustNo.clear();
    resp->m_strEntrustStatusName = STATUS_REPORTED_NAME;
    resp->m_strOrderRef = i.m_orderResp->m_strOrderRef;
    resp->m_dBusinessPrice = 0;
    return resp;
}

boost::shared_ptr<StockOptionQueryOrderResp> COrderDetailHelper::getStockOptionOrderRespByOrderInfo(
    const COrderInfoPtr& info, const CAccountDataPtr& store) {
    boost::shared_ptr<StockOptionQueryOrderResp> resp;
    if (!usable(info) || !store) return resp;
    const COrderInfo& i = *info;
    resp.reset(new StockOptionQueryOrderResp());
    resp->m_nBusinessAmount = resp->m_nWithdrawAmount = 0;
    resp->m_dBusinessPrice = 0;
    resp->m_strCancelInfo.clear();
    resp->m_bSuccess = true;
    fillCommon(*resp, i, store);
    resp->m_nEntrustAmount = i.m_nOrderNum;
    // Options carry side and offset separately, so both are translated, unlike the stock record,
    // which derives its side from the offset.
    resp->m_strEntrustBS = CStockOptionDataHelper::getEntrustBS(static_cast<EEntrustBS>(i.m_nDirection));
    resp->m_strOffsetFlag = CStockOptionDataHelper::getOffsetFlag(static_cast<EOffset_Flag_Type>(i.m_nOffsetFlag));
    resp->m_strEntrustProp = CStockOptionDataHelper::getEntrustProp(static_cast<EBrokerPriceType>(i.m_eBrokerPriceType));
    resp->m_strEntrustPropName = priceTypeName(i.m_eBrokerPriceType);
    // Any direction other than ENTRUST_BUY is named a sell here.
    resp->m_strEntrustBSName = i.m_nDirection == ENTRUST_BUY ? BUY_NAME : SELL_NAME;
    resp->m_nTradeDate = stockTradeDay();
    resp->m_nEntrustTime = entrustTime(i);
    // Only COVERED_YES gives "1"; every other value, an unset one included, gives "0".
    resp->m_strCoveredFlag = i.m_eCoveredFlag == COVERED_YES ? "1" : "0";
    resp->m_strEntrustType = std::string(
        1, CStockOptionDataHelper::getEntrustTypeByOperationType(static_cast<EOperationType>(i.m_eOperationType)));
    resp->m_strEntrustStatusName = STATUS_REPORTED_NAME;
    resp->m_strOrderRef = i.m_orderResp->m_strOrderRef;
    return resp;
}

boost::shared_ptr<HGTQueryOrderResp> COrderDetailHelper::getHGTOrderRespByOrderInfo(const COrderInfoPtr& info,
                                                                                    const CAccountDataPtr& store) {
    boost::shared_ptr<HGTQueryOrderResp> resp;
    if (!usable(info) || !store) return resp;
    const COrderInfo& i = *info;
    resp.reset(new HGTQueryOrderResp());
    resp->m_nBusinessAmount = resp->m_nWithdrawAmount = 0;
    resp->m_dBusinessPrice = 0;
    // This record gets little beyond the shared fields: the ordered amount and zeroed trade
    // figures. Side, time and order reference are not filled in, so readers cannot rely on them.
    fillCommon(*resp, i, store);
    resp->m_nEntrustAmount = i.m_nOrderNum;
    return resp;
}

}  // namespace zavodurez
