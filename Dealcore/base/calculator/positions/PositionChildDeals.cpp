// A child's positions set from its parent: today's futures moves hand the child copies of the
// parent's deals that no child holds yet; overnight and stock-kind moves, and what free deals
// cannot cover, move holdings directly. Locks: the parent for the whole call, then each child.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/pointer_cast.hpp>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/calculator/positions/PositionRules.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/subaccount/SubAccount.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CDealDetail.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

// The parent's deals in key order with what no child holds of them yet; fully handed-out ones
// are marked gone.
struct FreeDeal {
    PositionCalculator::DealPtr deal;
    int remaining;
    bool gone;
};
typedef std::vector<FreeDeal> FreeDeals;

// A deal's key without its account: a child's deal names the parent's deal of the same fields.
// Looked up by the fields themselves, so that no key text is built per deal.
struct DealIdentity {
    const CDealDetail* d;
    bool operator==(const DealIdentity& o) const {
        return d->m_nDirection == o.d->m_nDirection && d->m_strTradeID == o.d->m_strTradeID &&
               d->m_strOrderSysID == o.d->m_strOrderSysID && d->m_strTradeSubID == o.d->m_strTradeSubID &&
               d->m_strInstrumentID == o.d->m_strInstrumentID && d->m_strExchangeID == o.d->m_strExchangeID;
    }
};
struct DealIdentityHash {
    std::size_t operator()(const DealIdentity& k) const {
        const std::hash<std::string> text;
        std::size_t h = text(k.d->m_strTradeID);
        for (const std::string* part : {&k.d->m_strOrderSysID, &k.d->m_strInstrumentID, &k.d->m_strExchangeID,
                                        &k.d->m_strTradeSubID})
            h = h * 1000003u ^ text(*part);
        return h * 1000003u ^ static_cast<std::size_t>(k.d->m_nDirection);
    }
};

bool ofAccount(const CDealDetail& d, const CAccountInfoPtr& account, const std::string& accountKey) {
    return d.m_accountInfo == account || (d.m_accountInfo && d.m_accountInfo->getKey() == accountKey);
}

// Instruments (market, code) of the items that may be settled by deals.
typedef std::vector<std::pair<std::string, std::string> > Instruments;

// The deals of the instruments in a store, in key order within each instrument: only a deal of
// an item's instrument can be handed over for it, so the rest of the store is not read.
std::vector<IDataPtr> instrumentDeals(CAccountData& store, const Instruments& instruments) {
    std::vector<IDataPtr> out, found;
    for (const auto& instrument : instruments) {
        found.clear();
        store.instruments().deals(instrument.first, instrument.second, found);
        for (const IDataPtr& record : found) {
            const CDealDetail* d = dynamic_cast<const CDealDetail*>(record.get());
            if (d && d->m_strExchangeID == instrument.first && d->m_strInstrumentID == instrument.second)
                out.push_back(record);
        }
    }
    return out;
}

FreeDeals freeDealsOf(const PositionCalculator::AccountPtr& parent,
                      const std::vector<PositionCalculator::AccountPtr>& children, const Instruments& instruments) {
    FreeDeals free;
    const CAccountInfoPtr parentInfo = parent->getAccountInfo();
    const std::string parentKey = parentInfo ? parentInfo->getKey() : std::string();
    const std::vector<IDataPtr> deals = instrumentDeals(*parent, instruments);
    std::unordered_map<DealIdentity, std::size_t, DealIdentityHash> byIdentity;
    free.reserve(deals.size());
    byIdentity.reserve(deals.size());
    for (std::size_t i = 0; i < deals.size(); ++i) {
        if (i + positions::PREFETCH_AHEAD < deals.size())
            positions::prefetchRecord<CDealDetail>(deals[i + positions::PREFETCH_AHEAD].get());
        PositionCalculator::DealPtr d = boost::dynamic_pointer_cast<CDealDetail>(deals[i]);
        if (!d) continue;
        // A deal filed under another account's key is no child deal's parent deal.
        if (ofAccount(*d, parentInfo, parentKey)) byIdentity.emplace(DealIdentity{d.get()}, free.size());
        free.push_back(FreeDeal{d, d->m_nVolume, false});
    }
    for (const PositionCalculator::AccountPtr& child : children) {
        if (!child) continue;
        CAccountData::Lock lock(child);
        positions::forEachRecord<CDealDetail>(instrumentDeals(*child, instruments), [&](const CDealDetail& d) {
            const auto it = byIdentity.find(DealIdentity{&d});
            if (it == byIdentity.end()) return;
            FreeDeal& f = free[it->second];
            if (f.gone) return;
            f.remaining -= d.m_nVolume;
            f.gone = f.remaining == 0;
        });
    }
    return free;
}

