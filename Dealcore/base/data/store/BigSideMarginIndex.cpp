/*
 * Keeps a long and a short margin sum per market and product, adjusted by difference as records
 * change. Table notices either restate one record's share at once or only mark what must be read
 * again; sums and verify go through prepare, which settles those marks first. The two share maps
 * remember exactly what each record added, so the same figure can be taken out later. A second map
 * leads from an instrument code to its record keys, which serves both in-place changes and codes
 * entering or leaving the left-out set.
 */
#include "Dealcore/base/data/store/BigSideMarginIndex.h"

#include <cmath>
#include <cstring>

#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionStatics.h"

namespace zavodurez {

// Works out what a record adds without touching the index. A null record or one of another class
// yields the default share, which has NO_SIDE and adds nothing.
BigSideMarginIndex::Share BigSideMarginIndex::shareOf(int typeId, const IDataPtr& record) {
    Share share;
    int direction = 0;
    // The instrument is kept even when the record adds to no sum, so that a change in place told
    // by instrument finds it.
    if (typeId == CPositionStatics::TYPE_ID) {
        const CPositionStatics* s = dynamic_cast<const CPositionStatics*>(record.get());
        if (!s) return share;
        share.instrument = s->m_strInstrumentID;
        if (!isBigSideMarginExchange(s->m_strExchangeID)) return share;
        share.market = s->m_strExchangeID;
        share.product = s->m_strProductID;
        share.amount = s->m_dUsedMargin;
        direction = s->m_nDirection;
    } else {
        const COrderDetail* o = dynamic_cast<const COrderDetail*>(record.get());
        if (!o) return share;
        share.instrument = o->m_strInstrumentID;
        if (!isBigSideMarginExchange(o->m_strExchangeID)) return share;
        share.market = o->m_strExchangeID;
        share.product = o->m_strProductId;
        share.amount = o->m_dFrozenMargin;
        direction = o->m_nDirection;
    }
    if (direction == ENTRUST_BUY) share.side = LONG_SIDE;
    if (direction == ENTRUST_SELL) share.side = SHORT_SIDE;
    // Clearing these makes all shares without a side alike except for their instrument, so restate
    // sees a move between two such states as no change.
    if (share.side == NO_SIDE) {
        share.market.clear();
        share.product.clear();
        share.amount = 0.0;
    }
    return share;
}

BigSideMarginIndex::ShareMap* BigSideMarginIndex::sharesOf(int typeId) {
    if (typeId == CPositionStatics::TYPE_ID) return &m_statistics;
    if (typeId == COrderDetail::TYPE_ID) return &m_orders;
    return nullptr;
}

// A fee record only marks the left-out set for a later read. While the index is not built nothing
// needs noting, since rebuild walks the whole maps.
void BigSideMarginIndex::filed(int typeId, const std::string& key, const IData*, const IDataPtr& record) {
    if (typeId == CInstrumentFee::TYPE_ID) m_leftOutRead = false;
    if (m_built && sharesOf(typeId)) note(typeId, key, record);
}

void BigSideMarginIndex::removed(int typeId, const std::string& key, const IDataPtr&) {
    if (typeId == CInstrumentFee::TYPE_ID) m_leftOutRead = false;
    ShareMap* shares = sharesOf(typeId);
    if (!m_built || !shares) return;
    ShareMap::iterator it = shares->find(key);
    if (it == shares->end()) return;
    // Must come before the erase: detach reads the stored share to know which sum and key set to
    // take it from.
    detach(*shares, key, it->second);
    shares->erase(it);
}

void BigSideMarginIndex::changedInPlace(int typeId, const std::string& market, const std::string& code) {
    const bool any = typeId == ANY_TYPE;
    // A quote revalues the statistics; it leaves orders and fee records alone.
    const bool statistics = any || typeId == QUOTED || typeId == CPositionStatics::TYPE_ID;
    const bool orders = any || typeId == COrderDetail::TYPE_ID;
    if (any || typeId == CInstrumentFee::TYPE_ID) m_leftOutRead = false;
    if (!m_built || (!statistics && !orders)) return;
    // With neither market nor code the change may concern any record, so the next question
    // rebuilds everything.
    if (market.empty() && code.empty()) {
        m_built = false;
        return;
    }
    // Marks are kept by code alone, so the same code on another market is read again too, which
    // changes nothing if its figures are the same. Flags accumulate: a quote (true, false)
    // followed by an order notice (false, true) leaves (true, true).
    std::pair<bool, bool>& told = m_changedCodes[code];
    told.first = told.first || statistics;
    told.second = told.second || orders;
}

// Only lowers flags. The old shares and sums stay in place until prepare replaces them.
void BigSideMarginIndex::dropType(int typeId) {
    if (typeId == ANY_TYPE || typeId == CPositionStatics::TYPE_ID || typeId == COrderDetail::TYPE_ID) m_built = false;
    if (typeId == ANY_TYPE || typeId == CInstrumentFee::TYPE_ID) m_leftOutRead = false;
}

void BigSideMarginIndex::reset() {
    m_built = false;
    m_leftOutRead = false;
    m_statistics.clear();
    m_orders.clear();
    m_products.clear();
    m_keysOfInstrument.clear();
    m_changedCodes.clear();
    m_leftOut.clear();
}

void BigSideMarginIndex::note(int typeId, const std::string& key, const IDataPtr& record) {
    restate(*sharesOf(typeId), key, shareOf(typeId, record));
}

// Moves one record from its stored share to the new one, touching the sums only when something
// differs.
void BigSideMarginIndex::restate(ShareMap& shares, const std::string& key, const Share& now) {
    ShareMap::iterator it = shares.find(key);
    // An unknown key starts from an empty share with NO_SIDE, so taking the old share out below
    // has no effect on any sum.
    if (it == shares.end()) it = shares.insert(std::make_pair(key, Share())).first;
    Share& was = it->second;
    if (was.side == now.side && was.instrument == now.instrument && was.product == now.product &&
        was.market == now.market) {
        // Same place: only the amount may have moved. Compared by bits, so that a NaN counts out.
        if (was.side == NO_SIDE || std::memcmp(&was.amount, &now.amount, sizeof(double)) == 0) return;
        // The old amount must leave the sum before it is overwritten. Going from 100 to 130
        // removes 100 and adds 130, so the sum rises by 30.
        count(was, false);
        was.amount = now.amount;
        count(was, true);
        return;
    }
    // The variable was refers to the stored entry, so detach has to run while it still holds the
    // old place and amount; attach then files the new one.
    detach(shares, key, was);
    was = now;
    attach(shares, key, was);
}

// Tells the two kinds apart by the address of the map, so callers must pass this index's own
// m_statistics or m_orders, not a copy.
std::set<std::string>& BigSideMarginIndex::keySet(KeySets& sets, const ShareMap& shares) {
    return &shares == &m_statistics ? sets.first : sets.second;
}

void BigSideMarginIndex::attach(const ShareMap& shares, const std::string& key, const Share& share) {
    keySet(m_keysOfInstrument[share.instrument], shares).insert(key);
    count(share, true);
}

void BigSideMarginIndex::detach(const ShareMap& shares, const std::string& key, const Share& share) {
    std::map<std::string, KeySets>::iterator sets = m_keysOfInstrument.find(share.instrument);
    if (sets != m_keysOfInstrument.end()) {
        keySet(sets->second, shares).erase(key);
        // An instrument's entry goes once neither kind has a key left, so codes no longer in use
        // do not pile up.
        if (sets->second.first.empty() && sets->second.second.empty()) m_keysOfInstrument.erase(sets);
    }
    count(share, false);
}

// A left-out instrument is skipped both ways, while its share stays stored, so countInstrument can
// add it back later. The result therefore depends on what m_leftOut holds at the moment of the
// call.
void BigSideMarginIndex::count(const Share& share, bool in) {
    if (share.side == NO_SIDE || m_leftOut.count(share.instrument)) return;
    const ProductKey product(share.market, share.product);
    std::map<ProductKey, Sides>::iterator it = m_products.find(product);
    if (it == m_products.end()) it = m_products.insert(std::make_pair(product, Sides())).first;
    utils::ExactSum& sum = it->second.sum[share.side];
    if (in)
        sum.add(share.amount);
    else
        sum.remove(share.amount);
}

// Applies or withdraws all stored shares of a code without reading the table. Each key in the sets
// has an entry in its share map, so the lookups by index create none.
void BigSideMarginIndex::countInstrument(const std::string& code, bool in) {
    std::map<std::string, KeySets>::const_iterator keys = m_keysOfInstrument.find(code);
    if (keys == m_keysOfInstrument.end()) return;
    for (const std::string& key : keys->second.first) count(m_statistics[key], in);
    for (const std::string& key : keys->second.second) count(m_orders[key], in);
}

void BigSideMarginIndex::rebuild() {
    reset();
    // Runs while the key sets are still empty, so it just fills m_leftOut. The records noted
    // afterwards are then counted correctly the first time.
    readLeftOut();
    m_built = true;
    for (int typeId : {CPositionStatics::TYPE_ID, COrderDetail::TYPE_ID})
        for (const auto& entry : m_table.map(typeId)) note(typeId, entry.first, entry.second);
}

void BigSideMarginIndex::readLeftOut() {
    std::set<std::string> leftOut;
    for (const auto& entry : m_table.map(CInstrumentFee::TYPE_ID)) {
        const CInstrumentFee* fee = dynamic_cast<const CInstrumentFee*>(entry.second.get());
        // A fee record without an instrument detail leaves nothing out. Exclusion goes by code
        // only, whatever the market.
        if (fee && fee->m_instrumentDetail && fee->m_instrumentDetail->m_eBigSideMargin == BIG_SIDE_MARGIN_EXCLUDED)
            leftOut.insert(fee->m_instrumentDetail->m_strInstrumentID);
    }
    m_leftOutRead = true;
    // Codes newly left out are taken out while still counted in; codes back in are added once
    // they no longer count as left out.
    for (const std::string& code : leftOut)
        if (!m_leftOut.count(code)) countInstrument(code, false);
    std::set<std::string> back;
    for (const std::string& code : m_leftOut)
        if (!leftOut.count(code)) back.insert(code);
    // The swap has to stand between the two passes because count consults m_leftOut. With {A, B}
    // before and {B, C} now, C is taken out under the old set, A is added under the new one, and B
    // is not touched.
    m_leftOut.swap(leftOut);
    for (const std::string& code : back) countInstrument(code, true);
}

// Brings the index up to date before any sum is read. As long as the table reports the statistics
// or orders as open, each call rebuilds.
void BigSideMarginIndex::prepare() {
    if (!m_built || m_table.isOpen(CPositionStatics::TYPE_ID) || m_table.isOpen(COrderDetail::TYPE_ID)) {
        rebuild();
        return;
    }
    std::map<std::string, std::pair<bool, bool> > told;
    // Taking the marks over into a local map leaves the member empty, so each mark is worked off
    // once.
    told.swap(m_changedCodes);
    for (const auto& code : told) {
        std::map<std::string, KeySets>::const_iterator keys = m_keysOfInstrument.find(code.first);
        if (keys == m_keysOfInstrument.end()) continue;
        const KeySets sets = keys->second;  // restating may change the sets
        if (code.second.first)
            for (const std::string& key : sets.first)
                note(CPositionStatics::TYPE_ID, key, m_table.find(CPositionStatics::TYPE_ID, key));
        if (code.second.second)
            for (const std::string& key : sets.second)
                note(COrderDetail::TYPE_ID, key, m_table.find(COrderDetail::TYPE_ID, key));
    }
    // The rebuild branch above does not get here because it has already read the fee records.
    if (!m_leftOutRead || m_table.isOpen(CInstrumentFee::TYPE_ID)) readLeftOut();
}

void BigSideMarginIndex::sums(const std::string& market, const std::string& product, double& longSum,
                              double& shortSum) {
    prepare();
    // A product that no counted record belongs to answers zero on both sides.
    longSum = shortSum = 0.0;
    std::map<ProductKey, Sides>::const_iterator it = m_products.find(ProductKey(market, product));
    if (it == m_products.end()) return;
    longSum = it->second.sum[LONG_SIDE].value();
    shortSum = it->second.sum[SHORT_SIDE].value();
}

namespace {

// Comparing the amounts as bytes lets a NaN match an identical NaN, which == would report as
// different.
bool sameShare(const std::string& market, const std::string& product, const std::string& instrument, int side,
               double amount, const std::string& market2, const std::string& product2, const std::string& instrument2,
               int side2, double amount2) {
    return market == market2 && product == product2 && instrument == instrument2 && side == side2 &&
           std::memcmp(&amount, &amount2, sizeof amount) == 0;
}

}  // namespace

// Compares the kept state with an index built afresh from the same table; an empty text means no
// difference was found. An index not built has nothing to check, as its next question reads
// everything anyway.
std::string BigSideMarginIndex::verify() {
    if (!m_built) return std::string();
    // Pending marks are settled first, otherwise changes merely waiting for the next question
    // would be reported as stale.
    prepare();
    BigSideMarginIndex fresh(m_table);
    fresh.rebuild();
    const char* names[2] = {"statistic", "order"};
    const ShareMap* mine[2] = {&m_statistics, &m_orders};
    const ShareMap* theirs[2] = {&fresh.m_statistics, &fresh.m_orders};
    for (int i = 0; i < 2; ++i) {
        // With equal sizes, finding each fresh key in the kept map below also proves that the kept
        // map has no extra keys.
        if (mine[i]->size() != theirs[i]->size())
            return std::string("bigger-side margins: ") + std::to_string(mine[i]->size()) + " " + names[i] +
                   " shares, the map holds " + std::to_string(theirs[i]->size());
        for (const auto& entry : *theirs[i]) {
            ShareMap::const_iterator it = mine[i]->find(entry.first);
            const Share& f = entry.second;
            if (it == mine[i]->end() || !sameShare(f.market, f.product, f.instrument, f.side, f.amount,
                                                   it->second.market, it->second.product, it->second.instrument,
                                                   it->second.side, it->second.amount))
                return std::string("bigger-side margins: the share of ") + names[i] + " " + entry.first + " is stale";
        }
    }
    if (m_leftOut != fresh.m_leftOut) return "bigger-side margins: the left-out instruments are stale";
    for (const auto& entry : fresh.m_products) {
        std::map<ProductKey, Sides>::const_iterator it = m_products.find(entry.first);
        for (int side : {LONG_SIDE, SHORT_SIDE}) {
            const double want = entry.second.sum[side].value();
            const double have = it == m_products.end() ? 0.0 : it->second.sum[side].value();
            // NaN is unequal to itself, so two NaN sums need their own test to count as agreeing.
            if (!(want == have || (std::isnan(want) && std::isnan(have))))
                return "bigger-side margins: the sum of " + entry.first.first + " " + entry.first.second + " is " +
                       std::to_string(have) + ", afresh " + std::to_string(want);
        }
    }
    return std::string();
}

}  // namespace zavodurez
