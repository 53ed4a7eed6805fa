/*
 * Draws contract ids, carries quoted prices into stored credit contracts and books interest on
 * them. The sequence number is read once at construction; later draws raise it and queue the new
 * value for saving, all under the engine's own mutex. Prices and interest are written straight
 * into the records held by the account store, so the store has to be told of such edits or be
 * opened for them first. The price, rounding and interest formulas are static and touch no shared
 * state.
 */
#include "Dealcore/base/calculator/compacts/CompactsCalculator.h"

#include <cfloat>
#include <cmath>

#include <boost/thread/locks.hpp>

#include "Dealcore/ZwConstants.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/helpers/credit/CStkCompactsHelper.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "keepsake/PersistService.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CPriceData.h"
#include "recstore/records/CStkCompacts.h"
#include "toolbox/Bson.h"
#include "toolbox/Clock.h"

namespace zavodurez {

namespace {

const char* const SEQ_TABLE = TRADE_DATA_TABLE;
const char* const SEQ_KEY = "compactCalculatorSeq";
const char* const SEQ_FIELD = "SeqNum";
const double DAYS_PER_YEAR = 360.0;

// A repaid contract still passes, but its remaining balance or volume is then about zero, so the
// formula adds nothing of note. Contracts closed or only born from an order are left out.
bool accruesInterest(int status) {
    return status == COMPACT_STATUS_OPEN || status == COMPACT_STATUS_PART_REPAID || status == COMPACT_STATUS_REPAID;
}

}  // namespace

CompactsCalculator::CompactsCalculator() : m_nCompactSeq(0) {
    persist::CPersistService* service = persist::CPersistService::instance();
    // With the service closed the sequence stays 0, and numbering starts from 1.
    if (!service->isOpen()) return;
    bson::BSONObj stored = service->readData(SEQ_TABLE, SEQ_KEY);
    // An empty BSON document takes 5 bytes (a 4-byte length and the end mark), so this size means
    // nothing is stored.
    if (stored.objsize() <= 5) return;
    if (stored.hasField(SEQ_FIELD)) m_nCompactSeq = stored[SEQ_FIELD].Long();
}

std::string CompactsCalculator::getCompactID() {
    // One exclusive lock spans the increment and the queued write; two threads can neither draw
    // the same number nor queue their writes out of order.
    boost::unique_lock<boost::shared_mutex> lock(m_mutex);
    IPrimitivePtr gateway = coreGateway();
    // Without a gateway the local clock gives the seconds. The time alone need not differ between
    // two ids; the sequence number keeps them apart.
    const int64_t now = gateway ? gateway->getCurrentTime() : utils::currentSeconds();
    // Raised before use: with 41 stored, the next id ends in "_42".
    ++m_nCompactSeq;
    const std::string id = std::to_string(now) + "_" + std::to_string(m_nCompactSeq);
    bson::BSONObjBuilder doc;
    doc.append(SEQ_FIELD, static_cast<long long>(m_nCompactSeq));
    persist::CPersistService::instance()->asyncWriteData(SEQ_TABLE, SEQ_KEY, doc.obj(), false);
    return id;
}

int64_t CompactsCalculator::lastSequence() {
    boost::unique_lock<boost::shared_mutex> lock(m_mutex);
    return m_nCompactSeq;
}

// Each fallback is tried only while the price so far is unusable. The previous close is not
// tested, so the result can itself be an unusable price.
double CompactsCalculator::compactPrice(const CPriceData& price) {
    double p = price.m_dLastPrice;
    if (!isPriceUsable(p)) p = price.m_dSecondaryPrice;
    if (!isPriceUsable(p)) p = price.m_dPreClosePrice;
    return p;
}

// The tolerance lifts halves that binary storage puts just below the mark: 1.005 * 100 is
// 100.49999999999999, which would end at 1.00 without it and ends at 1.01 with it.
double CompactsCalculator::roundToCents(double x) {
    // Beyond the cents a 64-bit count holds (or not finite) the amount stays as it is.
    const double cents = x * 100 + 0.5 + PRICE_TOLERANCE;
    // Written as a negated "less than" so that NaN also lands here; casting NaN or a value beyond
    // 64 bits to an integer is undefined.
    if (!(std::fabs(cents) < 9.2e18)) return x;
    return static_cast<double>(static_cast<int64_t>(cents)) / 100;
}

// Financing charges the balance still owed: 100000 at 0.072 for 1 day gives 20. Lending charges
// the volume still owed at the average dealt price: 9000 dealt for 1000 is 9 each, so 400 left at
// 0.1 for 1 day gives 3600 * 0.1 / 360 = 1.
double CompactsCalculator::rawInterest(const CStkCompacts& c, int days) {
    if (c.m_eCompactType == COMPACT_TYPE_FINANCING)
        return c.m_dYearRate * c.m_dRealCompactBalance * days / DAYS_PER_YEAR;
    if (c.m_eCompactType == COMPACT_TYPE_SECURITIES_LENDING) {
        if (c.m_nBusinessVol == 0) return 0.0;
        return c.m_dBusinessBalance / c.m_nBusinessVol * c.m_nRealCompactVol * c.m_dYearRate * days / DAYS_PER_YEAR;
    }
    return 0.0;
}

void CompactsCalculator::updatePrice(AccountPtr account, const PriceMap& prices) {
    if (!account) return;
    // Made before any record is read and alive until the function returns, so it spans all the
    // writes below.
    CAccountData::QuoteEdit edit(account, prices);
    boost::shared_ptr<CAccountInfo> info = account->getAccountInfo();
    const bool subAccount = info && !DataHelper::isSuperAccount(info);
    // Only the quoted instruments' contracts, from the store's index of them.
    for (const auto& quote : prices) {
        // An instrument with an empty quote keeps the prices its contracts already have.
        if (!quote.second) continue;
        std::vector<IDataPtr> quoted;
        account->fundsSums().find(CStkCompacts::TYPE_ID, quote.first.first, quote.first.second, quoted);
        for (const IDataPtr& record : quoted) {
            boost::shared_ptr<CStkCompacts> compact = boost::dynamic_pointer_cast<CStkCompacts>(record);
            if (!compact || compact->m_strExchangeID != quote.first.first || isClosedCompact(compact)) continue;
            // The price goes in before the bail is recomputed, so that the bail can follow the new
            // figure.
            compact->m_dLastPrice = compactPrice(*quote.second);
            if (subAccount) calcCompactBail(account, compact);
        }
    }
}

void CompactsCalculator::calcInterest(AccountPtr account, int days) {
    if (!account) return;
    account->assertHeld();
    for (const auto& entry : account->viewMapData(CStkCompacts::TYPE_ID)) {
        boost::shared_ptr<CStkCompacts> compact = boost::dynamic_pointer_cast<CStkCompacts>(entry.second);
        if (!compact || !accruesInterest(compact->m_eCompactStatus)) continue;
        if (compact->m_eCompactType != COMPACT_TYPE_FINANCING &&
            compact->m_eCompactType != COMPACT_TYPE_SECURITIES_LENDING)
            continue;
        // Rounded per contract and per call, so splitting a period can change the sum: at 0.004 a
        // day, five one-day calls add 0.00 while one five-day call adds 0.02.
        const double interest = roundToCents(rawInterest(*compact, days));
        // Both totals grow alike here, but repayMoney lowers only the second, which is the
        // interest still owed.
        compact->m_dCompactInterest += interest;
        compact->m_dRealCompactInterest += interest;
    }
    // The records were edited through their pointers without updateData, so the store is told once
    // after the loop.
    account->noteChangedInPlace(CStkCompacts::TYPE_ID);
}

}  // namespace zavodurez
