// Contracts by order: an opening credit order makes its contract before any deal, so the bail it
// ties up is known at once; a cancel writes the cancelled volume into it.
#include <string>

#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/compacts/CompactsCalculator.h"
#include "Dealcore/base/calculator/compacts/CompactsRules.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/helpers/credit/CStkCompactsHelper.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CStkCompacts.h"
#include "recstore/records/CStkSubjects.h"
#include "toolbox/Clock.h"
#include "toolbox/DateTime.h"
#include "toolbox/LogCenter.h"
#include "toolbox/MarketName.h"

namespace zavodurez {

namespace {

// A contract runs 180 days from its order.
const int64_t COMPACT_TERM_SECONDS = 15552000;
// Turns the subject's daily rate into a yearly one: 0.0002 a day becomes 0.072.
const double DAYS_PER_YEAR = 360.0;
// Securities moved back to the broker by transfer, booked apart on some platforms.
const char* const RETURN_TRANSFER_NAME = "还券划转";

bool booksReturnTransferApart(int platformId) {
    return platformId == 10017 || platformId == 11017 || platformId == 10003 || platformId == 11003;
}

// Together with repaysCredit this decides the path in updateCompactsByOrder; an order matching
// neither is ignored there.
bool opensCredit(const COrderDetail& order) {
    return compacts::isFinancingBuy(order.m_eEntrustType, order.m_nOffsetFlag) ||
           compacts::isShortSell(order.m_eEntrustType, order.m_nOffsetFlag);
}

bool repaysCredit(const COrderDetail& order) {
    return compacts::isSellToRepay(order.m_eEntrustType, order.m_nOffsetFlag) ||
           compacts::isBuyToReturn(order.m_eEntrustType, order.m_nOffsetFlag);
}

// A cancelled volume the broker has not reported counts as none.
int cancelledVolume(const COrderDetail& order) {
    // The unset marker has to be caught before the conversion, or it would be taken for a volume.
    return isUnsetValue(order.m_dCancelVolume) ? 0 : static_cast<int>(truncToInt32(order.m_dCancelVolume));
}

// The contract filed under the order's key (its order date and entrust number), or empty.
CStkCompactsPtr storedContractOf(CAccountData& account, const COrderDetail& order) {
    CStkCompactsPtr contract;
    // The date text goes through leadingInt here, in getCompactByOrder's open date and in
    // getCStkCompactByDeal. The three must stay alike, or orders and deals stop finding the stored
    // contract.
    account.getTypedData(CStkCompacts::genKey(order.m_accountInfo, order.m_strExchangeID, order.m_strInstrumentID,
                                              compacts::leadingInt(order.m_strInsertDate), order.m_strOrderSysID),
                         contract);
    return contract;
}

// YYYYMMDD 180 days after the gateway's present time, in 64-bit seconds.
int endDateFromNow() {
    // Without a gateway the local clock stands in. The term counts from the moment the contract is
    // made, not from the order's insert date.
    IPrimitivePtr gateway = coreGateway();
    const int64_t now = gateway ? gateway->getCurrentTime() : utils::currentSeconds();
    return utils::d8_secondToDateTime(now + COMPACT_TERM_SECONDS);
}

}  // namespace

// Returns the contract already stored for the order, or builds a new one, which the caller has to
// store. Empty for an order that is null, rejected, not an opening credit order or a return
// transfer booked apart. A null account is accepted, but then neither a stored contract nor a
// subject is looked up.
CStkCompactsPtr CompactsCalculator::getCompactByOrder(AccountPtr account, COrderDetailPtr order) {
    if (!order) return CStkCompactsPtr();
    if (account) account->assertHeld();
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "getCompactByOrder, orderKey: %s.", order->getKey().c_str());
    CAccountInfoPtr info = account ? account->getAccountInfo() : CAccountInfoPtr();
    if (order->m_strInstrumentName == RETURN_TRANSFER_NAME && info && booksReturnTransferApart(info->m_nPlatformId))
        return CStkCompactsPtr();
    // Comes before the lookup, so a rejected order gets nothing back here even if its contract is
    // stored; editCompactByCancelOrder is the one that deals with that contract.
    if (order->m_nOrderStatus == ENTRUST_STATUS_REJECTED) return CStkCompactsPtr();
    if (!opensCredit(*order)) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO,
                  "Does not meet the requirements of CStkCompacts, AccountKey:(%s).",
                  compacts::accountKeyText(account).c_str());
        return CStkCompactsPtr();
    }
    // An order seen again keeps its contract, its id and what its deals brought.
    if (account)
        if (CStkCompactsPtr stored = storedContractOf(*account, *order)) return stored;

    const int endDate = endDateFromNow();
    CStkCompactsPtr c = boost::make_shared<CStkCompacts>();
    CalculatorPtr calculator = coreCalculator();
    CStkSubjectsPtr subject;
    if (calculator && account)
        subject = calculator->getSubject(account, order->m_strExchangeID, order->m_strInstrumentID,
                                         info ? info->m_strAccountId : std::string());
    // Without a subject the contract's type, bail ratio and year rate stay as its constructor left
    // them, and the type decides below whether a first bail is worked out.
    if (subject) {
        // The else branch can only be a short sale, since opensCredit let nothing else through.
        if (order->m_eEntrustType == ENTRUST_FINANCING) {
            c->m_dBailRatio = subject->m_dFinRatio;
            c->m_dYearRate = subject->m_dFinRate * DAYS_PER_YEAR;
            c->m_eCompactType = COMPACT_TYPE_FINANCING;
        } else {
            c->m_dBailRatio = subject->m_dSloRatio;
            c->m_dYearRate = subject->m_dSloRate * DAYS_PER_YEAR;
            c->m_eCompactType = COMPACT_TYPE_SECURITIES_LENDING;
        }
    }
    c->m_accountInfo = info;
    c->m_strExchangeID = order->m_strExchangeID;
    c->m_strExchangeName = utils::getMarketName(order->m_strExchangeID);
    c->m_strInstrumentID = order->m_strInstrumentID;
    c->m_strInstrumentName = order->m_strInstrumentName;
    c->m_nOpenDate = compacts::leadingInt(order->m_strInsertDate);
    // Each call uses up a number of the persisted sequence, so it is drawn only after the refusals
    // and the stored-contract lookup; an order seen again costs none.
    c->m_strCompactId = getCompactID();
    c->m_strEntrustNo = order->m_strOrderSysID;
    c->m_dEntrustPrice = order->m_dLimitPrice;
    c->m_nEntrustVol = order->m_nVolumeTotalOriginal;
    c->m_nCancelVol = cancelledVolume(*order);
    c->m_eBrokerPriceType = order->m_eBrokerPriceType;
    c->m_nOffsetFlag = order->m_nOffsetFlag;
    // The dealt and real figures must start at zero because the deal handlers add to them.
    c->m_nBusinessVol = 0;
    c->m_dBusinessBalance = 0.0;
    c->m_dBusinessFare = 0.0;
    c->m_dRealCompactBalance = 0.0;
    c->m_nRealCompactVol = 0;
    c->m_dRealCompactFare = 0.0;
    c->m_dRealCompactInterest = 0.0;
    c->m_dRepaidInterest = 0.0;
    c->m_nRepaidVol = 0;
    c->m_dRepaidBalance = 0.0;
    c->m_dCompactInterest = 0.0;
    // Marks a contract with no deal yet; creditOpening replaces it with COMPACT_STATUS_OPEN at the
    // first one.
    c->m_eCompactStatus = COMPACT_STATUS_FROM_ORDER;

    // The first bail: what the untraded, uncancelled volume ties up at the limit price (with
    // the frozen commission on financing; a commission not reported counts as none).
    const double volume = static_cast<double>(order->m_nVolumeTotalOriginal) - c->m_nCancelVol;
    const double price = order->m_dLimitPrice;
    const double commission = isUnsetValue(order->m_dFrozenCommission) ? 0.0 : order->m_dFrozenCommission;
    // With 1000 ordered, 200 cancelled, price 10, commission 5 and ratio 0.5, financing ties up
    // (800 * 10 + 5) * 0.5 = 4002.5, and lending 800 * 10 * 0.5 = 4000.
    if (c->m_eCompactType == COMPACT_TYPE_FINANCING)
        c->m_dUsedBailBalance = (volume * price + commission) * c->m_dBailRatio;
    else if (c->m_eCompactType == COMPACT_TYPE_SECURITIES_LENDING)
        c->m_dUsedBailBalance = volume * price * c->m_dBailRatio;

    c->m_nEndDate = endDate;
    c->m_strDateClear = "";
    c->m_zwOrderTag = order->m_orderTag;
    c->m_dLastPrice = 0.0;
    c->m_nOpenTime = compacts::leadingInt(order->m_strInsertTime);
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "gen CStkCompacts By Order, comp:(%s).", c->toString().c_str());
    return c;
}