bool qualifies(const CDealDetail& d, int remaining, const PositionAdjustItem& item, int volume) {
    if (remaining <= 0 || item.m_eSideFlag != SIDE_LONG) return false;
    if (d.m_strExchangeID != item.m_strExchangeID || d.m_strInstrumentID != item.m_strInstrumentID ||
        d.m_nDirection != item.m_nDirection || d.m_nHedgeFlag != item.m_nHedgeFlag)
        return false;
    return volume >= 0 ? d.m_nOffsetFlag == OFFSET_OPEN
                       : (d.m_nOffsetFlag == OFFSET_CLOSE_TODAY || d.m_nOffsetFlag == OFFSET_CLOSE);
}

// The instruments of the items a deal can settle: today's, of a long side, with volume.
Instruments dealInstruments(const std::vector<PositionAdjustItem>& items) {
    Instruments out;
    for (const PositionAdjustItem& item : items) {
        if (!item.m_bIsToday || item.m_nVolume == 0 || item.m_eSideFlag != SIDE_LONG) continue;
        const std::pair<std::string, std::string> instrument(item.m_strExchangeID, item.m_strInstrumentID);
        if (std::find(out.begin(), out.end(), instrument) == out.end()) out.push_back(instrument);
    }
    return out;
}

}  // namespace

bool PositionCalculator::adjustPositionOfChildByParent(AccountPtr parent, const std::vector<AccountPtr>& children,
                                                       boost::shared_ptr<SubAccount> subAccount,
                                                       const std::vector<PositionAdjustItem>& items) {
    const AccountPtr child = subAccount ? subAccount->getData() : AccountPtr();
    if (!parent || !child) return false;
    CAccountData::Lock lock(parent);
    if (!isCanAdjustPosition(parent, children, child, items)) return false;
    const CAccountInfoPtr parentInfo = parent->getAccountInfo();
    const std::string parentKey = parentInfo ? parentInfo->getKey() : std::string();
    const int parentType = brokerTypeOf(parentInfo);
    const CAccountInfoPtr subInfo = subAccount->getAccountInfo();

    bool result = true;
    std::vector<PositionAdjustItem> direct;
    // Worked out at the first item that can be settled by deals.
    FreeDeals free;
    bool freeKnown = false;

    for (const PositionAdjustItem& item : items) {
        if (positions::isStockKindBroker(parentType) || !item.m_bIsToday) {
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "证券和信用隔夜仓调整, 不调整成交, accountKey: %s",
                      parentKey.c_str());
            result = false;
            direct.push_back(item);
            continue;
        }
        if (!freeKnown) {
            // Only a futures parent hands deals over.
            if (parentType == BROKER_TYPE_FUTURE) free = freeDealsOf(parent, children, dealInstruments(items));
            freeKnown = true;
        }
        int v = item.m_nVolume;
        // Nothing to hand over: settled as it stands.
        bool settled = v == 0;
        for (std::size_t at = 0; !settled && at < free.size(); ++at) {
            if (at + positions::PREFETCH_AHEAD < free.size())
                positions::prefetchRecord<CDealDetail>(free[at + positions::PREFETCH_AHEAD].deal.get());
            FreeDeal* it = &free[at];
            if (it->gone) continue;
            const DealPtr& d = it->deal;
            int& remaining = it->remaining;
            if (!qualifies(*d, remaining, item, v)) continue;
            DealPtr c = boost::dynamic_pointer_cast<CDealDetail>(d->copy());
            if (!c || d->m_nVolume <= 0) continue;
            c->m_accountInfo = subInfo;
            // The sub-account applies a deal once: a second share of one it took would only
            // file its record again with the new volume. What is left moves directly.
            if (subAccount->deals().count(c->getKey())) continue;
            const int want = v >= 0 ? v : -v;
            positions::takeShareOfDeal(*c, *d, remaining >= want ? want : remaining);
            const int got = subAccount->onDeal(c, true);
            // What this child took is no longer free for the next item.
            if (got > 0) remaining -= got;
            if (v >= 0) {
                v -= got;
                settled = v <= 0;
            } else if (got >= -v) {
                settled = true;
            } else {
                v += got;
            }
        }
        if (!settled) {
            result = false;
            PositionAdjustItem rest = item;
            rest.m_nVolume = v;
            direct.push_back(rest);
        }
    }
    if (!result) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "直接调整仓位, accountKey: %s", parentKey.c_str());
        result = adjustPosition(parent, child, direct);
        subAccount->save();
    }
    for (const PositionAdjustItem& item : items)
        updatePositionStatics(child, item.m_strExchangeID, item.m_strInstrumentID, true);
    return result;
}

}  // namespace zavodurez
