// Fake commands of hedge instructions: a copy of the instruction whose order list holds the
// futures orders the hedge asks for.
#include <cmath>
#include <string>

#include <boost/format.hpp>

#include "Dealcore/base/data/helpers/instruments/CPriceDataHelper.h"
#include "Dealcore/base/data/helpers/orders/COrderParamHelper.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordConstants.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CBasketHedgeParam.h"
#include "recstore/records/CCodeOrderParam.h"
#include "recstore/records/CFutureHedgeParam.h"
#include "recstore/records/CFutureHedgeParamPair.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/COrderCommand.h"
#include "recstore/records/CPriceData.h"
#include "recstore/records/CStockInfo.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

const char* const kHedgeLogName = "zavodurez::DataHelper::createFakeCmdForHedge";

enum BasketHedgeKind { HEDGE_BY_RATIO = 0, HEDGE_BY_VALUE_PER_CONTRACT = 1, HEDGE_FIXED_COUNT = 2, HEDGE_KIND_NONE = -1 };

bool isPairHedge(const COrderCommand& c) {
    return c.m_eTradeType == TRADER_TYPE_FUTURE &&
           (c.m_eZwHedgeType == ZW_HEDGE_PAIR_BOTH || c.m_eZwHedgeType == ZW_HEDGE_PAIR_FIRST);
}

COrderCommandPtr copyOf(const COrderCommandPtr& command) {
    return boost::dynamic_pointer_cast<COrderCommand>(command->copy());
}

// Value of the basket's orders at their fixed price or the latest price.
double basketValue(const COrderCommand& c) {
    double total = 0.0;
    for (const CCodeOrderParamPtr& p : c.m_stockParams) {
        if (!p || !p->m_account) continue;
        double price = 0.0;
        if (p->m_ePriceType == PRICE_TYPE_FIX) {
            price = p->m_dFixPrice;
        } else if (p->m_stock) {
            price = CPriceDataHelper::getLastPrice(p->m_account->m_nPlatformId, p->m_stock->m_strExchangeID,
                                                   p->m_stock->m_strInstrumentID);
        }
        total += p->m_nNum * price;
    }
    return total;
}

// Contracts worth `ratio` of the basket value at the contract's price.
int contractsByRatio(const COrderCommand& c, const CBasketHedgeParam& h, double total) {
    boost::shared_ptr<CInstrumentDetail> instrument;
    if (boost::shared_ptr<DataCenter> center = coreDataCenter())
        instrument = center->getInstrument(h.m_strExchangeID, h.m_strInstrumentID);
    const int platform = h.m_accountInfo->m_nPlatformId;
    boost::shared_ptr<CPriceData> quote;
    if (boost::shared_ptr<IPrimitive> gateway = coreGateway())
        quote = gateway->queryQuote(platform, h.m_strExchangeID, h.m_strInstrumentID);
    const double price = quote ? CPriceDataHelper::getPrice(quote, h.m_ePriceType, h.m_eOperationType)
                               : CPriceDataHelper::getLastPrice(platform, h.m_strExchangeID, h.m_strInstrumentID);
    const int multiple = instrument ? instrument->m_nVolumeMultiple : 0;
    if (!instrument || multiple == 0 || price == INVALID_DOUBLE || std::fabs(price) < PRICE_TOLERANCE) {
        YV_LOG_ERROR(boost::format("[%1%] make fake hedge param error : cmd_id = %2%, hedge_type = %3%, total_money = "
                                   "%4%, last_price = %5%, hedge_ratio = %6%, volume_multiple ptr = %7% (%8%).") %
                     kHedgeLogName % c.m_nID % h.m_nHedgeKind % total % price % h.m_dRatio % instrument.get() % multiple);
        return 0;
    }
    const int num = saturateToInt32(h.m_dRatio * total / (multiple * price), 0);
    YV_LOG_INFO(boost::format("[%1%] make fake hedge param : cmd_id = %2%, hedge_type = %3%, total_money = %4%, "
                              "last_price = %5%, volume_multiple = %6%, hedge_ratio = %7%, num = %8%.") %
                kHedgeLogName % c.m_nID % h.m_nHedgeKind % total % price % multiple % h.m_dRatio % num);
    return num;
}

}  // namespace

