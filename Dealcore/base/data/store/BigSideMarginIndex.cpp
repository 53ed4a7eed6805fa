#include "Dealcore/base/data/store/BigSideMarginIndex.h"

#include <cstring>

#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionStatics.h"

namespace zavodurez {

namespace {

const BigSideMarginIndex::RecordMap* mapOf(const BigSideMarginIndex::TypeRecordMap& records, int typeId) {
    BigSideMarginIndex::TypeRecordMap::const_iterator it = records.find(typeId);
    return it == records.end() ? nullptr : &it->second;
}

size_t sizeOf(const BigSideMarginIndex::TypeRecordMap& records, int typeId) {
    const BigSideMarginIndex::RecordMap* map = mapOf(records, typeId);
    return map ? map->size() : 0;
}

}  // namespace

BigSideMarginIndex::Share BigSideMarginIndex::shareOf(int typeId, const IDataPtr& record) {
    Share share;
    int direction = 0;
    if (typeId == CPositionStatics::TYPE_ID) {
        const CPositionStatics* s = dynamic_cast<const CPositionStatics*>(record.get());
        if (!s || !isBigSideMarginExchange(s->m_strExchangeID)) return share;
        share.market = s->m_strExchangeID;
        share.product = s->m_strProductID;
        share.instrument = s->m_strInstrumentID;
        share.amount = s->m_dUsedMargin;
        direction = s->m_nDirection;
    } else {
        const COrderDetail* o = dynamic_cast<const COrderDetail*>(record.get());
        if (!o || !isBigSideMarginExchange(o->m_strExchangeID)) return share;
        share.market = o->m_strExchangeID;
        share.product = o->m_strProductId;
        share.instrument = o->m_strInstrumentID;
        share.amount = o->m_dFrozenMargin;
        direction = o->m_nDirection;
    }
    if (direction == ENTRUST_BUY) share.side = LONG_SIDE;
    if (direction == ENTRUST_SELL) share.side = SHORT_SIDE;
    return share.side == NO_SIDE ? Share() : share;
}

BigSideMarginIndex::ShareMap* BigSideMarginIndex::sharesOf(int typeId) {
    if (typeId == CPositionStatics::TYPE_ID) return &m_statistics;
    if (typeId == COrderDetail::TYPE_ID) return &m_orders;
    return nullptr;
}

void BigSideMarginIndex::noteStored(int typeId, const std::string& key, const IDataPtr& record) {
    if (typeId == CInstrumentFee::TYPE_ID) m_leftOutRead = false;
    if (m_built && sharesOf(typeId)) note(typeId, key, record);
}

void BigSideMarginIndex::noteRemoved(int typeId, const std::string& key) {
    if (typeId == CInstrumentFee::TYPE_ID) m_leftOutRead = false;
    ShareMap* shares = sharesOf(typeId);
    if (!m_built || !shares) return;
    ShareMap::iterator it = shares->find(key);
    if (it == shares->end()) return;
    detach(*shares, key, it->second);
    shares->erase(it);
}

void BigSideMarginIndex::noteQuoted(const TypeRecordMap& records, const std::string& market,
                                    const std::string& code) {
    if (!m_built || !isBigSideMarginExchange(market)) return;
    std::map<std::string, KeySets>::const_iterator keys = m_keysOfInstrument.find(code);
    if (keys == m_keysOfInstrument.end()) return;
    const RecordMap* statistics = mapOf(records, CPositionStatics::TYPE_ID);
    const std::set<std::string> quoted = keys->second.first;  // restating may change the set
    for (const std::string& key : quoted) {
        ShareMap::const_iterator share = m_statistics.find(key);
        if (share == m_statistics.end() || share->second.market != market) continue;
        RecordMap::const_iterator it = statistics ? statistics->find(key) : RecordMap::const_iterator();
        if (!statistics || it == statistics->end()) {
            m_built = false;  // erased behind the store's back: read everything again
            return;
        }
        restate(m_statistics, key, shareOf(CPositionStatics::TYPE_ID, it->second));
    }
}

void BigSideMarginIndex::reset() {
    m_built = false;
    m_leftOutRead = false;
    m_statistics.clear();
    m_orders.clear();
    m_products.clear();
    m_keysOfInstrument.clear();
    m_leftOut.clear();
    m_feeCount = 0;
}

void BigSideMarginIndex::note(int typeId, const std::string& key, const IDataPtr& record) {
    restate(*sharesOf(typeId), key, shareOf(typeId, record));
}

void BigSideMarginIndex::restate(ShareMap& shares, const std::string& key, const Share& now) {
    ShareMap::iterator it = shares.find(key);
    if (it == shares.end()) it = shares.insert(std::make_pair(key, Share())).first;
    Share& was = it->second;
    if (was.side == now.side && was.instrument == now.instrument && was.product == now.product &&
        was.market == now.market) {
        // Same place: only the amount may have moved. Compared by bits, so that a NaN counts out.
        if (was.side == NO_SIDE || std::memcmp(&was.amount, &now.amount, sizeof(double)) == 0) return;
        count(was, false);
        was.amount = now.amount;
        count(was, true);
        return;
    }
    detach(shares, key, was);
    was = now;
    attach(shares, key, was);
}

std::set<std::string>& BigSideMarginIndex::keySet(KeySets& sets, const ShareMap& shares) {
    return &shares == &m_statistics ? sets.first : sets.second;
}

void BigSideMarginIndex::attach(const ShareMap& shares, const std::string& key, const Share& share) {
    if (share.side == NO_SIDE) return;
    keySet(m_keysOfInstrument[share.instrument], shares).insert(key);
    count(share, true);
}

void BigSideMarginIndex::detach(const ShareMap& shares, const std::string& key, const Share& share) {
    if (share.side == NO_SIDE) return;
    std::map<std::string, KeySets>::iterator sets = m_keysOfInstrument.find(share.instrument);
    if (sets != m_keysOfInstrument.end()) {
        keySet(sets->second, shares).erase(key);
        if (sets->second.first.empty() && sets->second.second.empty()) m_keysOfInstrument.erase(sets);
    }
    count(share, false);
}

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

void BigSideMarginIndex::countInstrument(const std::string& code, bool in) {
    std::map<std::string, KeySets>::const_iterator keys = m_keysOfInstrument.find(code);
    if (keys == m_keysOfInstrument.end()) return;
    for (const std::string& key : keys->second.first) count(m_statistics[key], in);
    for (const std::string& key : keys->second.second) count(m_orders[key], in);
}

void BigSideMarginIndex::rebuild(const TypeRecordMap& records) {
    reset();
    readLeftOut(records);
    m_built = true;
    for (int typeId : {CPositionStatics::TYPE_ID, COrderDetail::TYPE_ID})
        if (const RecordMap* map = mapOf(records, typeId))
            for (const auto& entry : *map) note(typeId, entry.first, entry.second);
}

void BigSideMarginIndex::readLeftOut(const TypeRecordMap& records) {
    std::set<std::string> leftOut;
    const RecordMap* fees = mapOf(records, CInstrumentFee::TYPE_ID);
    if (fees)
        for (const auto& entry : *fees) {
            const CInstrumentFee* fee = dynamic_cast<const CInstrumentFee*>(entry.second.get());
            if (fee && fee->m_instrumentDetail && fee->m_instrumentDetail->m_eBigSideMargin == BIG_SIDE_MARGIN_EXCLUDED)
                leftOut.insert(fee->m_instrumentDetail->m_strInstrumentID);
        }
    m_feeCount = fees ? fees->size() : 0;
    m_leftOutRead = true;
    // Codes newly left out are taken out while still counted in; codes back in are added once
    // they no longer count as left out.
    for (const std::string& code : leftOut)
        if (!m_leftOut.count(code)) countInstrument(code, false);
    std::set<std::string> back;
    for (const std::string& code : m_leftOut)
        if (!leftOut.count(code)) back.insert(code);
    m_leftOut.swap(leftOut);
    for (const std::string& code : back) countInstrument(code, true);
}

void BigSideMarginIndex::sums(const TypeRecordMap& records, const std::string& market, const std::string& product,
                              double& longSum, double& shortSum) {
    if (!m_built || sizeOf(records, CPositionStatics::TYPE_ID) != m_statistics.size() ||
        sizeOf(records, COrderDetail::TYPE_ID) != m_orders.size())
        rebuild(records);
    else if (!m_leftOutRead || sizeOf(records, CInstrumentFee::TYPE_ID) != m_feeCount)
        readLeftOut(records);
    longSum = shortSum = 0.0;
    std::map<ProductKey, Sides>::const_iterator it = m_products.find(ProductKey(market, product));
    if (it == m_products.end()) return;
    longSum = it->second.sum[LONG_SIDE].value();
    shortSum = it->second.sum[SHORT_SIDE].value();
}

}  // namespace zavodurez
