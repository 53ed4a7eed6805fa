// The account's calculated holdings against the positions the broker reports: same volume per
// code, direction and hedge flag, or a logged difference. Reads the store only.
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <boost/pointer_cast.hpp>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/calculator/positions/PositionRules.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/store/RecordFigures.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/PositionStatics.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

// Platforms on which a given code narrows the own holdings too.
const int PLATFORM_CHECKS_ONE_CODE_1 = 20001;
const int PLATFORM_CHECKS_ONE_CODE_2 = 21001;
// The broker's statistics give long and short as '2' and '3'; holdings as '0' and '1'.
const int QUERIED_DIRECTION_OFFSET = 2;

// The order of the fields is also the sort order on which the merge of the two sides relies.
typedef std::tuple<std::string, int, int> CheckKey;  // code, direction, hedge flag
// The same key with a borrowed code, so asking for a sum builds no string first; the code it
// points to must live through the call.
typedef std::tuple<std::string_view, int, int> CheckView;
typedef std::pair<int, int> Volumes;  // today, yesterday
typedef positions::KeyedSums<CheckKey, CheckView, Volumes> CheckSums;
typedef CheckSums::Entry CheckEntry;

void addVolume(Volumes& v, bool today, int volume) { (today ? v.first : v.second) += volume; }

int totalOf(const Volumes& v) { return v.first + v.second; }

}  // namespace

