#pragma once
// SubAccount: an account carved out of a real (parent) account, kept in a store of its own.
// It never holds its parent: operations that need it take the parent's store as an argument.
// The class has no lock of its own; updateConfig, setLoginStatus, save and load hold the
// own store's CAccountData::Lock (recursive) for their whole run, and take a record's
// IData::Lock only inside it (store first, then record).
//
// Persisted in "ZwTradeData": the main document under getTag(), the "details" lists, the
// finance snapshots; in "ZwLoanRepurchaseImpawnData": the reverse-repo deals of the day.
#include <stdint.h>

#include <list>
#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "recstore/records/CFtConfigAccount.h"

namespace zavodurez {

class CAccountData;
class CAccountInfo;
class CDealDetail;
class COrderDetail;
class COrderInfo;
class CPositionDetail;
class CInstrumentFee;
class CExchangeStatus;

class DEALCORE_EXPORT SubAccount {
public:
    SubAccount(boost::shared_ptr<CAccountData> data, const CFtConfigAccount& config);
    SubAccount(const SubAccount& other) = default;
    SubAccount& operator=(const SubAccount& other) = default;
    virtual ~SubAccount();
    // The account key of the own store's account info; also the main document's key.
    virtual std::string getTag();
    // A super account (empty secondary id) stands for the real account and is never saved.
    virtual bool needSave();

    boost::shared_ptr<CAccountInfo> getAccountInfo();
    boost::shared_ptr<CAccountData> getData() { return m_data; }

    void updateConfig(const CFtConfigAccount& config);
    CFtConfigAccount getConfig() const;
    bool isEnable() const { return m_config.m_bEnable; }
    void changeEnable(bool enable) { m_config.m_bEnable = enable; }
    void setLoginStatus(int loginStatus, const std::string& text, boost::shared_ptr<CAccountInfo> account);
    void remove();

    void setTradeDateList(std::map<std::string, std::list<int64_t> > dates) { m_tradeDateList = dates; }
    void setIsPassSub(bool pass) { m_bIsPassSub = pass; }
    bool isPassSub() const { return m_bIsPassSub; }
    void setSubStockSH(std::map<std::string, std::string> prefixes) { m_subStock[0] = prefixes; }
    std::string getSubStockSH(std::string code);
    static void updateSubPosition(boost::shared_ptr<CPositionDetail>& position, double a, double b, int n);

    // A fee record becomes the sub-account's own (a copy with its identity and the custom fee
    // rules of the parent, then its own); an exchange state is stored as given.
    void onAccountInstrument(boost::shared_ptr<CInstrumentFee> fee);
    void onExchangeStatus(boost::shared_ptr<CExchangeStatus> status);
    // Rebuilds the own store from the parent's: the orders that the given order information
    // of this sub-account names (a super account takes all), their deals, each new deal of the
    // trade date applied once; rolls the day over when the parent's trade date is later; then
    // starts the own store and saves. Takes the parent's store lock, then the own one.
    void calcAccount(boost::shared_ptr<CAccountData> parent, const std::list<boost::shared_ptr<COrderInfo> >& orders,
                     const std::map<std::string, double>& lastSettlements);
    // Record handlers; `save` saves the sub-account once the record is applied. Each stamps
    // the record with the own account (the record itself changes: hand in a copy of another
    // store's record). Without a calculator a step logs an error and is skipped.
    bool onOrder(IDataPtr record, bool save);
    // The calculator's answer for a deal seen the first time this trading day; 0 for one seen
    // before or dated before the own store's trade date (filed again, not applied), and for
    // anything that is no deal.
    int onDeal(IDataPtr record, bool save);
    void onCompact(IDataPtr record, bool save);
    bool onOrderError(IDataPtr record);
    int onCancelError(IDataPtr record);
    void reomveDeals(const std::string& orderSysId);
    void removeOrder(const std::string& orderSysId);
    void removeData(IDataPtr record);
    boost::shared_ptr<COrderDetail> getOrderById(const std::string& orderId);
    void getDeals(const std::string& orderSysId, const std::string& exchangeId,
                  std::vector<boost::shared_ptr<CDealDetail> >& out);
    // Rolls the own store over to `date` (a super account has no day change of its own).
    void onDateChange(std::string date);
    // New-issue allotments of the parent shared by the sub-orders; the listing day's code move.
    // The caller holds both stores' locks.
    void checkSubAccountPos(std::map<std::string, IDataPtr>& positions, boost::shared_ptr<CAccountData> parent);

