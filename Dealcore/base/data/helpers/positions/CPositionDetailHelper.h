#pragma once
// Helpers of position entries (type 545): keep an entry's derived amounts right when its
// quote, its own fields or (stock) its volume change; price its margin, opening commission
// and exchange margin; find the other leg of a combination entry; split an entry; log texts.
// Static members only; no state and no lock of their own: callers hold the store's
// CAccountData::Lock while they pass its entries (store look-ups lock recursively).
#include <map>
#include <string>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class CPositionDetail;
class CPriceData;
class CInstrumentFee;
class CCalcInfo;
class CAccountData;

class DEALCORE_EXPORT CPositionDetailHelper {
public:
    // One line of the entry; "" for no entry or an entry without an account.
    static std::string getLogString(const boost::shared_ptr<CPositionDetail>& position);
    // Short texts of the entries in key order, separated by one blank; unset entries are
    // skipped. Futures entries show direction and hedge flag, others the usable volume.
    static std::string getLogString(const std::map<std::string, boost::shared_ptr<CPositionDetail>>& positions);

    // Revalues the entry at the quote; a futures entry ignores a quote of another trading day.
    // Missing fee record, instrument, quote or account: nothing changes.
    static void refreshByPrice(CPositionDetail& position, const boost::shared_ptr<CPriceData>& price,
                               const boost::shared_ptr<CInstrumentFee>& fee, const boost::shared_ptr<CCalcInfo>& calcInfo);
    // refreshBase, then refreshByPrice.
    static void refresh(CPositionDetail& position, const boost::shared_ptr<CPriceData>& price,
                        const boost::shared_ptr<CInstrumentFee>& fee, const boost::shared_ptr<CCalcInfo>& calcInfo);
    // Close profit and (futures) open and position cost, then refreshDynamic.
    static void refreshBase(CPositionDetail& position, const boost::shared_ptr<CInstrumentFee>& fee,
                            const boost::shared_ptr<CCalcInfo>& calcInfo);
    // Value, profits, margin and profit rate at the entry's valuation price.
    static void refreshDynamic(CPositionDetail& position, const boost::shared_ptr<CInstrumentFee>& fee,
                               const boost::shared_ptr<CCalcInfo>& calcInfo);
    // Stock and credit entries only: volume, average cost and value after a volume change.
    static void refreshByVolChange(CPositionDetail& position, int volumeChange, bool available);
    // Futures: the last price; others the settlement price, or the last price when unset or zero.
    static double getSettlementPrice(const CPositionDetail& position);
    static bool calcMargin(const CPositionDetail& position, double& margin, const boost::shared_ptr<CInstrumentFee>& fee,
                           const boost::shared_ptr<CCalcInfo>& calcInfo);
    // Opening commission of a today's entry; true without a change for older entries.
    static bool calcCommission(const CPositionDetail& position, double& commission,
                               const boost::shared_ptr<CInstrumentFee>& fee);
    static bool calcExchMargin(const CPositionDetail& position, double& margin,
                               const boost::shared_ptr<CInstrumentFee>& fee);
    // Stock Connect entries: the selling rate of the account's first exchange-rate record.
    static void getPositionRate(CPositionDetail& position);
    static void getPositionRate(const boost::shared_ptr<CPositionDetail>& position);
    static std::string getCombinePositionKey(const CPositionDetail& position);
    // The entry of the other leg of a combination entry (trade type '4'), or empty.
    static boost::shared_ptr<CPositionDetail> getCombineRefPosition(const CPositionDetail& position,
                                                                    const boost::shared_ptr<CAccountData>& accountData);
    // Keeps `volume` in the entry (changed in place, not stored) and stores the rest as a new
    // entry under the next free trade id; empty when volume is not below the entry's volume.
    static boost::shared_ptr<CPositionDetail> splitPosition(const boost::shared_ptr<CAccountData>& accountData,
                                                            const boost::shared_ptr<CPositionDetail>& position,
                                                            int volume);
};

}  // namespace zavodurez
