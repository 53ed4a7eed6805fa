#pragma once
// Log texts of instrument details. Static members only; no state, no lock, any thread.
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class CInstrumentDetail;

class DEALCORE_EXPORT CInstrumentDetailHelper {
public:
    // "[ ExchangeID=..., ... ]" of the instrument's reference data; "[]" for none.
    static std::string getLogString(const boost::shared_ptr<CInstrumentDetail>& instrument);
};

}  // namespace zavodurez
