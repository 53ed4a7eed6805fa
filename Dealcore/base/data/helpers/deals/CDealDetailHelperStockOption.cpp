// Stock-option positions opened by deals.
#include <algorithm>

#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/helpers/deals/CDealDetailHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/helpers/instruments/StockOptionFeeDataHelper.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCalcInfo.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CPositionDetail.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

bool CDealDetailHelper::toPositionDetail_StockOption(const CDealDetail& deal, CPositionDetail* position,
                                                     const CInstrumentFeePtr& fee, std::string tradingDate,
                                                     const CCalcInfoPtr& /*calcInfo*/, const CAccountDataPtr& account) {
    if (deal.m_nVolume == 0 || !position) return false;
    CPositionDetail& p = *position;
    p.m_accountInfo = deal.m_accountInfo;
    p.m_strExchangeID = deal.m_strExchangeID;
    p.m_strExchangeName = deal.m_strExchangeName;
    p.m_strProductID = deal.m_strProductId;
    p.m_strProductName = deal.m_strProductName;
    p.m_strInstrumentID = deal.m_strInstrumentID;
    p.m_strInstrumentName = deal.m_strInstrumentName;
    p.m_nHedgeFlag = deal.m_nHedgeFlag;
    p.m_nDirection = deal.m_nDirection;
    p.m_nVolume = deal.m_nVolume;
    p.m_nOpenVolume = deal.m_nVolume;
    p.m_orderTag = deal.m_orderTag;
    p.m_eFutureTradeType = deal.m_eFutureTradeType;
    if (account) p.m_dPreSettlementPrice = account->getLastSettlement(deal.m_strExchangeID, deal.m_strInstrumentID);
    p.m_strOpenDate = std::min(tradingDate, deal.m_strTradeDate);
    p.m_strTradingDay = tradingDate;
    p.m_dOpenPrice = deal.m_dPrice;
    p.m_dFloatProfit = 0.0;
    p.m_dExtraAmount = 0.0;
    p.m_nExtraVolume = 0;
    p.m_strExtraText = "";

    const bool optionSell = deal.m_accountInfo && deal.m_accountInfo->m_nBrokerType == BROKER_TYPE_STOCK_OPTION &&
                            deal.m_nDirection != ENTRUST_BUY;
    p.m_eSideFlag = optionSell ? (deal.m_eCoveredFlag == COVERED_YES ? SIDE_COVERED : SIDE_SHORT) : SIDE_LONG;

    if (!fee)
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_WARN, "[StockOption] InstrumentFee of contract [%s] is null",
                  deal.m_strInstrumentID.c_str());
    const int unit = StockOptionFeeDataHelper::getContractUnit(fee);
    p.m_dInstrumentValue = static_cast<double>(unit) * deal.m_nVolume * truncateToTolerance(p.m_dOpenPrice);
    StockOptionFeeDataHelper::calcMargin(p.m_dMargin, fee, static_cast<ESideFlag>(p.m_eSideFlag), p.m_nVolume);
    const double commission = StockOptionFeeDataHelper::getUnitFee(fee) * deal.m_nVolume;
    p.m_dCommission = commission + deal.m_dExtraFee;
    p.m_dCostPrice = deal.m_dPrice + commission / (static_cast<double>(unit) * p.m_nVolume);
    return true;
}

}  // namespace zavodurez
