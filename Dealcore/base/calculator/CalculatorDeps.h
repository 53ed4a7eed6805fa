#pragma once
// The calculator's calls into the record helpers and configuration that other units provide,
// gathered in one place.
#include <string>

#include <boost/shared_ptr.hpp>

namespace zavodurez {

class CAccountData;
class CAccountDetail;
class CInstrumentFee;
class CStkCompacts;

namespace calc {

// A futures account's frozen margin, current margin, frozen commission and declaration fee
// from all its orders and positions, in place; `loss` gets the (non-positive) losses of the
// positions.
void futuresFundsFigures(const boost::shared_ptr<CAccountData>& account, CAccountDetail& detail, double& loss);
// Declaration fee configured for a futures product; 0.0 when none.
double subscriptionFee(const std::string& product);
// The platform counts reverse-repurchase deals into its debt.
bool needCalcDebt(int platformId);
bool isEtf(const std::string& market, const std::string& code);
bool isListedFund(const std::string& market, const std::string& code);
bool isHgt(const std::string& market);
bool isKnownSecurityKind(const std::string& market, const std::string& code);
// Side flag of a stock-option order.
int sideFlag(int brokerType, int direction, int coveredFlag, int offsetFlag);
// Commission per stock-option contract.
double optionUnitFee(const boost::shared_ptr<CInstrumentFee>& fee);
bool isPledgeRepurchase(const std::string& market, const std::string& code, int platformId);
// The market's standard-bond code of pledged repurchase, or "".
std::string pledgeBondCode(const std::string& market, int platformId);
// The security behind a pledge code, or "".
std::string codeBehindPledge(const std::string& market, const std::string& pledgeCode,
                             const boost::shared_ptr<CAccountData>& account);
void compactBail(const boost::shared_ptr<CAccountData>& account, const boost::shared_ptr<CStkCompacts>& compact);

}  // namespace calc
}  // namespace zavodurez
