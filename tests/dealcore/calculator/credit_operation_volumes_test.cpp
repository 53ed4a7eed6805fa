// Credit questions the orderable-volume dispatcher asks: which money a credit buy spends, how
// subjects are found, and which working orders a direct return leaves aside.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <string>

#include "kit/calculator/CreditFixture.h"
#include "recstore/RecordCodes.h"

namespace zavodurez {
namespace {

const int OPEN = SUBJECT_STATUS_OPEN;
const int CLOSED = SUBJECT_STATUS_OPEN + 1;  // any status but open

// Each test builds its own stores through the inherited fixture and asks m_calculator directly.
// The helpers only fill in records, so the numbers that decide a volume stay visible in the test
// itself.
class CreditOperationVolumesTest : public testkit::CreditFixture {
protected:
    // A subject of the market and code filed for `accountId` of the store's broker.
    static CStkSubjectsPtr fileSubject(const CAccountDataPtr& store, const std::string& code,
                                       const std::string& accountId, int finStatus, int sloStatus) {
        // Platform and broker come from the store's own account record, so the account id is the
        // one part of the owner a caller can vary. The pointer returned is the object the store
        // holds: later tests compare it by identity and change its statuses after filing.
        CStkSubjectsPtr s = boost::make_shared<CStkSubjects>();
        s->m_nPlatformId = store->getAccountInfo()->m_nPlatformId;
        s->m_strBrokerId = store->getAccountInfo()->m_strBrokerId;
        s->m_strAccountId = accountId;
        s->m_strExchangeID = "SH";
        s->m_strInstrumentID = code;
        s->m_eFinStatus = finStatus;
        s->m_eSloStatus = sloStatus;
        store->setData(s);
        return s;
    }
    int64_t volume(const CAccountDataPtr& store, int operation, double price) {
        // Direction and offset are outputs of getOpVolume that these tests do not look at. The
        // limit of 1,000,000 lies far above every expected volume, so it never decides a result
        // here.
        int direction = 0, offset = 0;
        return m_calculator->getOpVolume(store, "SH", "600000", operation, HEDGE_SPECULATION, direction, offset, price,
                                         1000000, false);
    }
};

TEST_F(CreditOperationVolumesTest, ACreditBuySpendsTheFinancingMoneyOnlyWhereFinancingIsOpen) {
    struct Case {
        const char* name;
        bool subject;
        int finStatus;
        int64_t volume;
    };
    // Financing may buy with 50,000, collateral with 20,000, the account has 100,000: at 10.0.
    const Case cases[] = {
        {"open for financing", true, OPEN, 5000},
        {"financing closed", true, CLOSED, 2000},
        {"no subject", false, OPEN, 2000},
    };
    // Every case gets a store of its own, named after the case, so no subject or money carries
    // over from the row before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAccountDataPtr store = creditStore(std::string("credit-buy-") + c.name);
        CAccountInfoPtr info = store->getAccountInfo();
        CInstrumentFeePtr fee = stockFee(info, "SH", "600000", 0.0);
        fee->m_stkRate->m_nTradeUnit = 100;
        store->setData(fee);
        CCreditAccountDetailPtr d = creditOf(store);
        // The three amounts would buy 10,000, 5,000 and 2,000 shares at 10.0, so the volume alone
        // tells which money was spent. No row expects 10,000: the plain available money is not
        // what bounds a credit buy.
        d->m_dAvailable = 100000.0;
        d->m_dFinEnbuyBalance = 50000.0;
        d->m_dAssureEnbuyBalance = 20000.0;
        // The "no subject" row files nothing, so its OPEN status is never used. A missing subject
        // counts like a closed one and leaves the collateral money: 20,000 / 10.0 = 2,000.
        if (c.subject) fileSubject(store, "600000", info->m_strAccountId, c.finStatus, OPEN);
        EXPECT_EQ(c.volume, volume(store, OPT_BUY, 10.0));
    }
}

TEST_F(CreditOperationVolumesTest, SubjectsByAccountOrTheFirstOfTheMarketAndCode) {
    CAccountDataPtr store = creditStore("subjects");
    CAccountInfoPtr info = store->getAccountInfo();
    // Filed in the reverse of their account ids: "zz-other" goes in before "aa-other", yet the
    // look-up without an account must answer "aa-other". The order of filing therefore does not
    // decide which subject is first.
    CStkSubjectsPtr later = fileSubject(store, "600000", "zz-other", CLOSED, OPEN);
    CStkSubjectsPtr first = fileSubject(store, "600000", "aa-other", OPEN, CLOSED);
    // Keyed by the account: neither is the account's own.
    EXPECT_FALSE(m_calculator->getSubject(store, "SH", "600000", info->m_strAccountId));
    // An empty account id widens the search to any account's subject of that market and code. The
    // code still has to match, so 600001 finds nothing.
    EXPECT_EQ(first, m_calculator->getSubject(store, "SH", "600000", ""));
    EXPECT_FALSE(m_calculator->getSubject(store, "SH", "600001", ""));

    CStkSubjectsPtr own = fileSubject(store, "600000", info->m_strAccountId, OPEN, CLOSED);
    EXPECT_EQ(own, m_calculator->getSubject(store, "SH", "600000", info->m_strAccountId));
    struct Case {
        int kind;
        bool open;
    };
    // The entrust kind picks the status that is read: financing reads m_eFinStatus and lending
    // m_eSloStatus. A plain buy or sell is no subject question and answers false even though
    // financing is open.
    for (const Case& c : {Case{ENTRUST_FINANCING, true}, Case{ENTRUST_SLO, false}, Case{ENTRUST_BUY_SELL, false}}) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.open, m_calculator->isSubject(store, "SH", "600000", c.kind));
    }
    // Swapped in place without filing again. "aa-other" is still open for financing and closed for
    // lending, so the flipped answers show that isSubject reads the account's own subject and not
    // the first one of the code.
    own->m_eFinStatus = CLOSED;
    own->m_eSloStatus = OPEN;
    EXPECT_FALSE(m_calculator->isSubject(store, "SH", "600000", ENTRUST_FINANCING));
    EXPECT_TRUE(m_calculator->isSubject(store, "SH", "600000", ENTRUST_SLO));
}

