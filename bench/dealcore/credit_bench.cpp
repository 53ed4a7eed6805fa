// Credit accounts of N positions (each a credit subject) and N contracts (half financing, half
// lending), N = 100, 1,000 and 10,000: one recalculation of the credit figures, and one sell to
// repay deal, which settles the oldest financing contract and recalculates.
#include <string>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCreditAccountDetail.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CStkCompacts.h"
#include "recstore/records/CStkSubjects.h"

namespace {

using namespace zavodurez;

// Times two paths through the installed calculator on a prefilled credit account store: a bare
// recalculation of its funds record, and a deal that goes through updateDeal. Subjects, positions
// and contracts are joined by exchange and instrument code, so index i means the same instrument
// in all three; codeOf(0) is "600000" and codeOf(9999) is "609999". Each benchmark function calls
// creditStore first, because that call also installs the calculator it then fetches from the
// Dealcore singleton. Building and clearing the store stay outside the timed loop.
std::string codeOf(int i) { return std::to_string(600000 + i); }

CAccountDataPtr creditStore(int n) {
    DealcorePtr core = Dealcore::instance();
    // The singleton outlives a single benchmark, so both parts are installed only when absent and
    // later stores reuse the same calculator.
    if (!core->getPrimitive()) core->setPrimitive(boost::make_shared<IPrimitive>());
    if (!core->getCalculator()) core->setCalculator(boost::make_shared<Calculator>());
    CAccountDataPtr store = boost::make_shared<CAccountData>(CAccountData::PRICE_UPDATE_OFF);
    CAccountInfoPtr account = boost::make_shared<CAccountInfo>();
    account->m_nBrokerType = BROKER_TYPE_CREDIT;
    account->m_nPlatformId = 10001;
    account->m_strBrokerId = "8888";
    account->m_strAccountId = "credit-bench";
    account->m_strSubAccountId = "sub";
    store->setAccountInfo(account);

    CCreditAccountDetailPtr d = boost::make_shared<CCreditAccountDetail>();
    d->m_accountInfo = account;
    d->m_dPreBalance = d->m_dBalance = d->m_dAvailable = 1e9;
    // The figures are set one by one so that the recalculation starts from known numbers and does
    // not depend on what the record's constructor leaves in them.
    d->m_dFrozenMargin = d->m_dFrozenCommission = d->m_dCurrMargin = d->m_dCommission = 0.0;
    d->m_dCloseProfit = d->m_dCloseProfitBase = d->m_dPositionProfit = d->m_dInstrumentValue = 0.0;
    d->m_dRateInstrumentValue = d->m_dStockValue = d->m_dBondValue = d->m_dFundValue = d->m_dRepoValue = 0.0;
    d->m_dLongValue = d->m_dShortValue = d->m_dNetValue = d->m_dDeposit = d->m_dWithdraw = 0.0;
    d->m_dPreCredit = d->m_dPreMortgage = d->m_dRepurchaseBalance = d->m_dCredit = d->m_dAssetBalance = 0.0;
    d->m_dTotalDebt = d->m_dOtherDebt = d->m_dOtherBail = d->m_dSloOrderFrozen = d->m_dSloOrderCommission = 0.0;
    d->m_dFinMaxQuota = d->m_dSloMaxQuota = d->m_dWithdrawQuota = 1e9;
    store->setData(d);

    // Filled type by type, as the account's queries load them; entrust numbers of one length.
    for (int i = 0; i < n; ++i) {
        CStkSubjectsPtr s = boost::make_shared<CStkSubjects>();
        // A subject carries the account's identifiers as separate fields, whereas positions and
        // contracts point to the shared account record.
        s->m_nPlatformId = account->m_nPlatformId;
        s->m_strBrokerId = account->m_strBrokerId;
        s->m_strAccountId = account->m_strAccountId;
        s->m_strExchangeID = "SH";
        s->m_strInstrumentID = codeOf(i);
        s->m_eFinStatus = s->m_eSloStatus = s->m_eAssureStatus = '0';
        s->m_dFinRatio = s->m_dSloRatio = s->m_dAssureRatio = 0.5;
        store->setData(s);
    }
    for (int i = 0; i < n; ++i) {
        CPositionDetailPtr p = boost::make_shared<CPositionDetail>();
        p->m_accountInfo = account;
        p->m_strExchangeID = "SH";
        p->m_strInstrumentID = codeOf(i);
        p->m_nVolume = p->m_nCanUseVolume = 100;
        p->m_nDirection = '0';
        p->m_nHedgeFlag = '1';
        p->m_dInstrumentValue = 1000.0;
        store->setData(p);
    }
    for (int i = 0; i < n; ++i) {
        CStkCompactsPtr c = boost::make_shared<CStkCompacts>();
        c->m_accountInfo = account;
        c->m_strExchangeID = "SH";
        c->m_strInstrumentID = codeOf(i);
        c->m_nOpenDate = 20151212;
        // With i up to 9999 the numbers run from "100000" to "109999". Equal length keeps text
        // order the same as numeric order; "99999" would sort after "100000".
        c->m_strEntrustNo = std::to_string(100000 + i);
        // Scatters the open times so that contracts are not loaded in time order: i = 0 gives
        // 90000, i = 1 gives 97919, i = 8 gives 93352. As 7919 and 60000 share no factor, no two
        // contracts here have the same time, and contract 0 is the single oldest.
        c->m_nOpenTime = 90000 + (i * 7919) % 60000;
        // Even indexes get '0' and odd ones '1', which splits the even sizes used here exactly in
        // half. Contract 0, on the instrument that the deal benchmark sells, is a '0'.
        c->m_eCompactType = i % 2 ? '1' : '0';
        c->m_eCompactStatus = '0';
        c->m_dEntrustPrice = c->m_dLastPrice = 10.0;
        c->m_nEntrustVol = c->m_nBusinessVol = c->m_nRealCompactVol = 100;
        c->m_nRepaidVol = c->m_nCancelVol = 0;
        c->m_dBusinessBalance = 1000.0;
        c->m_dRealCompactBalance = 1e9;  // never repaid within the run
        c->m_dRealCompactFare = c->m_dRealCompactInterest = c->m_dRepaidBalance = c->m_dRepaidInterest = 0.0;
        c->m_dUsedBailBalance = 500.0;
        store->setData(c);
    }
    // Marked initialized only after the last record is in, so the filling above happens on a store
    // that is not yet started.
    store->setInitialized(true);
    return store;
}

void BM_CreditRecalculation(benchmark::State& state) {
    CAccountDataPtr store = creditStore(static_cast<int>(state.range(0)));
    CalculatorPtr calculator = Dealcore::instance()->getCalculator();
    CAccountDetailPtr detail = store->getAccountDetail();
    for (auto _ : state) {
        // Taken inside the loop, so the cost of locking is part of the measured time; the lock is
        // released at the end of each iteration.
        CAccountData::Lock lock(store);
        calculator->recalcAccountDetail(store, detail, 0.0, 0.0);
    }
    store->clear();
    // Complexity() below fits a growth curve over the three sizes and needs each run to report its
    // N.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CreditRecalculation)->Arg(100)->Arg(1000)->Arg(10000)->Complexity();

// One store takes all deals of a run, so each iteration starts from the state the previous deal
// left behind. The deal itself is built with the clock paused, which leaves updateDeal as the
// measured work.
void BM_SellToRepayDeal(benchmark::State& state) {
    CAccountDataPtr store = creditStore(static_cast<int>(state.range(0)));
    CalculatorPtr calculator = Dealcore::instance()->getCalculator();
    CAccountInfoPtr account = store->getAccountInfo();
    // The library may call this function several times while it settles the iteration count;
    // numbering can restart at 1 because each call builds a new store.
    int64_t trade = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CDealDetailPtr deal = boost::make_shared<CDealDetail>();
        deal->m_accountInfo = account;
        deal->m_strExchangeID = "SH";
        deal->m_strInstrumentID = codeOf(0);
        // A new trade number, and an order number made from it ("1" and "S1", then "2" and "S2"),
        // keeps a deal from repeating an earlier one.
        deal->m_strTradeID = std::to_string(++trade);
        deal->m_strOrderSysID = "S" + deal->m_strTradeID;
        // One day after the contracts' open date of 20151212, so all of them were opened before
        // the deal.
        deal->m_strTradeDate = "20151213";
        deal->m_eEntrustType = '6';
        deal->m_nOffsetFlag = '1';
        deal->m_nDirection = '1';
        deal->m_nHedgeFlag = '1';
        deal->m_eBrokerPriceType = '2';
        deal->m_nVolume = 1;
        // One share at 10.0 makes an amount of 10.0; against a contract balance of 1e9 it would
        // take 100 million such deals to use it up.
        deal->m_dPrice = deal->m_dTradeAmount = 10.0;
        deal->m_dComssion = 0.0;
        state.ResumeTiming();
        calculator->updateDeal(store, deal, false);
    }
    store->clear();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SellToRepayDeal)->Arg(100)->Arg(1000)->Arg(10000)->Complexity();

}  // namespace
