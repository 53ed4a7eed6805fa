#pragma once
// Broker text codes of stock orders (Shanghai, Shenzhen, NEEQ, Stock Connect): pure
// mappings between the broker interface's short texts and the order enumerations, the keys
// and operation names of broker records, and which of two order answers is newer. Where a
// text is examined only its first character counts. Static members only; no state, any thread.
#include <string>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "recstore/RecordEnums.h"

namespace zavodurez {

class CAccountInfo;
class StockQueryOrderResp;
class HGTQueryOrderResp;

class DEALCORE_EXPORT CStkDataHelper {
public:
    // Names of the NEEQ price types 'v' to 'z'; "" for any other.
    static std::string getBrokerPriceTypeName(EBrokerPriceType priceType);
    // Chinese operation name of an offset under an entrust type; "" where none applies.
    static std::string getExOptName(EOffset_Flag_Type offset, EEntrustTypes entrustType,
                                    const boost::shared_ptr<CAccountInfo>& account);
    // The broker's exchange-type character: '1' SH, 'D' SH B shares, '2' SZ, 'H' SZ B
    // shares, '9' NEEQ, '0' for anything else.
    static int getExchangeTypeByMarketAndCode(const std::string& market, const std::string& code);
    // "SH", "SZ", "NEEQ", "HGT" of an exchange type; "" for any other.
    static std::string getMarketByExchangeType(const std::string& exchangeType);
    // Market of the exchange type, "_" and the code.
    static std::string getStkKey(const std::string& exchangeType, const std::string& code);
    // Buy/sell code of an offset: '1' "2", 'B' "C", 'Q' "R", anything else "1".
    static std::string getEntrustBS(EOffset_Flag_Type offset);
    // "1" open, "2" close, any other text -1 (whole texts compared).
    static EOffset_Flag_Type getOptByEntrustBS(const std::string& entrustBS, const std::string& unused);
    // The price type of a broker entrust property; not every result maps back (see getEntrustProp).
    static EBrokerPriceType getPriceTypeByEntrustProp(const std::string& entrustProp);
    // One-character price-type code of the broker; "0" for a type it does not know.
    static std::string getEntrustProp(EBrokerPriceType priceType);
    // Whether answer `a` describes a later state of the order than `b`.
    static bool isNewer(const boost::shared_ptr<StockQueryOrderResp>& a, const boost::shared_ptr<StockQueryOrderResp>& b);
    static bool isNewer(const boost::shared_ptr<HGTQueryOrderResp>& a, const boost::shared_ptr<HGTQueryOrderResp>& b);
    // The shareholder account of the market ("SH", "SZ", "NEEQ", "HGT"); "" otherwise or for
    // an empty account.
    static std::string getSecuAccount(const boost::shared_ptr<CAccountInfo>& account, const std::string& market);
    // Always a buy: a stock order's side is carried by its offset flag.
    static EEntrustBS getZwDirectionByEntrustBS(const std::string& unused);
    // "1" '0', "2" '1', "R" 'Q', "C" 'B', anything else '0'.
    static EOffset_Flag_Type getZwOffsetFlagByEntrustBS(const std::string& entrustBS);
    // The first character itself; '0' for an empty text.
    static EEntrustTypes getZwEntrustTypeByEntrustType(const std::string& entrustType);
};

}  // namespace zavodurez