// Changes the stored contract in place and returns it. An empty result means nothing was changed:
// the order is neither cancelled nor rejected, or has no contract.
CStkCompactsPtr CompactsCalculator::editCompactByCancelOrder(AccountPtr account, COrderDetailPtr order) {
    if (!account || !order) return CStkCompactsPtr();
    account->assertHeld();
    const int status = order->m_nOrderStatus;
    if (status != ENTRUST_STATUS_CANCELED_5 && status != ENTRUST_STATUS_CANCELED_6 && status != ENTRUST_STATUS_REJECTED)
        return CStkCompactsPtr();
    CStkCompactsPtr c = storedContractOf(*account, *order);
    if (!c) return c;
    // Set, not added: the order carries its total cancelled volume, so handling the same order
    // again gives the same figure.
    c->m_nCancelVol = cancelledVolume(*order);
    // Has to follow the new cancelled volume, so that the bail is worked out on the contract as it
    // now stands.
    calcCompactBail(account, c);
    // The record was edited behind the store's back, so the store must be told; otherwise its
    // indexes lag behind, which EntryCheck turns into an abort in debug builds.
    account->noteChangedInPlace(CStkCompacts::TYPE_ID, c->m_strExchangeID, c->m_strInstrumentID);
    return c;
}

void CompactsCalculator::updateCompactsByOrder(AccountPtr account, COrderDetailPtr order) {
    if (!order || !account) return;
    account->assertHeld();
    if (opensCredit(*order))
        updateCompactsByOrderOpen(account, order);
    else if (repaysCredit(*order))
        updateCompactsByOrderClose(account, order);
}

void CompactsCalculator::updateCompactsByOrderOpen(AccountPtr account, COrderDetailPtr order) {
    // For an order seen again this is the stored contract itself, which then goes through
    // updateCompact once more.
    CStkCompactsPtr contract = getCompactByOrder(account, order);
    CalculatorPtr calculator = coreCalculator();
    if (contract && calculator) calculator->updateCompact(account, contract);
}

// A repaying order changes no contract; its deals do.
void CompactsCalculator::updateCompactsByOrderClose(AccountPtr, COrderDetailPtr) {}

}  // namespace zavodurez
