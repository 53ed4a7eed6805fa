#pragma once
// Helpers of the account funds record: the exchange rate of a Stock Connect account, a
// diagnostic log of jumps in the available funds, and the record's log text. Static members
// only; no state, any thread. The rate look-up reads the data centre and the account's store
// through their own locks.
#include <string>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "recstore/RecordEnums.h"

namespace zavodurez {

class CAccountInfo;
class CAccountDetail;

class DEALCORE_EXPORT CAccountDetailHelper {
public:
    // The first exchange-rate record of a Stock Connect account's store: the buying rate for
    // an opening offset, else the selling rate, each raised by its float ratio when asked.
    // 0.0 and an error line for any other account or when the store or the rate is missing.
    // The account must not be null.
    static double getAccountRate(const boost::shared_ptr<CAccountInfo>& account, EOffset_Flag_Type offset,
                                 bool withFloat);
    // Logs both records when the available funds changed by half or more, or became set or
    // unset. Nothing for a null record.
    static void testLogAccountDetail(const std::string& tag, const boost::shared_ptr<CAccountDetail>& oldDetail,
                                     const boost::shared_ptr<CAccountDetail>& newDetail);
    // One line of the account and its balances; "" for no record or no account.
    static std::string getLogString(const boost::shared_ptr<CAccountDetail>& detail);
};

}  // namespace zavodurez
