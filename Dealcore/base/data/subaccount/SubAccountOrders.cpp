// SubAccount: orders, deals, credit contracts and order errors taken into the own store.
#include "Dealcore/DebugCategories.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/subaccount/SubAccount.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCancelError.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/COrderError.h"
#include "recstore/records/CStkCompacts.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

// Without a calculator (none installed yet, or the root object gone at exit) the record
// cannot be applied: say so and skip the step.
boost::shared_ptr<Calculator> calculatorFor(const char* operation, const std::string& tag) {
    boost::shared_ptr<Calculator> calculator = coreCalculator();
    if (!calculator)
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR, "SubAccount::%s : no calculator, %s", operation,
                  tag.c_str());
    return calculator;
}

const int NO_PLATFORM = -1;

}  // namespace

// Passes an order to the calculator. The result is true on every path, even for a record of
// another type or with no calculator, so it does not tell the caller whether the order was
// applied. The parameter save hides the method of that name, hence the explicit this below.
bool SubAccount::onOrder(IDataPtr record, bool save) {
    boost::shared_ptr<COrderDetail> order = boost::dynamic_pointer_cast<COrderDetail>(record);
    if (!order || !m_data) return true;
    order->m_accountInfo = getAccountInfo();
    boost::shared_ptr<Calculator> calculator = calculatorFor("onOrder", getTag());
    if (!calculator) return true;
    calculator->updateOrder(m_data, order);
    if (save) this->save();
    return true;
}

// Applies a deal once and returns what updateDeal gave. The result is 0, and nothing is
// recalculated, for a wrong record type, a missing store, a deal from an earlier day, a repeated
// key or a missing calculator.
int SubAccount::onDeal(IDataPtr record, bool save) {
    boost::shared_ptr<CDealDetail> deal = boost::dynamic_pointer_cast<CDealDetail>(record);
    if (!deal || !m_data) return 0;
    if (DataHelper::isIpwanPos(deal->m_strExchangeID, deal->m_strInstrumentID, NO_PLATFORM))
        YV_DBGLOG(DBG_PLEDGE, boost::format("SubAccount::onDeal : %1% vol %2% amt %3% %4%") % getTag() %
                                  deal->m_nVolume % deal->m_dTradeAmount % deal->getKey());
    deal->m_accountInfo = getAccountInfo();
    // A deal of a day already rolled over moves nothing: its day's set of applied deals is gone.
    const std::string tradeDate = m_data->getTradeDate();
    // The dates compare as text, so both need the same fixed-width, year-first form. If either is
    // empty the test is passed over and the deal goes on as a current one.
    if (!deal->m_strTradeDate.empty() && !tradeDate.empty() && deal->m_strTradeDate < tradeDate) {
        m_data->updateData(deal, false);
        return 0;
    }
    const std::string key = deal->getKey();
    // The insert is both test and claim: the first arrival of a key enters the map and goes on,
    // the second finds it taken and returns 0. This is what keeps a resent deal from being applied
    // twice.
    if (!m_deals.insert(std::make_pair(key, deal)).second) {
        // Applied before: the record is filed again, nothing is recalculated.
        m_data->updateData(deal, false);
        return 0;
    }
    boost::shared_ptr<Calculator> calculator = calculatorFor("onDeal", getTag());
    if (!calculator) {
        // Not applied: it must count as new when it comes again.
        m_deals.erase(key);
        return 0;
    }
    const int r = calculator->updateDeal(m_data, deal, true);
    // Reached only when the key was new to m_deals, so a repeat stops before this point. It does
    // not depend on r: a close goes to the repurchase record and an open to the pledge debt, even
    // when updateDeal returned 0.
    if (isReverseRepoCode(deal->m_strExchangeID, deal->m_strInstrumentID)) {
        if (deal->m_nOffsetFlag == OFFSET_CLOSE)
            saveRepurchaseDeal(deal);
        else if (deal->m_nOffsetFlag == OFFSET_OPEN)
            DataHelper::savePledgeDebtbyDeal(deal);
    }
    if (r > 0 && save) this->save();
    return r;
}

void SubAccount::onCompact(IDataPtr record, bool save) {
    boost::shared_ptr<CStkCompacts> compact = boost::dynamic_pointer_cast<CStkCompacts>(record);
    if (!compact || !m_data) return;
    boost::shared_ptr<Calculator> calculator = calculatorFor("onCompact", getTag());
    if (!calculator) return;
    calculator->updateCompact(m_data, compact);
    if (save) this->save();
}

// Errors are filed directly, with no calculator involved; true comes back in every case.
bool SubAccount::onOrderError(IDataPtr record) {
    boost::shared_ptr<COrderError> error = boost::dynamic_pointer_cast<COrderError>(record);
    if (!error || !m_data) return true;
    error->m_accountInfo = getAccountInfo();
    m_data->updateData(error, false);
    return true;
}

int SubAccount::onCancelError(IDataPtr record) {
    boost::shared_ptr<CCancelError> error = boost::dynamic_pointer_cast<CCancelError>(record);
    if (!error || !m_data) return 1;
    error->m_accountInfo = getAccountInfo();
    m_data->updateData(error, false);
    return 1;
}

// Clears the order's deals from the store and from m_deals alike. A key left in m_deals would make
// onDeal treat the same deal as a repeat if it came again, and it would not be recalculated.
void SubAccount::reomveDeals(const std::string& orderSysId) {
    if (!m_data) return;
    m_data->reomveDeals(orderSysId);
    for (std::map<std::string, boost::shared_ptr<CDealDetail> >::iterator it = m_deals.begin(); it != m_deals.end();) {
        if (it->second && it->second->m_strOrderSysID == orderSysId)
            it = m_deals.erase(it);
        else
            ++it;
    }
}

void SubAccount::removeOrder(const std::string& orderSysId) {
    if (m_data) m_data->removeOrder(orderSysId);
}

void SubAccount::removeData(IDataPtr record) {
    if (m_data && record) m_data->removeData(record);
}

boost::shared_ptr<COrderDetail> SubAccount::getOrderById(const std::string& orderId) {
    return m_data ? m_data->getOrderById(orderId) : boost::shared_ptr<COrderDetail>();
}

// Without a store, out is left exactly as the caller passed it.
void SubAccount::getDeals(const std::string& orderSysId, const std::string& exchangeId,
                          std::vector<boost::shared_ptr<CDealDetail> >& out) {
    if (m_data) m_data->getDeals(orderSysId, exchangeId, out);
}

}  // namespace zavodurez
