// SubAccount: the day change of the own store and the netting of stock-option positions.
#include <cmath>
#include <cstdlib>
#include <exception>
#include <set>

#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/helpers/credit/CStkCompactsHelper.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/helpers/instruments/StockOptionFeeDataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/subaccount/SubAccount.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCombinePositionDetail.h"
#include "recstore/records/CExchangeRateInfo.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CStkCompacts.h"
#include "toolbox/Clock.h"
#include "toolbox/DateTime.h"
#include "toolbox/LogCenter.h"
#include "toolbox/StringUtil.h"

namespace zavodurez {

namespace {

// The record types a day change leaves in the store; orders stay from the new date on.
const std::set<int>& keptTypes() {
    // Built once, on the first call. The day change erases any record type missing from this set,
    // orders excepted, so a new record type that must outlive the day has to be added here.
    static const std::set<int> kept = {CPositionDetail::STORE_ID, CAccountDetail::STORE_ID, CStkCompacts::STORE_ID,
                                       ZW_CStkSubjects, CCombinePositionDetail::STORE_ID, CInstrumentFee::STORE_ID,
                                       CExchangeRateInfo::TYPE_ID};
    return kept;
}

// An unset amount counts as nothing in a roll.
double amount(double x) { return std::isfinite(x) && !isUnsetValue(x) ? x : 0.0; }

bool stockLikeRoll(int brokerType) {
    return brokerType == BROKER_TYPE_STOCK || brokerType == BROKER_TYPE_CREDIT || brokerType == BROKER_TYPE_NEEQ;
}

// Folds the finished day into the opening balance, then clears the day's running amounts. The
// order matters: the sums read fields that the lines below set to zero, so a reset moved up would
// lose that money. The caller holds the store's lock and passes the position engine's two results,
// difference and closed.
void rollDetail(CAccountDetail& d, int brokerType, double difference, double closed, const std::string& date) {
    if (brokerType == BROKER_TYPE_FUTURE) {
        // Futures take the closed profit and the commission from the detail's own fields, and
        // closed is not used. With a previous balance of 1000, difference 50, close profit 20,
        // commission 5, increase 100, decrease 0 and roll amount 10, the new balance is 1155.
        d.m_dPreBalance = amount(d.m_dPreBalance) + difference + amount(d.m_dCloseProfit) - amount(d.m_dCommission) +
                          amount(d.m_dIncrease) - amount(d.m_dDecrease) - amount(d.m_dFtRollAmount);
        d.m_dFtRollAmount = 0.0;
    } else {
        // Here the result of closing comes from closed, not from m_dCloseProfit. With 1000 before,
        // closed 30, increase 100 and decrease 50 the balance becomes 1080; a stock-like broker
        // with difference 20 ends at 1100.
        d.m_dPreBalance = amount(d.m_dPreBalance) + closed + amount(d.m_dIncrease) - amount(d.m_dDecrease);
        // The roll re-costs the holdings at the settlement, and their cost is held as margin:
        // the balance takes the change too, so the cash left to use stays what it was.
        if (isStockLikeBroker(brokerType)) d.m_dPreBalance += difference;
    }
    d.m_dCommission = 0.0;
    d.m_dFrozenCommission = 0.0;
    d.m_dPositionProfit = 0.0;
    d.m_dCloseProfit = 0.0;
    d.m_dIncrease = 0.0;
    d.m_dDecrease = 0.0;
    d.m_dNetAdjust = 0.0;
    d.m_dCloseProfitBase = 0.0;
    d.m_strTradingDay = date;
}

}  // namespace

// Rolls the account to a new day under one hold of the store's lock. Positions roll before the
// balance, which needs their difference and closed amounts; then stale records go, and the credit
// or stock-option work runs on what is left. A missing store, a missing account or a super account
// makes the call do nothing.
void SubAccount::onDateChange(std::string date) {
    const CAccountInfoPtr account = getAccountInfo();
    if (!m_data || !account || DataHelper::isSuperAccount(account)) return;
    const std::string key = account->getKey();
    const int brokerType = brokerTypeOf(account);
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "[onDateChange] strDate: %s %s", key.c_str(), date.c_str());

    // The repurchase and pledge routines expect the store's lock held.
    CAccountData::Lock lock(m_data);
    if (stockLikeRoll(brokerType)) {
        // The repurchase and pledge records roll to the new trading day, which after a weekend
        // or a late start is not the calendar day.
        YV_LOG_DEBUG(boost::format("persist_ipawn_test %1% : async repurchaseDataChange 4 at %2%, %3%") % key % date %
                     utils::currentSeconds());
        DataHelper::repurchaseDataChange(m_data, date);
        DataHelper::removePledgeDebtbyDateChange(m_data, date);
    }

