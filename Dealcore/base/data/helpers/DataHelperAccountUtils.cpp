// Delivery-answer copy, market of a broker exchange type and platform of a platform id.
#include <string>

#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "recstore/records/StockQueryDeliveryResp.h"

namespace zavodurez {

namespace {
const int kStockOptionPlatformGroup = 6;
const int kStockOptionPlatform = 24001;
const int kStockPlatform = 10000;
}  // namespace

boost::shared_ptr<StockQueryDeliveryResp> DataHelper::copyStockQueryDeliveryResp(
    const boost::shared_ptr<StockQueryDeliveryResp>& source) {
    boost::shared_ptr<StockQueryDeliveryResp> r(new StockQueryDeliveryResp());
    r->m_nInitDate = source->m_nInitDate;
    r->m_nSerialNo = source->m_nSerialNo;
    r->m_strBusinessName = source->m_strBusinessName;
    // exchangeName is not part of the copy: the new record keeps its own
    r->stockAccount = source->stockAccount;
    r->stockCode = source->stockCode;
    r->stockName = source->stockName;
    r->m_strEntrustBS = source->m_strEntrustBS;
    r->m_strMoneyType = source->m_strMoneyType;
    r->bizAmount = source->bizAmount;
    r->bizPrice = source->bizPrice;
    r->bizBalance = source->bizBalance;
    r->m_dFareBalance = source->m_dFareBalance;
    r->m_dStampTax = source->m_dStampTax;
    r->m_dTransferFee = source->m_dTransferFee;
    r->m_dOtherFee = source->m_dOtherFee;
    r->m_dPostBalance = source->m_dPostBalance;
    r->bizNo = source->bizNo;
    r->entrustNo = source->entrustNo;
    r->m_accountInfo = source->m_accountInfo;
    return r;
}

std::string DataHelper::getMarketByExchangeType(const std::string& exchangeType) {
    if (exchangeType.empty()) return "";
    switch (exchangeType[0]) {
        case '1':
        case 'D': return MARKET_SH;
        case '2':
        case 'H':
        case '8': return MARKET_SZ;
        default: return "";
    }
}

int DataHelper::getPlatFormId(int platformId) {
    return platformId / 10000 == kStockOptionPlatformGroup ? kStockOptionPlatform : kStockPlatform;
}

}  // namespace zavodurez
