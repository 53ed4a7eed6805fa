#pragma once
// Order-parameter helpers: log texts of parameters; filling a CCodeOrderParam from an order
// setting or from one side of a futures hedge parameter; expected position changes of
// parameters and orders, keyed by instrument (zwStockKey). Static members only; no state, no
// lock of their own (the gateway and data-centre look-ups lock as their owners do).
#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class CCodeOrderParam;
class CAccountInfo;
class COrderSetting;
class CFutureHedgeParam;
class CPositionDelta;
class COrderInfo;
class CPriceData;

// '1' (sell) for the selling operations, '0' (buy) for every other value, out of range too.
DEALCORE_EXPORT int getDirectionByOperation(int operation);

class DEALCORE_EXPORT COrderParamHelper {
public:
    // "( m_account = ..., m_stock = ..., ... )" of one order parameter.
    static std::string getLogString(const CCodeOrderParam& param);
    // "[ p1, p2 ]" of up to ten parameters, "[ larger than 10 ... ]" beyond; unset entries of
    // the pointer form are left out.
    static std::string getLogString(const std::vector<CCodeOrderParam>& params);
    static std::string getLogString(const std::vector<boost::shared_ptr<CCodeOrderParam>>& params);

    typedef std::map<std::string, boost::shared_ptr<CPositionDelta> > DeltaMap;

    // Base price, band, offset, per-order volume and validity from the setting and the
    // quote (without a quote: base price 0 and no tick rounding). Fields the setting does not
    // govern keep their values.
    static void opSettingToParam(const COrderSetting& setting, CCodeOrderParam& param, int operation, int volume,
                                 const boost::shared_ptr<CPriceData>& quote);
    // Account, instrument, operation, price type and volume of one side (first: true for the
    // first side). An unknown instrument is logged and leaves the instrument fields alone.
    static void ftHedgeParamToFakeParam(const CFutureHedgeParam& hedgeParam, CCodeOrderParam& param, bool first);
    // Stores a new delta under zwStockKey(market, code), replacing an earlier one.
    static void addDeltaToMap(DeltaMap& deltas, const boost::shared_ptr<CAccountInfo>& account,
                              const std::string& market, const std::string& code, const std::string& name,
                              const std::string& product, int hedgeFlag, int volume, double price, int operation);
    // The undealt volume split into its operations; the map keeps one delta per instrument,
    // that of the highest operation number.
    static void paramToPositionDelta(const CCodeOrderParam& param, DeltaMap& deltas);
    static void orderToPositionDelta(const boost::shared_ptr<COrderInfo>& order, DeltaMap& deltas);
};

}  // namespace zavodurez