    // onDeal treats a key found here as already applied, so an entry left over would make it skip
    // a new day's deal that carried the same key.
    m_deals.clear();

    // The position engine holds no state: one of its own rolls the holdings.
    PositionCalculator engine;
    double closed = 0.0;
    double difference = 0.0;
    {
        CAccountData::LiveRecords positions = m_data->getMapDataRef(CPositionDetail::STORE_ID);
        difference = engine.calcPositionForDateChange(*positions, date, closed, m_data);
    }
    for (const IDataPtr& c : m_data->getVector(CCombinePositionDetail::STORE_ID)) {
        boost::shared_ptr<CCombinePositionDetail> combined = boost::dynamic_pointer_cast<CCombinePositionDetail>(c);
        // Only this market's combinations are taken out, and before calcArbitrage runs, so that
        // old pairs do not stand beside newly built ones. Combinations of other exchanges stay,
        // since their type is in keptTypes.
        if (combined && isDceMarket(combined->m_strExchangeID)) m_data->removeData(combined);
    }
    // The exchange's spreads pair again from the rolled legs.
    engine.calcArbitrage(m_data);

    boost::shared_ptr<CAccountDetail> detail;
    m_data->getTypedData(key, detail);
    if (detail) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "[data changed] raw: %s", detail->toString().c_str());
        {
            CAccountData::LiveRecords details = m_data->getMapDataRef(CAccountDetail::STORE_ID);
            rollDetail(*detail, brokerType, difference, closed, date);
        }
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "[data changed] changed: %s", detail->toString().c_str());
    }

    {
        CAccountData::LiveTypeRecords all = m_data->getDatas();
        for (CAccountData::TypeRecordMap::iterator type = all.begin(); type != all.end();) {
            if (keptTypes().count(type->first)) {
                ++type;
                continue;
            }
            if (type->first == COrderDetail::STORE_ID) {
                for (CAccountData::RecordMap::iterator it = type->second.begin(); it != type->second.end();) {
                    boost::shared_ptr<COrderDetail> order = boost::dynamic_pointer_cast<COrderDetail>(it->second);
                    // The dates compare as text, which gives calendar order only for one
                    // fixed-width, year-first format. An order inserted on the new date itself
                    // stays. An empty insert date sorts before any non-empty date, so that order
                    // goes.
                    if (order && order->m_strInsertDate < date)
                        it = type->second.erase(it);
                    else
                        ++it;
                }
                if (!type->second.empty()) {
                    ++type;
                    continue;
                }
            }
            type = all.erase(type);
        }
    }

    if (brokerType == BROKER_TYPE_CREDIT) {
        const std::string old = m_data->getTradeDate();
        if (!old.empty() && !date.empty()) {
            try {
                // Interest covers the calendar days between the two dates, weekends included:
                // Friday to Monday gives 3. The division drops any part of a day. A standard
                // exception from this block is only logged, and the contracts below are still
                // updated.
                const int64_t days = (utils::timeToSeconds(date) - utils::timeToSeconds(old)) / utils::kSecondsPerDay;
                boost::shared_ptr<Calculator> calculator = coreCalculator();
                if (calculator)
                    calculator->calcInterest(m_data, static_cast<int>(days));
                else
                    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR, "SubAccount::onDateChange : no calculator, %s",
                              key.c_str());
            } catch (const std::exception&) {
                YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_WARN,
                          "[data changed] calcInterest WARNING: %s %s oldStrDate %s strDate %s",
                          account->m_strAccountId.c_str(), account->m_strSubAccountId.c_str(), old.c_str(),
                          date.c_str());
            }
        }
        for (const IDataPtr& c : m_data->getVector(CStkCompacts::STORE_ID)) {
            boost::shared_ptr<CStkCompacts> compact = boost::dynamic_pointer_cast<CStkCompacts>(c);
            if (!compact) continue;
            // What is still open becomes the carried volume of the new day: 1000 in the contract
            // and 300 repaid carry 700. It is set before calcCompactBail is called on the same
            // contract.
            compact->m_nCarriedVol = compact->m_nCompactVol - compact->m_nRepaidVol;
            calcCompactBail(m_data, compact);
        }
        for (const IDataPtr& c : m_data->getVector(CStkCompacts::STORE_ID)) {
            boost::shared_ptr<CStkCompacts> compact = boost::dynamic_pointer_cast<CStkCompacts>(c);
            if (compact && (isClosedCompact(compact) || compact->m_eCompactStatus == COMPACT_STATUS_FROM_ORDER))
                m_data->removeData(compact);
        }
    }

    if (brokerType == BROKER_TYPE_STOCK_OPTION) autoHedge4StockOption();
}

