#pragma once
// AccountDataInitializer: loads the first records of one account, one record type at a time in
// the order of the account's broker type, through a query operation of its owner; collects the
// answers by type id and buffers the records pushed meanwhile, and hands both to one completion
// callback. A busy answer (BUSY_ERROR) is asked again after a delay, a bounded number of times.
//
// Threads: none of its own. Answers run on the thread the query operation calls back on, pushes
// on any thread; delayed retries on the RPC engine's dispatcher strand. m_mutex guards the push
// buffer, m_issueMutex the hand-over of the next query; neither is held while the owner's
// functions run, so a query that answers at once (on the caller's thread) is served by a loop,
// not by recursion. Must be owned by a shared pointer: pending queries and retries hold one.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "recstore/IData.h"
#include "toolbox/Bson.h"
#include "toolbox/YVError.h"

namespace zavodurez {

class CAccountInfo;

class DEALCORE_EXPORT AccountDataInitializer : public boost::enable_shared_from_this<AccountDataInitializer> {
public:
    typedef std::vector<IDataPtr> RecordList;
    typedef std::map<int, RecordList> AnswerMap;
    typedef std::map<int, std::map<std::string, IDataPtr> > PushMap;
    typedef boost::function<void(const utils::YVError&, const RecordList&, bson::BSONObj)> QueryCallback;
    typedef boost::function<void(int, QueryCallback)> QueryFunc;
    typedef boost::function<void(const utils::YVError&, const AnswerMap&, const PushMap&)> InitCallback;

    // The gateway is busy: ask again.
    static constexpr int BUSY_ERROR = 200003;
    // An answer after destroy().
    static constexpr int NOT_INITIALIZING_ERROR = 300000;
    static const char* const NOT_INITIALIZING_TEXT;
    static constexpr int DEFAULT_MAX_RETRIES = 10;
    static constexpr int DEFAULT_RETRY_DELAY_MS = 500;

    AccountDataInitializer(boost::shared_ptr<CAccountInfo> account, const QueryFunc& queryFunc,
                           const InitCallback& initCallback);
    ~AccountDataInitializer();

    // The types asked for an account of this broker type, in order.
    static const std::vector<int>& typeList(int brokerType);

    // Busy answers are asked again up to maxRetries times per type, each after delayMs (0 or
    // less: at once); past that the completion callback gets the busy error. Call before init.
    void setRetryPolicy(int maxRetries, int delayMs);

    // Starts (or, after a failed type, resumes) the load; nothing without a query operation or
    // once every type has been answered.
    void init();
    // Later answers end in NOT_INITIALIZING_ERROR; later pushes are ignored.
    void destroy();
    // While loading, keeps the record (not null) by base type id and key, the latest winning.
    void onUpdateAccountData(IDataPtr data);
    void onUpdateAccountDatas(const std::vector<IDataPtr>& datas);

protected:
    void onQueryData(const utils::YVError& error, const RecordList& datas, const bson::BSONObj& info);
    void onAccountInited();

private:
    // Asks for the type at m_nIndex now, or lets the running loop do it.
    void requestQuery();
    void scheduleRetry();
    void onRetryDue();
    void finish(const utils::YVError& error, bool empty);
    QueryCallback boundCallback();

    std::mutex m_mutex;
    boost::shared_ptr<CAccountInfo> m_account;
    QueryFunc m_queryFunc;
    InitCallback m_initCallback;
    AnswerMap m_datas;
    PushMap m_updateDatas;
    int m_nIndex;
    std::atomic<bool> m_bInitializing;

    int m_nMaxRetries;
    int m_nRetryDelayMs;
    int m_nRetries;  // busy answers of the current type
    std::mutex m_issueMutex;
    bool m_bIssuing;    // a thread is in the query loop
    bool m_bWantQuery;  // the loop owes one more query
};

typedef boost::shared_ptr<AccountDataInitializer> AccountDataInitializerPtr;

}  // namespace zavodurez
