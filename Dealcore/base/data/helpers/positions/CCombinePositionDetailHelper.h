#pragma once
// Combined-position helpers: the two legs of a futures combination (type 602) share one
// combination trade id; margin is charged on the leg whose full margin is larger (leg 1 on
// equal margins). Recomputes a leg's margin, finds the other leg, moves the margin between
// legs and splits a combined position. Static members only, no state. Only getRefPosition
// takes the store's lock; every other member relies on the caller holding CAccountData::Lock.
#include <string>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class CAccountData;
class CCombinePositionDetail;
class CInstrumentFee;

class DEALCORE_EXPORT CCombinePositionDetailHelper {
public:
    // m_dMargin from the leg's own price, volume, multiple and rates.
    static void refresh(CCombinePositionDetail& leg);
    // The stored other leg of the combination, or empty.
    static boost::shared_ptr<CCombinePositionDetail> getRefPosition(const boost::shared_ptr<CCombinePositionDetail>& leg,
                                                                    const boost::shared_ptr<CAccountData>& accountData);
    // Moves the margin to the leg with the larger full margin (b on equal margins); a leg
    // already in the right state is left alone. The flags are only ever set to true.
    static void tryRefreshMargin(const boost::shared_ptr<CCombinePositionDetail>& a,
                                 const boost::shared_ptr<CCombinePositionDetail>& b,
                                 const boost::shared_ptr<CAccountData>& accountData, bool& aChanged, bool& bChanged);
    // carry true with a fee record: the leg's margins, rates and multiple from the fee; carry
    // false: all of them 0. carry true without a fee record changes nothing.
    static void setMarginRef(const boost::shared_ptr<CCombinePositionDetail>& leg,
                             const boost::shared_ptr<CInstrumentFee>& fee, bool carry);
    // tryRefreshMargin with leg 0 as a and leg 1 as b; changed legs are stored again.
    static void refreshMargin(const boost::shared_ptr<CAccountData>& accountData,
                              const boost::shared_ptr<CCombinePositionDetail>& leg,
                              const boost::shared_ptr<CCombinePositionDetail>& other);
    // 1 when the first "&" comes before the first occurrence of the leg code, else 0.
    static int getLegId(const std::string& combinationCode, const std::string& legCode);
    static int getRefLegId(int legId) { return legId == 0 ? 1 : 0; }
    // Key of the position entry (type 545) this leg covers.
    static std::string genPositionKey(const boost::shared_ptr<CCombinePositionDetail>& leg);
    // Keeps `volume` in the leg (the caller stores it) and stores the rest under the next free
    // combination trade id; the leg's position entry is split to match.
    static void split(const boost::shared_ptr<CCombinePositionDetail>& leg,
                      const boost::shared_ptr<CAccountData>& accountData, int volume);
};

}  // namespace zavodurez