void SubAccount::settleExercise() {}

// Groups the positions by side, nets them in memory, then rebuilds the store's position map from
// the result. onDateChange calls this with the store's lock already held, so the lock has to be
// one that the same thread can take again.
void SubAccount::autoHedge4StockOption() {
    if (!m_data) return;
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "[StockOption] AUTO HEDGE FOR [%s]", getTag().c_str());
    CAccountData::Lock lock(m_data);
    // Side -> exchange____code -> the position; a second position of one side and instrument
    // is left as it is.
    std::map<int, PositionGroup> sides;
    std::vector<IDataPtr> untouched;
    for (const IDataPtr& p : m_data->getVector(CPositionDetail::STORE_ID)) {
        boost::shared_ptr<CPositionDetail> position = boost::dynamic_pointer_cast<CPositionDetail>(p);
        if (!position) {
            if (p) untouched.push_back(p);
            continue;
        }
        const std::string instrument = utils::zwStockKey(position->m_strExchangeID, position->m_strInstrumentID);
        // The insert refuses a second position with the same side and instrument; it is set aside
        // and written back unnetted rather than lost when the map is cleared.
        if (!sides[position->m_eSideFlag].insert(std::make_pair(instrument, position)).second)
            untouched.push_back(position);
    }
    // Shorts are netted first, and covered positions only against the long volume left over. With
    // 10 long, 4 short and 3 covered, 6 long remain after the first call and 3 after the second.
    // If the shorts use up the long side, the covered position stays as it is.
    autoHedge4StockOption(sides[SIDE_LONG], sides[SIDE_SHORT]);
    autoHedge4StockOption(sides[SIDE_LONG], sides[SIDE_COVERED]);

    CAccountData::LiveRecords positions = m_data->getMapDataRef(CPositionDetail::STORE_ID);
    positions.clear();
    for (const auto& side : sides)
        for (const auto& entry : side.second) positions[entry.second->getKey()] = entry.second;
    for (const IDataPtr& p : untouched) positions->insert(std::make_pair(p->getKey(), p));
}

// Nets each long with the position of the same key in shorts, if there is one. The surviving
// record is changed in place and needs no new insertion; only the other side's entry is erased, or
// both when nothing is left.
void SubAccount::autoHedge4StockOption(PositionGroup& longs, PositionGroup& shorts) {
    for (PositionGroup::iterator it = longs.begin(); it != longs.end();) {
        PositionGroup::iterator match = shorts.find(it->first);
        if (match == shorts.end()) {
            ++it;
            continue;
        }
        boost::shared_ptr<CPositionDetail> survivor;
        getPositionByAutoHedge(survivor, it->second, match->second);
        if (survivor->m_nVolume == 0) {
            shorts.erase(match);
            it = longs.erase(it);
        } else if (survivor != it->second) {
            it = longs.erase(it);
        } else {
            shorts.erase(match);
            ++it;
        }
    }
}

void SubAccount::getPositionByAutoHedge(boost::shared_ptr<CPositionDetail>& result,
                                        boost::shared_ptr<CPositionDetail>& longPos,
                                        boost::shared_ptr<CPositionDetail>& shortPos) {
    // 10 long against 4 short leaves the long record with 6; 3 long against 8 short leaves the
    // short record with 5. Equal volumes give 0, where the short record is the nominal survivor
    // and the caller erases both.
    const int diff = longPos->m_nVolume - shortPos->m_nVolume;
    boost::shared_ptr<CPositionDetail> survivor = diff > 0 ? longPos : shortPos;
    const boost::shared_ptr<CPositionDetail>& other = diff > 0 ? shortPos : longPos;
    survivor->m_nVolume = std::abs(diff);
    // The pair's costs, each counted once, whichever side survives.
    survivor->m_dPositionCost = amount(survivor->m_dPositionCost) + amount(other->m_dPositionCost);
    survivor->m_dOpenCost = amount(survivor->m_dOpenCost) + amount(other->m_dOpenCost);
    survivor->m_dOpenPrice = survivor->m_nVolume != 0 ? survivor->m_dOpenCost / survivor->m_nVolume : 0.0;
    boost::shared_ptr<CInstrumentFee> fee =
        m_data ? m_data->getInstrumentFee(survivor->m_strExchangeID, survivor->m_strInstrumentID)
               : boost::shared_ptr<CInstrumentFee>();
    // The margin is worked out again for the reduced volume; without a fee record it keeps its
    // previous value.
    if (fee)
        StockOptionFeeDataHelper::calcMargin(survivor->m_dMargin, fee, static_cast<ESideFlag>(survivor->m_eSideFlag),
                                             survivor->m_nVolume);
    result = survivor;
}

}  // namespace zavodurez
