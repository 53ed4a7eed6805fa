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
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class CAccountData;
class CCoveredStockPosition;
class CPriceData;
class CStkSubjects;
class CompactsCalculator;
class PositionCalculator;

class DEALCORE_EXPORT Calculator {
public:
    typedef boost::shared_ptr<CAccountData> AccountPtr;
    typedef std::map<std::pair<std::string, std::string>, boost::shared_ptr<CPriceData> > PriceMap;

    // Orderable volume without a figure.
    static constexpr int64_t NO_VOLUME = 9223372036854775807LL;

    Calculator();

    boost::shared_ptr<PositionCalculator> getPositionCalculator() const { return m_positionCalculator; }

    // Recomputes the store's account detail (type 543 under the account key) and stores it
    // through updateData; a null store does nothing.
    void calcAccountDetail(AccountPtr account);
    void updatePositionStatics(AccountPtr account, std::string market, std::string code, bool apply);
    // Revalue the store at one quote / at a batch of quotes, then recompute its account
    // detail; nothing for a null store or one not initialised.
    void updatePrice(AccountPtr account, boost::shared_ptr<CPriceData> price);
    void updatePrice(AccountPtr account, const PriceMap& prices);

    // Volume that working close orders hold against one position (the order update's; the
    // caller holds the store lock). volumes: the position's older and today volume.
    void getFrozen(AccountPtr account, std::string market, std::string code, int direction, int hedgeFlag,
                   int offsetKind, const std::vector<int>& volumes, int* out);

    // ===== Orderable volumes: operation types, capacities, position and close volumes =====
    // Volumes are signed 64-bit, NO_VOLUME when there is no figure. Character values (directions,
    // offset and side flags) travel in ints. The entries that take an account lock say so; the
    // rest run inside their caller's lock.

    // What an order of the operation may be now (locks). Direction and offset flag receive the
    // values the order must carry where the operation fixes them. The volume limit caps the
    // answer; with applyInstrumentLimits the instrument's largest order size caps it too.
    int64_t getOpVolume(AccountPtr account, std::string market, std::string code, int operation, int hedgeFlag,
                        int& direction, int& offsetFlag, double price, int64_t volumeLimit,
                        bool applyInstrumentLimits);
    int64_t getOpVolume_new3Board(AccountPtr account, std::string market, std::string code, int operation,
                                  int hedgeFlag, int& direction, int& offsetFlag, double price, int64_t volumeLimit,
                                  bool applyInstrumentLimits);
    // What a trader may order of the operation, uncapped; composite futures operations add up
    // their legs (locks).
    int64_t getCanOrderVolume(AccountPtr account, std::string market, std::string code, int operation, int hedgeFlag,
                              double price);
    int64_t getCanOrderVolume_new3Board(AccountPtr account, std::string market, std::string code, int operation,
                                        int hedgeFlag, double price);

    // The plain operations a composite futures operation is carried out as, with their volumes;
    // any other operation keeps the whole volume. Legs that get nothing are absent.
    std::map<int, int64_t> splitOrderVolume(AccountPtr account, std::string market, std::string code, int operation,
                                            int hedgeFlag, double price, int64_t volume);
    void splitOrderVolumeImpl(std::map<int, int64_t>& out, AccountPtr account, std::string market, std::string code,
                              const std::vector<int>& legs, int hedgeFlag, double price, int64_t volume);

    static void get6statusDirectionAndOffsetFlag(const int& operation, int& direction, int& offsetFlag);

    // Closable volume of a direction, hedge flag and offset flag; frozen (may be null) receives
    // what pending close orders already hold (locks).
    int64_t getPosition(AccountPtr account, std::string market, std::string code, int direction, int hedgeFlag,
                        int offsetFlag, int* frozen);
    // Every held volume of the instrument; frozen receives the positions' frozen volume (locks).
    int64_t getPositionVolume(AccountPtr account, std::string market, std::string code, int* frozen);
    // '1' for '0', '0' for '1', -1 otherwise.
    static int oppositeDirection(int direction);
    // '1' for 1 and 4, '3' for 2 and 5, -1 otherwise.
    static int get6StatusCloseOffsetTagByOperation(int operation);
    // True for 6, 8, 10 and 12.
    static bool getIsTodayFirstByOperation(int operation);

