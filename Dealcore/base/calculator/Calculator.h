#pragma once
// Calculator: the account calculator installed with Dealcore::setCalculator. Keeps no account
// data: every operation works on the store it is given, under that store's lock, on the
// caller's thread. Copies share the engines.
//
// Funds are not computed yet: calcAccountDetail republishes the store's account detail as it
// stands (a new one carrying the account info when there is none), one 543 update per call.
// updatePrice revalues the quoted instruments' position entries, then recomputes the detail;
// rebuilding the position statistics and revaluing credit contracts at the quotes is left to
// the position and credit engines, which have no such operation yet.
#include <stdint.h>

#include <map>
#include <string>
#include <utility>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class CAccountData;
class CPriceData;
class CompactsCalculator;
class PositionCalculator;

class DEALCORE_EXPORT Calculator {
public:
    typedef boost::shared_ptr<CAccountData> AccountPtr;
    typedef std::map<std::pair<std::string, std::string>, boost::shared_ptr<CPriceData> > PriceMap;

    // Orderable volume without a figure.
    static constexpr int64_t NO_VOLUME = 9223372036854775807LL;

    Calculator();
    // The operations are virtual so that tests can install a double that records the store's calls.
    virtual ~Calculator() = default;

    boost::shared_ptr<PositionCalculator> getPositionCalculator() const { return m_positionCalculator; }

    // Recomputes the store's account detail (type 543 under the account key) and stores it
    // through updateData; a null store does nothing.
    virtual void calcAccountDetail(AccountPtr account);
    virtual void updatePositionStatics(AccountPtr account, std::string market, std::string code, bool apply);
    // Revalue the store at one quote / at a batch of quotes, then recompute its account
    // detail; nothing for a null store or one not initialised.
    virtual void updatePrice(AccountPtr account, boost::shared_ptr<CPriceData> price);
    virtual void updatePrice(AccountPtr account, const PriceMap& prices);

    // NO_VOLUME when there is no figure. Compound futures operations are sums of elementary ones.
    virtual int64_t getCanOrderVolume(AccountPtr account, std::string market, std::string code, int operation,
                                      int hedgeFlag, double price);
    virtual int64_t getCanOrderVolume_new3Board(AccountPtr account, std::string market, std::string code,
                                                int operation, int hedgeFlag, double price);
    // One elementary operation, bounded by the limit; out: its direction and offset flag.
    virtual int64_t getOpVolume(AccountPtr account, std::string market, std::string code, int operation, int hedgeFlag,
                                int& direction, int& offsetFlag, double price, int64_t volumeLimit, bool furtherLimits);
    // Close-today, close-yesterday and open parts of one operation's volume.
    virtual std::map<int, int64_t> splitOrderVolume(AccountPtr account, std::string market, std::string code,
                                                    int operation, int hedgeFlag, double price, int64_t volume);
    // '1' for '0', '0' for '1', -1 otherwise.
    static int oppositeDirection(int direction);

private:
    boost::shared_ptr<PositionCalculator> m_positionCalculator;
    boost::shared_ptr<CompactsCalculator> m_compactsCalculator;
};

typedef boost::shared_ptr<Calculator> CalculatorPtr;

}  // namespace zavodurez
