#pragma once
// Helpers of an instrument's fee record for one account: its key, the margin-rate detail of
// a hedge flag, margins, commissions and the frozen amount of an order. Static members only;
// no state, no lock: callers reading records of a store hold its lock.
#include <string>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"

namespace zavodurez {

class CAccountData;
class CAccountInfo;
class CInstrumentFee;
class CMarginRateDetail;

class DEALCORE_EXPORT CInstrumentFeeHelper {
public:
    // The key of a fee record: instrumentFeeKey (rules/ZwAccountHelper.h).
    // The rate detail of hedge flag '1', '2' or '3'; empty for any other flag or no fee.
    static boost::shared_ptr<CMarginRateDetail> getMarginRate(const boost::shared_ptr<CInstrumentFee>& fee,
                                                              int hedge);
    // Margin of `volume` contracts at `price` by the long (direction '0') or short rates.
    // False, out untouched, without a rate detail or with an unset rate. The fee record must
    // hold its instrument and account.
    static bool calcMargin(const boost::shared_ptr<CInstrumentFee>& fee, int direction, int hedge, double price,
                           int volume, double& out);
    // Margin at the exchange's own long or short ratio. False, out untouched, when unset.
    static bool calcExchMargin(const boost::shared_ptr<CInstrumentFee>& fee, int direction, int hedge, double price,
                               int volume, double& out);
    // Commission by the open, close-today or close rates of the offset, rounded half up to
    // the cent. False, out untouched, without rates, for an unset rate or an unknown offset.
    static bool calcCommission(const boost::shared_ptr<CInstrumentFee>& fee, int direction, int offset, int hedge,
                               double price, int volume, double& out);
    // As above with the store's fee record; a combination code ("&") is priced leg by leg at
    // each leg's upper limit, the second leg in the opposite direction, and `price` is not
    // used. The combination writes the sum of the legs that succeeded; false when either
    // failed, and false without writing when a leg's fee record is missing.
    static bool calcCommission(const boost::shared_ptr<CAccountData>& accountData, const std::string& market,
                               const std::string& code, int direction, int offset, int hedge, double price,
                               int volume, double& out);
    // The hedge flag's long or short rate, unset values included; false without a detail.
    static bool getMarginRateByMoney(const boost::shared_ptr<CInstrumentFee>& fee, int direction, int hedge,
                                     double& out);
    static bool getMarginRateByVolume(const boost::shared_ptr<CInstrumentFee>& fee, int direction, int hedge,
                                      double& out);
    // Margin plus commission; out always receives the sum of what succeeded.
    static bool calcFrozen(const boost::shared_ptr<CInstrumentFee>& fee, int direction, int offset, int hedge,
                           double price, int volume, double& out);
    // Frozen amount of a combination order: the larger leg margin plus both legs'
    // commissions at their last settlement prices; out always receives what succeeded.
    static bool calcFrozen(const std::string& market, const std::string& code1, const std::string& code2,
                           const boost::shared_ptr<CAccountData>& accountData, int direction, int offset, int hedge,
                           int volume, double& out);
};

}  // namespace zavodurez