// Sums both sides by key, sorts them and walks the two lists side by side. A missing account
// answers false; otherwise the walk goes on after a difference, so one call logs them all.
bool PositionCalculator::checkParentAccount(AccountPtr account, const std::vector<IDataPtr>& queried,
                                            const std::string& code) {
    if (!account) return false;
    bool result = true;
    CAccountData::Lock lock(account);
    const CAccountInfoPtr info = account->getAccountInfo();
    // Without account info the name in the log stays empty and the platform is 0, which also keeps
    // the own side from being narrowed.
    const std::string display = info ? accountDisplayID(info) : std::string();
    const int platform = info ? info->m_nPlatformId : 0;
    const bool narrowsOwn = !code.empty() && (platform == PLATFORM_CHECKS_ONE_CODE_1 ||
                                              platform == PLATFORM_CHECKS_ONE_CODE_2);

    // The own holdings are read from their figures: a few contiguous bytes each.
    CheckSums ownSums;
    account->instruments().forEachHoldingFigures(
        [&](const CAccountData::InstrumentKey& instrument, const std::vector<HoldingFigures>& figures) {
            // Only the code of the instrument key is used from here on. Holdings of one code under
            // two markets therefore fall into one sum, as they do on the broker's side.
            if (narrowsOwn && instrument.second != code) return;
            for (const HoldingFigures& f : figures)
                addVolume(ownSums.of(CheckView(instrument.second, f.m_nDirection, f.m_nHedgeFlag)), f.m_bIsToday,
                          f.m_nVolume);
        });

    CheckSums brokerSums;
    for (std::size_t i = 0; i < queried.size(); ++i) {
        // The bound keeps the look-ahead inside the list; the last records are simply read without
        // it.
        if (i + positions::PREFETCH_AHEAD < queried.size())
            positions::prefetchRecord<CPositionDetail>(queried[i + positions::PREFETCH_AHEAD].get());
        const IDataPtr& record = queried[i];
        if (!record) continue;
        if (record->getBaseId() == CPositionDetail::TYPE_ID) {
            if (const CPositionDetail* h = dynamic_cast<const CPositionDetail*>(record.get()))
                addVolume(brokerSums.of(CheckView(h->m_strInstrumentID, h->m_nDirection, h->m_nHedgeFlag)),
                          h->m_bIsToday, h->m_nVolume);
        } else if (record->getBaseId() == PositionStatics::TYPE_ID) {
            const PositionStatics* s = dynamic_cast<const PositionStatics*>(record.get());
            // Statistics of plain codes are passed over, so that they do not add to the queried
            // holdings of the same code. Only combination codes are taken from this record type.
            if (!s || !isSpreadInstrumentCode(s->m_strInstrumentID)) continue;
            // Brings the broker's direction to that of the holdings: '2' less 2 is '0' and '3'
            // less 2 is '1'.
            Volumes& v = brokerSums.of(CheckView(s->m_strInstrumentID, s->m_nDirection - QUERIED_DIRECTION_OFFSET,
                                                 s->m_nHedgeFlag));
            if (s->m_nYdPosition > 0) v.second += s->m_nYdPosition;
            // Both parts go into the yesterday volume, so combination codes carry no today figure.
            // A position of 5 with 2 from yesterday gives 2 + 3 = 5; with 5 from yesterday and a
            // position of 3, the rest is negative and the sum stays 5.
            const int rest = saturateToInt32(s->m_dPosition - s->m_nYdPosition, 0);
            if (rest > 0) v.second += rest;
        }
    }

    // A key only one side has fails wherever it is met, so the outcome does not hang on key
    // order; except the broker's combination codes, which own holdings never carry (they hold
    // the legs): those are logged only.
    const auto ownOnly = [&](const CheckEntry& e) {
        // When a code is given, keys found only on the own side are passed over without a log
        // line, since the own sums may still cover every code. A total of 0 counts as not held.
        if (!code.empty() || totalOf(e.value) <= 0) return;
        result = false;
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR,
                  "account position check with queried error %s, %s, direction(%d), hedge(%d), zw volume(%d)",
                  display.c_str(), std::get<0>(e.key).c_str(), std::get<1>(e.key), std::get<2>(e.key),
                  totalOf(e.value));
    };
    const auto brokerOnly = [&](const CheckEntry& e) {
        // An entry the broker reports with no volume is no difference. Unlike the own side, a
        // given code does not silence this one.
        if (totalOf(e.value) <= 0) return;
        if (!isSpreadInstrumentCode(std::get<0>(e.key))) result = false;
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR,
                  "account position check with queried error %s, %s, direction(%d), hedge(%d), compare volume(%d)",
                  display.c_str(), std::get<0>(e.key).c_str(), std::get<1>(e.key), std::get<2>(e.key),
                  totalOf(e.value));
    };

    // The walk below needs both lists in ascending key order. They hold pointers into the sums, so
    // the sums must stay alive and unchanged until it ends.
    const std::vector<const CheckEntry*> own = ownSums.sorted();
    const std::vector<const CheckEntry*> broker = brokerSums.sorted();
    std::vector<const CheckEntry*>::const_iterator a = own.begin(), b = broker.begin();
    // With own codes A and B against the broker's B and C, A goes to ownOnly, B is compared and C
    // is left for the loop after this one.
    while (a != own.end() && b != broker.end()) {
        const CheckKey& ownKey = (*a)->key;
        const CheckKey& brokerKey = (*b)->key;
        if (ownKey < brokerKey) {
            ownOnly(**a++);
            continue;
        }
        if (brokerKey < ownKey) {
            brokerOnly(**b++);
            continue;
        }
        const Volumes& o = (*a)->value;
        const Volumes& q = (*b)->value;
        // Only the totals decide the result. Own volumes (3, 2) against (3, 3) fail with 5 to 6,
        // while (3, 2) against (0, 5) agree on 5 and just log the different split between the
        // days.
        if (totalOf(o) != totalOf(q)) {
            result = false;
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR,
                      "account position check with queried error %s, %s, direction(%d), hedge(%d), zw volume(%d, %d), "
                      "compare volume(%d, %d)",
                      display.c_str(), std::get<0>(ownKey).c_str(), std::get<1>(ownKey), std::get<2>(ownKey), o.first,
                      o.second, q.first, q.second);
        } else if (o.first != q.first) {
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR,
                      "account position check with queried today and pre is not equal %s, %s, direction(%d), "
                      "hedge(%d), zw volume(%d, %d), compare volume(%d, %d)",
                      display.c_str(), std::get<0>(ownKey).c_str(), std::get<1>(ownKey), std::get<2>(ownKey), o.first,
                      o.second, q.first, q.second);
        }
        ++a;
        ++b;
    }
    // At most one list has entries left here, and none of them has a counterpart on the other
    // side.
    for (; a != own.end(); ++a) ownOnly(**a);
    for (; b != broker.end(); ++b) brokerOnly(**b);
    return result;
}

}  // namespace zavodurez
