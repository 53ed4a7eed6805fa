#pragma once
// Broker text codes of stock orders (Shanghai, Shenzhen, NEEQ, Stock Connect): pure
// mappings between the broker interface's short texts and the order enumerations. Static
// members only; no state, any thread.
#include <string>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "recstore/RecordEnums.h"

namespace zavodurez {

class CAccountInfo;

class DEALCORE_EXPORT CStkDataHelper {
public:
    // The broker's exchange-type character: '1' SH, 'D' SH B shares, '2' SZ, 'H' SZ B
    // shares, '9' NEEQ, '0' for anything else.
    static int getExchangeTypeByMarketAndCode(const std::string& market, const std::string& code);
    // Buy/sell code of an offset: '1' "2", 'B' "C", 'Q' "R", anything else "1".
    static std::string getEntrustBS(EOffset_Flag_Type offset);
    // One-character price-type code of the broker; "0" for a type it does not know.
    static std::string getEntrustProp(EBrokerPriceType priceType);
    // The shareholder account of the market ("SH", "SZ", "NEEQ", "HGT"); "" otherwise or for
    // an empty account.
    static std::string getSecuAccount(const boost::shared_ptr<CAccountInfo>& account, const std::string& market);
};

}  // namespace zavodurez