    // Usable structured-fund volume of the first position of the instrument; frozen receives
    // its frozen structured-fund volume and keeps the caller's value without a position.
    int64_t getStructFundVol(AccountPtr account, std::string market, std::string code, int& frozen);
    int64_t getFundSubscribeVolume(AccountPtr account, std::string market, std::string code, int operation,
                                   int hedgeFlag, int& direction, int& offsetFlag, double price, int64_t volumeLimit,
                                   bool applyInstrumentLimits);
    int64_t getRedemptionVolume(AccountPtr account, std::string market, std::string code, int operation,
                                int hedgeFlag, int& direction, int& offsetFlag, double price, int64_t volumeLimit,
                                bool applyInstrumentLimits);
    int64_t getFundMergeVolume(AccountPtr account, std::string market, std::string code, int operation,
                               int hedgeFlag, int& direction, int& offsetFlag, double price, int64_t volumeLimit,
                               bool applyInstrumentLimits);
    int64_t getFundSplitVolume(AccountPtr account, std::string market, std::string code, int operation,
                               int hedgeFlag, int& direction, int& offsetFlag, double price, int64_t volumeLimit,
                               bool applyInstrumentLimits);

    // The credit subject of (market, code): by key with an account id, else the first subject of
    // the market and code (that scan locks).
    boost::shared_ptr<CStkSubjects> getSubject(AccountPtr account, std::string market, std::string code,
                                               std::string accountId);
    // Whether the subject is open for the credit kind ('6' financing, '7' securities lending).
    bool isSubject(AccountPtr account, std::string market, std::string code, int creditKind);

protected:
    int64_t getSingleOpVolume_by_6_status_close(AccountPtr account, std::string market, std::string code,
                                                int hedgeFlag, int& direction, int& offsetFlag, int64_t volumeLimit);
    int64_t getSingleOpVolume_by_4_status_close(AccountPtr account, std::string market, std::string code,
                                                int hedgeFlag, int& direction, int& offsetFlag, int64_t volumeLimit,
                                                bool todayFirst);
    int64_t getSingleOpVolume_by_2_status(AccountPtr account, std::string market, std::string code, int hedgeFlag,
                                          int& direction, int& offsetFlag, double price, int64_t volumeLimit,
                                          bool todayFirst);
    // Shares (whole trade units) the money buys at the price after fees, between 0 and the cap.
    int64_t canBuy(AccountPtr account, std::string market, std::string code, int64_t cap, double money,
                   double price);
    // Units the money opens; false when one unit cannot be priced or the quotient is negative.
    bool canOpen(AccountPtr account, std::string market, std::string code, int direction, int hedgeFlag,
                 double price, double money, int64_t& volume);

private:
    int64_t getEnalbeVolumeByPosition_StockOption(AccountPtr account, std::string market, std::string code,
                                                  int direction, int hedgeFlag, int offsetFlag, int sideFlag);
    void getEnableVolume4BuyOpen_StockOption(int64_t& volume, double price, AccountPtr account,
                                             const std::string& market, const std::string& code);
    void getEnableVolume4SellOpen_StockOption(int64_t& volume, double price, AccountPtr account,
                                              const std::string& market, const std::string& code);
    void getEnableVolume4CoveredOpen_StockOption(int64_t& volume, double price, AccountPtr account,
                                                 const std::string& market, const std::string& code);
    boost::shared_ptr<CCoveredStockPosition> getCoveredPosition(AccountPtr account, const std::string& market,
                                                                const std::string& code);
    // Branches of getOpVolume with rules of their own; each writes the result variable.
    bool buyVolume(AccountPtr account, const std::string& market, const std::string& code, double price,
                   int64_t volumeLimit, int64_t& result);
    void repurchaseVolume(AccountPtr account, const std::string& market, const std::string& code, int operation,
                          int hedgeFlag, int& direction, int& offsetFlag, int64_t volumeLimit, int64_t& result);
    // ===== end of orderable volumes =====

private:
    boost::shared_ptr<PositionCalculator> m_positionCalculator;
    boost::shared_ptr<CompactsCalculator> m_compactsCalculator;
};

typedef boost::shared_ptr<Calculator> CalculatorPtr;

}  // namespace zavodurez