COrderCommandPtr DataHelper::createFakeCmd(const COrderCommandPtr& command) {
    if (!command) return COrderCommandPtr();
    return isPairHedge(*command) ? createFakeCmdForFtHedge(command) : createFakeCmdForHedge(command);
}

COrderCommandPtr DataHelper::createFakeCmdForHedge(const COrderCommandPtr& command) {
    if (!command) return COrderCommandPtr();
    COrderCommandPtr fake = copyOf(command);
    CBasketHedgeParam hedge;
    hedge.bsonValueFromObj(fake->m_hedgeParam);
    if (fake->m_eTradeType != TRADER_TYPE_BASKET || !hedge.m_bEnabled || hedge.m_nHedgeKind == HEDGE_KIND_NONE ||
        !hedge.m_accountInfo)
        return fake;

    const double total = basketValue(*fake);
    CCodeOrderParamPtr param(new CCodeOrderParam());
    param->m_account = hedge.m_accountInfo;
    param->m_nHedgeFlag = hedge.m_nHedgeFlag;
    param->m_eOperationType = hedge.m_eOperationType;
    param->m_ePriceType = hedge.m_ePriceType;
    param->m_eOrderType = 0;
    CStockInfoPtr stock(new CStockInfo());
    stock->m_strExchangeID = hedge.m_strExchangeID;
    stock->m_strInstrumentID = hedge.m_strInstrumentID;
    param->m_stock = stock;
    param->m_dFixPrice = 0.0;
    param->m_nNum = 0;
    param->m_nDealNum = fake->m_nDealCount;

    switch (hedge.m_nHedgeKind) {
        case HEDGE_BY_RATIO:
            param->m_nNum = contractsByRatio(*fake, hedge, total);
            break;
        case HEDGE_BY_VALUE_PER_CONTRACT:
            // a zero amount per contract gives no count rather than a division by zero
            param->m_nNum =
                hedge.m_dAmountPerContract == 0.0 ? 0 : saturateToInt32(total / hedge.m_dAmountPerContract, 0);
            YV_LOG_INFO(boost::format("[%1%] make fake hedge param : cmd_id = %2%, hedge_type = %3%, total_money = %4%, "
                                      "hedge_ratio = %5%, num = %6%.") %
                        kHedgeLogName % fake->m_nID % hedge.m_nHedgeKind % total % hedge.m_dAmountPerContract %
                        param->m_nNum);
            break;
        case HEDGE_FIXED_COUNT:
            param->m_nNum = hedge.m_nContractCount;
            YV_LOG_INFO(boost::format("[%1%] make fake hedge param : cmd_id = %2%, hedge_type = %3%, total_count = %4%, "
                                      "num = %5%.") %
                        kHedgeLogName % fake->m_nID % hedge.m_nHedgeKind % hedge.m_nContractCount % param->m_nNum);
            break;
        default:
            break;
    }
    fake->m_stockParams.push_back(param);
    return fake;
}

COrderCommandPtr DataHelper::createFakeCmdForFtHedge(const COrderCommandPtr& command) {
    if (!command) return COrderCommandPtr();
    COrderCommandPtr fake = copyOf(command);
    CFutureHedgeParamPair pair;
    pair.bsonValueFromObj(fake->m_hedgeParam);
    if (!isPairHedge(*fake)) return fake;

    fake->m_stockParams.clear();
    auto appendLegs = [&fake](const CFutureHedgeParamPtr& rule) {
        for (bool first : {true, false}) {
            CCodeOrderParamPtr param(new CCodeOrderParam());
            if (rule) COrderParamHelper::ftHedgeParamToFakeParam(*rule, *param, first);
            fake->m_stockParams.push_back(param);
        }
    };
    appendLegs(pair.m_rule1);
    if (fake->m_eZwHedgeType == ZW_HEDGE_PAIR_BOTH && pair.m_bSecondRule) appendLegs(pair.m_rule2);
    return fake;
}

}  // namespace zavodurez
