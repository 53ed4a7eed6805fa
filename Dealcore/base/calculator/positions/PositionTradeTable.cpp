// A holding's usable volumes from its instrument's trade table: a main fund code gains by
// merges and loses by splits and sells, a son code gains by splits and loses by merges and
// sells; today's buys are on the road.
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/calculator/positions/PositionRules.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/plugin/ConfigCollector.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CPositionTradeTable.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

void PositionCalculator::updatePositionByPosTable(HoldingPtr holding, boost::shared_ptr<CPositionTradeTable> table) {
    if (!holding || !table) return;
    using positions::countOf;
    // Counters a supplied table leaves unset count as nothing.
    const int init = countOf(table->m_nInitCanUseVolume);
    const int typeOFrozen = countOf(table->m_nTypeOFrozenVolume);
    const int extra = countOf(table->m_nExtraVolume);
    const int sellFrozen = countOf(table->m_nSellFrozenVolume);
    const int splitFrozen = countOf(table->m_nSplitFrozenVolume);
    const int mergeFrozen = countOf(table->m_nMergeFrozenVolume);
    const int bought = countOf(table->m_nBuyVolume);
    const int sold = countOf(table->m_nSellVolume);
    const int split = countOf(table->m_nSplitVolume);
    const int merged = countOf(table->m_nMergeVolume);
    const bool shanghai = isShMarket(holding->m_strExchangeID);
    if (table->m_bIsMainCode) {
        holding->m_nStructFundVolume = bought - split - sold - splitFrozen - sellFrozen - typeOFrozen + init;
        if (!shanghai) holding->m_nStructFundVolume += extra;
        holding->m_nStructFundVolume2 = shanghai ? holding->m_nStructFundVolume : holding->m_nCanUseVolume;
        holding->m_nOnRoadVolume = bought;
        holding->m_nFrozenVolume = splitFrozen + sellFrozen + typeOFrozen;
        holding->m_nCanUseVolume = merged - split - splitFrozen - typeOFrozen - sold - sellFrozen + init;
    } else {
        const int platform = holding->m_accountInfo ? holding->m_accountInfo->m_nPlatformId : 0;
        const int kind = ConfigCollector::instance()->getStructefundType(platform);
        const bool buysCount = kind == positions::STRUCT_FUND_KIND_BUYS_COUNT_1 ||
                               kind == positions::STRUCT_FUND_KIND_BUYS_COUNT_3 || shanghai;
        holding->m_nStructFundVolume = buysCount ? bought - merged - mergeFrozen - sold - sellFrozen + init
                                                 : init - merged - sold - mergeFrozen - sellFrozen;
        holding->m_nOnRoadVolume = bought;
        holding->m_nFrozenVolume = mergeFrozen + sellFrozen;
        holding->m_nCanUseVolume = split - merged - mergeFrozen - sold - sellFrozen + init;
    }
    if (holding->m_nCanUseVolume < 0) holding->m_nCanUseVolume = 0;
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "PositionCalculator::updatePositionByPosTable , account: %s  postable : %s",
              holding->m_accountInfo ? holding->m_accountInfo->m_strAccountId.c_str() : "", table->toString().c_str());
}

}  // namespace zavodurez