TEST_F(CreditOperationVolumesTest, ADirectReturnLeavesAsideOnlyWorkingLendingAndPendingReturnOrders) {
    // Rows three to seven each differ from one of the first two in a single field: price type,
    // offset, status or code. That one change is enough to stop the order from being set aside.
    struct Case {
        const char* name;
        int entrust, offset, priceType, status;
        const char* code;
        int64_t volume;
    };
    // 5,000 held with 1,000 frozen, 3,000 owed; the order of 1,000 has 400 dealt.
    const Case cases[] = {
        {"lending open", ENTRUST_SLO, OFFSET_OPEN, BROKER_PRICE_LIMIT, ENTRUST_STATUS_REPORTED, "600000", 2400},
        {"pending return", ENTRUST_CREDIT_NORMAL, OFFSET_CLOSE, BROKER_PRICE_PENDING_RETURN, ENTRUST_STATUS_REPORTED,
         "600000", 2400},
        {"credit order at a limit price", ENTRUST_CREDIT_NORMAL, OFFSET_CLOSE, BROKER_PRICE_LIMIT,
         ENTRUST_STATUS_REPORTED, "600000", 3000},
        {"lending close", ENTRUST_SLO, OFFSET_CLOSE, BROKER_PRICE_LIMIT, ENTRUST_STATUS_REPORTED, "600000", 3000},
        {"lending open cancelled", ENTRUST_SLO, OFFSET_OPEN, BROKER_PRICE_LIMIT, ENTRUST_STATUS_CANCELED_5, "600000",
         3000},
        {"pending return cancelled", ENTRUST_CREDIT_NORMAL, OFFSET_CLOSE, BROKER_PRICE_PENDING_RETURN,
         ENTRUST_STATUS_CANCELED_5, "600000", 3000},
        {"lending open of another code", ENTRUST_SLO, OFFSET_OPEN, BROKER_PRICE_LIMIT, ENTRUST_STATUS_REPORTED,
         "600001", 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAccountDataPtr store = creditStore(std::string("direct-return-") + c.name);
        CAccountInfoPtr info = store->getAccountInfo();
        // The debt of 3,000 is the tighter bound, since 4,000 shares are usable. An order that
        // counts takes its undealt 600 off the debt: 3,000 - 600 = 2,400. Taking off the full
        // 1,000 would give 2,000.
        contract(store, "L1", COMPACT_TYPE_SECURITIES_LENDING, COMPACT_STATUS_OPEN, 93000, "600000", "SH", 20151212)
            ->m_nRealCompactVol = 3000;
        CPositionDetailPtr held = testkit::makePosition(info, "SH", "600000", 5000);
        held->m_nCanUseVolume = 4000;
        store->setData(held);
        COrderDetailPtr o = creditOrder(info, "R1", c.entrust, c.offset, 1000, 10.0);
        o->m_strInstrumentID = c.code;
        o->m_eBrokerPriceType = c.priceType;
        o->m_nOrderStatus = c.status;
        // Dealt and remaining volume have to add up to the order's 1,000. The remaining 600 is the
        // part that a working order still holds back.
        o->m_nVolumeTraded = 400;
        o->m_nVolumeTotal = 600;
        store->setData(o);
        EXPECT_EQ(c.volume, volume(store, OPT_DIRECT_SECU_REPAY, 10.0));
    }
}

}  // namespace
}  // namespace zavodurez
