/*
 * Gives the calculator fixed neutral answers to its helper calls: false to the yes-or-no
 * questions, 0.0 for fees and an empty string for codes. futuresFundsFigures sets the loss to 0.0
 * and leaves the account detail as it was. compactBail alone does work, by handing the account and
 * contract to calcCompactBail. Nothing here keeps state, so the order of calls does not matter.
 */
#include "Dealcore/base/calculator/CalculatorDeps.h"

#include "Dealcore/base/data/CStkCompactsHelper.h"

// Stand-ins until the helpers land: neutral answers, no figures.
namespace zavodurez {
namespace calc {

void futuresFundsFigures(const boost::shared_ptr<CAccountData>&, CAccountDetail&, double& loss) { loss = 0.0; }
double subscriptionFee(const std::string&) { return 0.0; }
bool needCalcDebt(int) { return false; }
bool isEtf(const std::string&, const std::string&) { return false; }
bool isListedFund(const std::string&, const std::string&) { return false; }
bool isHgt(const std::string& market) { return false; }
bool isKnownSecurityKind(const std::string&, const std::string&) { return false; }
// The character '0', which as an int is 48 and not the number 0.
int sideFlag(int, int, int, int) { return '0'; }
double optionUnitFee(const boost::shared_ptr<CInstrumentFee>&) { return 0.0; }
bool isPledgeRepurchase(const std::string&, const std::string&, int) { return false; }
std::string pledgeBondCode(const std::string&, int) { return std::string(); }
std::string codeBehindPledge(const std::string&, const std::string&, const boost::shared_ptr<CAccountData>&) {
    return std::string();
}
void compactBail(const boost::shared_ptr<CAccountData>& account, const boost::shared_ptr<CStkCompacts>& compact) {
    calcCompactBail(account, compact);
}

}  // namespace calc
}  // namespace zavodurez
