#pragma once
// Fee and margin helpers of exchange-traded stock options: commission per contract, contract
// unit and the margin of short positions. Static members only; no state, any thread.
#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "recstore/RecordEnums.h"

namespace zavodurez {

class CInstrumentFee;

class DEALCORE_EXPORT StockOptionFeeDataHelper {
public:
    // Commission per contract of the option rate record: the ETF rate when the underlying is
    // an ETF, the stock rate otherwise; 0.0 without a fee record or option rate record.
    static double getUnitFee(const boost::shared_ptr<CInstrumentFee>& fee);
    // getUnitFee times the volume.
    static void calcCommission(double& commission, const boost::shared_ptr<CInstrumentFee>& fee, int volume);
    // The instrument's volume multiple (logged); 1000 without a fee record or instrument.
    static int getContractUnit(const boost::shared_ptr<CInstrumentFee>& fee);
    // Margin of `volume` contracts on the short side ('1'): the margin per contract with its
    // fraction cut off, times the volume, times one plus the markup; without a fee record
    // (or its instrument) 1000 per contract and a markup of 0.2. 0.0 for any other side.
    // The markup is the option rate record's, else the fee record's option margin ratio.
    static void calcMargin(double& margin, const boost::shared_ptr<CInstrumentFee>& fee, ESideFlag side, int volume);
    static double calcMargin(ESideFlag side, int marginPerContract, int volume, const double& markup);
};

}  // namespace zavodurez
