/*
 * Builds account stores filled to a given size and feeds them quotes, with no outside connection
 * set up here. filledStore reads a StoreShape, has installCore make sure the shared core holds a
 * gateway and a calculator, then files the account, funds, fees, order and deal pairs and
 * positions before it marks the store initialized. Records and queued quotes both take their codes
 * from codeOf, which is how a quote finds its positions. Quotes are queued on "SH", so a store
 * meant to receive them needs that market. The core outlives each store and is shared by them.
 */
#pragma once
// What the calculator and price-tick benchmarks share: a store whose quote queue they fill as
// the gateway's subscription would, the batch of changed quotes one tick applies, and the one
// builder of a started store of positions, orders and deals.
#include <functional>
#include <string>

#include <boost/make_shared.hpp>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCreditAccountDetail.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPriceData.h"
#include "recstore/records/CStkCompacts.h"
#include "recstore/records/CStkExchangeRateLimit.h"
#include "recstore/records/CStkSubjects.h"

namespace benchtick {

// Callers also divide by this to get a stride: 1,000 instruments give stride 100 and the codes
// 600000, 600100 up to 600900. Below ten instruments the stride is 0 and all the quotes fall on
// 600000.
const int CHANGED_QUOTES = 10;

// The using declaration puts the updatePrice overloads in the public section: a benchmark queues
// with the one that takes a record and runs the tick with the one without arguments.
class BenchStore : public zavodurez::CAccountData {
public:
    explicit BenchStore(int interval) : CAccountData(interval) {}
    using CAccountData::updatePrice;
};

// A funds record of 1e9 with every other input at 0.0 (a credit detail for a credit account).
inline zavodurez::CAccountDetailPtr fundedDetail(const zavodurez::CAccountInfoPtr& account) {
    using namespace zavodurez;
    // The concrete type is settled here, though both branches end up in the base pointer; the cast
    // further down finds the credit record again and yields null for a plain one.
    CAccountDetailPtr d = account->m_nBrokerType == BROKER_TYPE_CREDIT ? boost::make_shared<CCreditAccountDetail>()
                                                                       : boost::make_shared<CAccountDetail>();
    d->m_accountInfo = account;
    d->m_dPreBalance = d->m_dBalance = d->m_dAvailable = 1e9;
    d->m_dFrozenMargin = d->m_dFrozenCommission = d->m_dCurrMargin = d->m_dCommission = d->m_dCloseProfit = 0.0;
    d->m_dCloseProfitBase = d->m_dPositionProfit = d->m_dInstrumentValue = d->m_dStockValue = 0.0;
    d->m_dBondValue = d->m_dFundValue = d->m_dRepoValue = d->m_dLongValue = d->m_dShortValue = 0.0;
    d->m_dNetValue = d->m_dDeposit = d->m_dWithdraw = d->m_dPreCredit = d->m_dPreMortgage = 0.0;
    d->m_dRepurchaseBalance = d->m_dCredit = d->m_dAssetBalance = d->m_dTotalDebt = d->m_dRateInstrumentValue = 0.0;
    if (CCreditAccountDetail* c = dynamic_cast<CCreditAccountDetail*>(d.get())) {
        c->m_dFinMaxQuota = c->m_dSloMaxQuota = c->m_dWithdrawQuota = 1e9;
        c->m_dOtherDebt = c->m_dOtherBail = c->m_dSloOrderFrozen = c->m_dSloOrderCommission = 0.0;
    }
    return d;
}

// Codes stay six digits wide for instruments 0 to 399999; instrument 42 gives "600042".
inline std::string codeOf(int instrument) { return std::to_string(600000 + instrument); }

// Queues CHANGED_QUOTES quotes at `last` on "SH", instruments 0, stride, 2 × stride, ...
inline void queueChangedQuotes(BenchStore& store, int stride, double last) {
    for (int i = 0; i < CHANGED_QUOTES; ++i) {
        // Each quote is its own object, so filling in the next one cannot alter a quote already
        // handed over.
        zavodurez::CPriceDataPtr quote = boost::make_shared<zavodurez::CPriceData>();
        quote->m_strExchangeID = "SH";
        quote->m_strInstrumentID = codeOf(i * stride);
        quote->m_dLastPrice = last;
        store.updatePrice(zavodurez::IDataPtr(quote));
    }
}

// The root object's gateway and a real calculator, installed once.
inline zavodurez::CalculatorPtr installCore() {
    using namespace zavodurez;
    DealcorePtr core = Dealcore::instance();
    // Only an empty slot is filled. A benchmark that needs its own gateway sets it before calling
    // filledStore, as the basket benchmark does, and it stays in place; a calculator set earlier
    // stays too and is the one returned.
    if (!core->getPrimitive()) core->setPrimitive(boost::make_shared<IPrimitive>());
    if (!core->getCalculator()) core->setCalculator(boost::make_shared<Calculator>());
    return core->getCalculator();
}

// What filledStore builds. Record i of each kind is on instrument i % instruments; a credit
// store also holds a subject per instrument and a contract per position.
struct StoreShape {
    int broker = zavodurez::BROKER_TYPE_STOCK;
    std::string market = "SH";
    std::string accountId = "bench";
    int positions = 0;
    // Divisor that spreads records and positions, so it must be at least 1 when either count is
    // above 0. With 1,000 positions on 100 instruments each instrument holds ten, and position 205
    // is on instrument 5.
    int instruments = 1;
    int records = 0;  // orders, each traded in full by one deal
    int interval = zavodurez::CAccountData::PRICE_UPDATE_OFF;
    // A benchmark's own figures of instrument i's fee and of position i, set after the common ones.
    std::function<void(zavodurez::CInstrumentFee&, int)> fee;
    // Runs just before the position is filed. In a credit store the contract is made afterwards
    // and copies the position's instrument code, but keeps its own fixed volume, price and
    // balances, so a hook that changes those figures leaves the contract as it was.
    std::function<void(zavodurez::CPositionDetail&, int)> position;
};

inline boost::shared_ptr<BenchStore> filledStore(const StoreShape& shape) {
    using namespace zavodurez;
    installCore();
    const bool futures = shape.broker == BROKER_TYPE_FUTURE;
    const std::string& market = shape.market;
    boost::shared_ptr<BenchStore> store = boost::make_shared<BenchStore>(shape.interval);
    CAccountInfoPtr account = boost::make_shared<CAccountInfo>();
    account->m_nBrokerType = shape.broker;
    account->m_nPlatformId = futures ? 20001 : 10001;
    account->m_strBrokerId = "8888";
    account->m_strAccountId = shape.accountId;
    store->setAccountInfo(account);
    store->setData(fundedDetail(account));
    // Fees, orders and positions share this rule, so an instrument has the same product in each.
    // Instruments 3 and 53 both belong to "p3".
    auto productOf = [](int instrument) { return "p" + std::to_string(instrument % 50); };
    for (int i = 0; i < shape.instruments; ++i) {
        boost::shared_ptr<CInstrumentFee> fee = boost::make_shared<CInstrumentFee>();
        fee->m_accountInfo = account;
        fee->m_instrumentDetail = boost::make_shared<CInstrumentDetail>();
        fee->m_instrumentDetail->m_strExchangeID = market;
        fee->m_instrumentDetail->m_strInstrumentID = codeOf(i);
        fee->m_instrumentDetail->m_strProductID = productOf(i);
        // With a multiple of 1, value is plain price times volume, which the fixed amounts below
        // rely on.
        fee->m_instrumentDetail->m_nVolumeMultiple = 1;
        fee->m_instrumentDetail->m_dAccruedInterest = 0.0;
        fee->m_stkRate = boost::make_shared<CStkExchangeRateLimit>();
        fee->m_stkRate->m_dCommissionRate = 0.0003;
        fee->m_stkRate->m_dMinTransFee = 1;
        // The hook comes after the common figures, so its values win, and before setData, so the
        // store receives the finished record.
        if (shape.fee) shape.fee(*fee, i);
        store->setData(fee);
        if (shape.broker != BROKER_TYPE_CREDIT) continue;
        CStkSubjectsPtr s = boost::make_shared<CStkSubjects>();
        s->m_nPlatformId = account->m_nPlatformId;
        s->m_strBrokerId = account->m_strBrokerId;
        s->m_strAccountId = account->m_strAccountId;
        s->m_strExchangeID = market;
        s->m_strInstrumentID = codeOf(i);
        s->m_eFinStatus = s->m_eAssureStatus = s->m_eSloStatus = '0';
        s->m_dAssureRatio = 0.7;
        store->setData(s);
    }
    for (int i = 0; i < shape.records; ++i) {
        COrderDetailPtr o = boost::make_shared<COrderDetail>();
        o->m_accountInfo = account;
        // Front and session are the same for every order; the order reference alone tells them
        // apart.
        o->m_nFrontID = o->m_nSessionID = 1;
        o->m_strOrderRef = std::to_string(i);
        o->m_strOrderSysID = "S" + std::to_string(i);
        o->m_strExchangeID = market;
        o->m_strInstrumentID = codeOf(i % shape.instruments);
        o->m_strProductId = productOf(i % shape.instruments);
        o->m_nDirection = o->m_nOffsetFlag = '0';
        o->m_nOrderStatus = '8';
        o->m_nVolumeTotalOriginal = o->m_nVolumeTraded = 100;
        o->m_nVolumeTotal = 0;
        o->m_dLimitPrice = 10.0;
        store->setData(o);
        CDealDetailPtr d = boost::make_shared<CDealDetail>();
        d->m_accountInfo = account;
        d->m_strTradeID = "T" + std::to_string(i);
        // Ties the deal to the order made in this same pass: deal "T7" carries "S7", the system
        // number of order 7.
        d->m_strOrderSysID = o->m_strOrderSysID;
        d->m_strExchangeID = market;
        d->m_strInstrumentID = o->m_strInstrumentID;
        d->m_nVolume = 100;
        d->m_dComssion = 1.0;
        // 100 traded at the order's limit price of 10.0.
        d->m_dTradeAmount = 1000.0;
        store->setData(d);
    }
    for (int i = 0; i < shape.positions; ++i) {
        CPositionDetailPtr p = boost::make_shared<CPositionDetail>();
        p->m_accountInfo = account;
        p->m_strExchangeID = market;
        p->m_strInstrumentID = codeOf(i % shape.instruments);
        p->m_strProductID = productOf(i % shape.instruments);
        // Keeps positions on one instrument distinct, since they otherwise share account, code,
        // direction and hedge flag.
        p->m_strTradeID = std::to_string(i);
        p->m_nVolume = p->m_nCanUseVolume = 100;
        p->m_nDirection = '0';
        p->m_nHedgeFlag = '1';
        p->m_dOpenPrice = p->m_dLastPrice = 10.0;
        // 100 at 10.0 with a multiple of 1. Open and last price are equal, so the zero profit
        // below agrees with them.
        p->m_dPositionCost = p->m_dInstrumentValue = 1000.0;
        p->m_dPositionProfit = p->m_dCloseProfit = p->m_dMargin = 0.0;
        if (shape.position) shape.position(*p, i);
        store->setData(p);
        if (shape.broker != BROKER_TYPE_CREDIT) continue;
        CStkCompactsPtr c = boost::make_shared<CStkCompacts>();
        c->m_accountInfo = account;
        c->m_strExchangeID = market;
        c->m_strInstrumentID = p->m_strInstrumentID;
        c->m_strEntrustNo = "C" + std::to_string(i);
        c->m_nOpenDate = 20151213;
        // Types alternate by position, not by instrument. When the instrument count is even, an
        // instrument's contracts all share one type: with 100 instruments, positions 5 and 105 are
        // both odd and both get '0'. An odd count mixes them.
        c->m_eCompactType = i % 2 ? '0' : '1';
        c->m_eCompactStatus = '0';
        c->m_dEntrustPrice = c->m_dLastPrice = 10.0;
        c->m_nEntrustVol = c->m_nBusinessVol = c->m_nRealCompactVol = 100;
        c->m_nRepaidVol = 0;
        c->m_dBusinessBalance = c->m_dRealCompactBalance = 1000.0;
        c->m_dRealCompactFare = c->m_dRealCompactInterest = c->m_dRepaidBalance = 0.0;
        c->m_dUsedBailBalance = 500.0;
        store->setData(c);
    }
    // Set last, so the store does not count as started while it is still being filled.
    store->setInitialized(true);
    return store;
}

}  // namespace benchtick