    void save();
    void load();
    void saveDetails();
    // One snapshot of the funds figures, only inside the account type's trading windows.
    void saveAccountFinance();

    const std::map<std::string, boost::shared_ptr<CDealDetail> >& deals() const { return m_deals; }
    const std::map<std::string, std::map<std::string, int32_t> >& subOrderNums() const { return m_subOrderNums; }
    const std::map<std::string, int64_t>& subOrderTimes() const { return m_subOrderTimes; }
    const std::map<std::string, std::string>& subStockSZ() const { return m_subStock[1]; }

protected:
    static std::string getStatus(bool enabled, const std::string& current);
    void fillPositionTag();
    void loadRepurchaseDeal();
    void saveRepurchaseDeal(boost::shared_ptr<CDealDetail> deal);
    void loadRepurchasePos();
    void loadSubOrders(boost::shared_ptr<CAccountData> parent);

private:
    // The calculation from the parent (calcAccount), step by step.
    struct CalcRun;
    void takeParentFees(CAccountData& parent, const CalcRun& run);
    void followParentDay(const boost::shared_ptr<CAccountData>& parent,
                         const std::map<std::string, IDataPtr>& parentCalcInfo, CalcRun& run);
    void takeExchangeStates(CAccountData& parent);
    void takeOrderInfos(const std::list<boost::shared_ptr<COrderInfo> >& orderInfos, CalcRun& run);
    void takeOrders(const std::map<std::string, IDataPtr>& parentOrders, CalcRun& run);
    void takeDeals(const std::map<std::string, IDataPtr>& parentDeals, CalcRun& run);
    bool settleSuperAccount(CAccountData& parent, const std::map<std::string, IDataPtr>& parentPositions,
                            const CalcRun& run);
    void rollOwnPositions(const CalcRun& run);
    void settleWithDetail(const CalcRun& run);
    void settleNewAccount(const CalcRun& run);

    // exchange____code -> the position of one side.
    typedef std::map<std::string, boost::shared_ptr<CPositionDetail> > PositionGroup;
    void settleExercise();
    void autoHedge4StockOption();
    void autoHedge4StockOption(PositionGroup& longs, PositionGroup& shorts);
    void getPositionByAutoHedge(boost::shared_ptr<CPositionDetail>& result, boost::shared_ptr<CPositionDetail>& longPos,
                                boost::shared_ptr<CPositionDetail>& shortPos);

    boost::shared_ptr<CAccountData> m_data;
    // Deals already taken over, by deal key.
    std::map<std::string, boost::shared_ptr<CDealDetail> > m_deals;
    CFtConfigAccount m_config;
    // market____code -> account key -> sub-order count; the parent's key holds the total.
    std::map<std::string, std::map<std::string, int32_t> > m_subOrderNums;
    // market____code -> midnight (ms) of the day of the instrument's last sub-order.
    std::map<std::string, int64_t> m_subOrderTimes;
    // [0] Shanghai: code prefix -> prefix; [1] Shenzhen: code -> code.
    std::map<std::string, std::string> m_subStock[2];
    // market -> trade dates, newest first.
    std::map<std::string, std::list<int64_t> > m_tradeDateList;
    bool m_bIsPassSub = false;
    // Bytes of the last main document: the next one is built in a buffer of that size, not
    // grown to it (the document changes little from save to save).
    int m_lastSaveBytes = 0;
};

typedef boost::shared_ptr<SubAccount> SubAccountPtr;

}  // namespace zavodurez
