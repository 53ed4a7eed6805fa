// SubAccount: the sub-accounts' shares of the parent's new-issue allotments.
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/subaccount/SubAccount.h"
#include "Dealcore/base/plugin/TypedStock.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CPositionDetail.h"
#include "toolbox/StringUtil.h"

namespace zavodurez {

namespace {

// Index of the allotment day and of the day the share follows the parent, in the market's
// trade dates (newest first).
const int ALLOTMENT_DAY = 1;
const int RESHARE_DAY = 3;
const char LISTING_DAY_MARK = 'N';

// Returns 0 for the newest date and -1 when t is not listed. The match is exact, so t has to be in
// the same unit and at the same time of day as the list entries; -1 equals neither of the two day
// constants, so nothing happens then.
int indexOf(const std::list<int64_t>& dates, int64_t t) {
    int i = 0;
    for (int64_t d : dates) {
        if (d == t) return i;
        ++i;
    }
    return -1;
}

// Scans by market and code, because the map key of a share need not be the one its own fields
// would give. An empty market or code matches nothing, which the listing step uses for markets
// without a mapping.
template <class Live>
boost::shared_ptr<CPositionDetail> firstOwn(Live& own, const std::string& market, const std::string& code) {
    for (auto& entry : own) {
        boost::shared_ptr<CPositionDetail> p = boost::dynamic_pointer_cast<CPositionDetail>(entry.second);
        if (p && !p->m_strExchangeID.empty() && !p->m_strInstrumentID.empty() && p->m_strExchangeID == market &&
            p->m_strInstrumentID == code)
            return p;
    }
    return boost::shared_ptr<CPositionDetail>();
}

}  // namespace

// Walks the parent's positions and does two separate jobs: it creates or adjusts this account's
// share of a new issue, and it turns a share into an ordinary holding once the instrument is
// listed. The order counts and times come from loadSubOrders(), which has to run first; without
// them no share is made.
void SubAccount::checkSubAccountPos(std::map<std::string, IDataPtr>& parentPositions,
                                    boost::shared_ptr<CAccountData> parent) {
    if (!m_data || !parent) return;
    // Both stores are read and changed without locking here, so the caller must hold both locks
    // for the whole call.
    parent->assertHeld();
    m_data->assertHeld();
    const CAccountInfoPtr parentInfo = parent->getAccountInfo();
    const CAccountInfoPtr ownInfo = getAccountInfo();
    if (!parentInfo || !ownInfo) return;
    const std::string parentKey = parentInfo->getKey();
    const std::string ownKey = ownInfo->getKey();
    // A live view of the store's own map: inserts and erases below take effect in the store
    // directly, with no further store call.
    CAccountData::LiveRecords own = m_data->getMapDataRef(CPositionDetail::STORE_ID);
    for (auto& entry : parentPositions) {
        boost::shared_ptr<CPositionDetail> position = boost::dynamic_pointer_cast<CPositionDetail>(entry.second);
        if (!position) continue;
        const std::string market = position->m_strExchangeID;
        const std::string code = position->m_strInstrumentID;
        const bool sh = isShMarket(market);
        const bool sz = isSzMarket(market);
        const bool newIssue = (sz && m_subStock[1].count(code)) ||
                              (sh && isTypedStock(CATEGORY_NEW_SHARE_SUBSCRIPTION, market, code, ""));
        if (newIssue) {
            // The order time is looked up under the subscription code, which for Shanghai is
            // mapped from the position's code. The counts further down use the position's own
            // code.
            const std::string subCode = sh ? getSubStockSH(code) : code;
            std::map<std::string, int64_t>::const_iterator time = m_subOrderTimes.find(market + KEY_SPLITTER + subCode);
            if (time == m_subOrderTimes.end()) continue;
            std::map<std::string, std::list<int64_t> >::const_iterator dates = m_tradeDateList.find(market);
            const int i = dates == m_tradeDateList.end() ? -1 : indexOf(dates->second, time->second);
            std::map<std::string, std::map<std::string, int32_t> >::const_iterator counts =
                m_subOrderNums.find(market + KEY_SPLITTER + code);
            // Only an account without this instrument gets a share, so repeating the check on the
            // same day does not create a second one.
            if (i == ALLOTMENT_DAY && !firstOwn(own, market, code) && counts != m_subOrderNums.end()) {
                std::map<std::string, int32_t>::const_iterator mine = counts->second.find(ownKey);
                std::map<std::string, int32_t>::const_iterator total = counts->second.find(parentKey);
                // Both counts must be positive: an account that ordered nothing gets no position,
                // and a zero total gives no ratio to share by.
                if (mine != counts->second.end() && total != counts->second.end() && mine->second > 0 &&
                    total->second > PRICE_TOLERANCE) {
                    // Works on a copy, so that scaling the share leaves the parent's position as
                    // it is.
                    boost::shared_ptr<CPositionDetail> share =
                        boost::dynamic_pointer_cast<CPositionDetail>(position->copy());
                    updateSubPosition(share, mine->second, total->second, position->m_nVolume);
                    own->insert(std::make_pair(entry.first, share));
                }
            } else if (i == RESHARE_DAY && counts != m_subOrderNums.end()) {
                // On this day an existing share is worked out again from the parent's present
                // volume. An account missing from the counts is passed as 0, while a missing total
                // leaves the share unchanged.
                boost::shared_ptr<CPositionDetail> mine = firstOwn(own, market, code);
                if (mine) {
                    const std::string mineKey = mine->m_accountInfo ? mine->m_accountInfo->getKey() : std::string();
                    std::map<std::string, int32_t>::const_iterator a = counts->second.find(mineKey);
                    std::map<std::string, int32_t>::const_iterator b = counts->second.find(parentKey);
                    const double ownCount = a == counts->second.end() ? 0.0 : a->second;
                    const double total = b == counts->second.end() ? 0.0 : b->second;
                    if (total > PRICE_TOLERANCE) updateSubPosition(mine, ownCount, total, position->m_nVolume);
                }
            }
        }
        // Tested for every parent position that gets this far, new issue or not, since by listing
        // day the position may carry its trading code.
        if (!position->m_strInstrumentName.empty() && position->m_strInstrumentName[0] == LISTING_DAY_MARK) {
            const std::string subCode = sh ? getSubStockSH(code) : (sz ? code : std::string());
            boost::shared_ptr<CPositionDetail> mine = firstOwn(own, market, subCode);
            if (mine) {
                // The code is part of the key: the position is filed again under its new key.
                for (CAccountData::RecordMap::iterator it = own.begin(); it != own.end(); ++it)
                    if (it->second == mine) {
                        // The entry is found by pointer, as a share is first filed under the
                        // parent's map key. Erasing invalidates the iterator, so the loop must end
                        // at once; mine still keeps the record alive.
                        own.erase(it);
                        break;
                    }
                mine->m_strInstrumentID = code;
                // The whole holding becomes sellable: a volume of 1000 ends with 0 frozen, 1000
                // usable and 1000 counted as yesterday's.
                mine->m_nFrozenVolume = 0;
                mine->m_nCanUseVolume = mine->m_nVolume;
                mine->m_nYesterdayVolume = mine->m_nVolume;
                own->insert(std::make_pair(mine->getKey(), mine));
            }
        }
    }
}

}  // namespace zavodurez
