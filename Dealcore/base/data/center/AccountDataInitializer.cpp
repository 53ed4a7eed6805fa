/*
 * Runs a chain of record queries for one account, where each good answer triggers the next
 * question. init starts requestQuery, which hands the owner's function a type and a callback;
 * onQueryData files the answer, advances m_nIndex and asks again, or goes through scheduleRetry
 * when the gateway is busy. The chain ends in finish, which passes the collected answers and
 * buffered pushes to the owner. m_nIndex survives a failure, so a later init continues at the type
 * that failed.
 */
#include "Dealcore/base/data/center/AccountDataInitializer.h"

#include <boost/bind/bind.hpp>

#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCalcInfo.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CExchangeRateInfo.h"
#include "recstore/records/CExchangeStatus.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CStkCompacts.h"
#include "recstore/records/CStkSubjects.h"
#include "toolbox/LogCenter.h"
#include "toolbox/StrandTimer.h"
#include "wirelay/RPCEngine.h"

namespace zavodurez {

const char* const AccountDataInitializer::NOT_INITIALIZING_TEXT = "not initilizing";

namespace {

// An error document of an answer: anything beyond an empty BSON object.
const int EMPTY_BSON_SIZE = 5;
// Replaces the code of an error document that itself reads as success.
const int GENERAL_ERROR = -1;

// The position in a list is the load order, since m_nIndex walks it. The three lists agree in
// their first seven types; the credit list adds two at the end and the stock connect list one.
const std::vector<int> s_plainTypes = {CAccountDetail::TYPE_ID, CCalcInfo::TYPE_ID,    CInstrumentFee::TYPE_ID,
                                         COrderDetail::TYPE_ID,   CPositionDetail::TYPE_ID, CDealDetail::TYPE_ID,
                                         CExchangeStatus::TYPE_ID};
const std::vector<int> s_creditTypes = {CAccountDetail::TYPE_ID, CCalcInfo::TYPE_ID,    CInstrumentFee::TYPE_ID,
                                          COrderDetail::TYPE_ID,   CPositionDetail::TYPE_ID, CDealDetail::TYPE_ID,
                                          CExchangeStatus::TYPE_ID, CStkSubjects::TYPE_ID,  CStkCompacts::TYPE_ID};
const std::vector<int> s_stockConnectTypes = {CAccountDetail::TYPE_ID, CCalcInfo::TYPE_ID,    CInstrumentFee::TYPE_ID,
                                                COrderDetail::TYPE_ID,   CPositionDetail::TYPE_ID, CDealDetail::TYPE_ID,
                                                CExchangeStatus::TYPE_ID, CExchangeRateInfo::TYPE_ID};

}  // namespace

AccountDataInitializer::AccountDataInitializer(boost::shared_ptr<CAccountInfo> account, const QueryFunc& queryFunc,
                                               const InitCallback& initCallback)
    : m_account(account),
      m_queryFunc(queryFunc),
      m_initCallback(initCallback),
      m_nIndex(0),
      m_bInitializing(false),
      m_nMaxRetries(DEFAULT_MAX_RETRIES),
      m_nRetryDelayMs(DEFAULT_RETRY_DELAY_MS),
      m_nRetries(0),
      m_bIssuing(false),
      m_bWantQuery(false) {}

AccountDataInitializer::~AccountDataInitializer() {}

// Each step looks the list up again from the account, so the broker type must stay the same during
// a load; otherwise m_nIndex would point into a different list.
const std::vector<int>& AccountDataInitializer::typeList(int brokerType) {
    if (brokerType == BROKER_TYPE_CREDIT) return s_creditTypes;
    if (brokerType == BROKER_TYPE_HGT) return s_stockConnectTypes;
    return s_plainTypes;
}

// A negative count becomes 0, which makes the first busy answer final. The limit counts repeats,
// not queries: with 10, one type is asked at most 11 times in a row.
void AccountDataInitializer::setRetryPolicy(int maxRetries, int delayMs) {
    m_nMaxRetries = maxRetries < 0 ? 0 : maxRetries;
    m_nRetryDelayMs = delayMs;
}

void AccountDataInitializer::init() {
    if (!m_queryFunc) return;
    // One load per loader: past the last type there is nothing left to ask.
    if (m_nIndex >= static_cast<int>(typeList(brokerTypeOf(m_account)).size())) return;
    // Must be set before the query goes out: an answer given inside the call reaches onQueryData
    // at once and would otherwise be turned away as stopped.
    m_bInitializing = true;
    m_nRetries = 0;
    requestQuery();
}

// Only lowers the flag. An outstanding query is not cancelled; its answer, or the waiting retry,
// later finds the flag down and calls the completion callback with the error.
void AccountDataInitializer::destroy() { m_bInitializing = false; }

void AccountDataInitializer::onUpdateAccountData(IDataPtr data) {
    if (!m_bInitializing || !data) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_updateDatas[data->getBaseId()][data->getKey()] = data;
}

void AccountDataInitializer::onUpdateAccountDatas(const std::vector<IDataPtr>& datas) {
    if (!m_bInitializing) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (size_t i = 0; i < datas.size(); ++i)
        if (datas[i]) m_updateDatas[datas[i]->getBaseId()][datas[i]->getKey()] = datas[i];
}

// The bound shared pointer keeps the loader alive until the callback is released, even if the
// owner has let go of it meanwhile.
AccountDataInitializer::QueryCallback AccountDataInitializer::boundCallback() {
    return boost::bind(&AccountDataInitializer::onQueryData, shared_from_this(), boost::placeholders::_1,
                       boost::placeholders::_2, boost::placeholders::_3);
}

// Turns nested requests into a loop. If a query answers inside its own call, onQueryData comes
// back here, finds m_bIssuing set, leaves m_bWantQuery raised and returns; the outer loop then
// asks for the next type. The stack therefore stays flat however many types answer at once.
void AccountDataInitializer::requestQuery() {
    {
        std::lock_guard<std::mutex> lock(m_issueMutex);
        m_bWantQuery = true;
        if (m_bIssuing) return;  // an answer given inside the running query: the loop asks next
        m_bIssuing = true;
    }
    for (;;) {
        {
            // Testing the wish and giving up the loop happen under one lock. A request made before
            // it is seen here, and one made after it finds m_bIssuing down and starts its own
            // loop, so none is lost.
            std::lock_guard<std::mutex> lock(m_issueMutex);
            if (!m_bWantQuery) {
                m_bIssuing = false;
                return;
            }
            // Lowered before the query runs, so that an answer arriving during the call can raise
            // it again.
            m_bWantQuery = false;
        }
        const std::vector<int>& types = typeList(brokerTypeOf(m_account));
        if (m_queryFunc && m_nIndex < static_cast<int>(types.size())) m_queryFunc(types[m_nIndex], boundCallback());
    }
}

void AccountDataInitializer::onQueryData(const utils::YVError& error, const RecordList& datas,
                                         const bson::BSONObj& info) {
    if (!m_bInitializing) {
        finish(utils::YVError(NOT_INITIALIZING_ERROR, NOT_INITIALIZING_TEXT), false);
        return;
    }
    const std::vector<int>& types = typeList(brokerTypeOf(m_account));
    if (m_nIndex >= static_cast<int>(types.size())) return;  // no query outstanding
    const bool infoEmpty = info.objsize() <= EMPTY_BSON_SIZE;
    if (error.errorID() == 0 && infoEmpty) {
        // The index moves on before the next request, because requestQuery reads it to choose the
        // type. The retry count restarts for the new type.
        m_datas[types[m_nIndex]] = datas;
        ++m_nIndex;
        m_nRetries = 0;
        if (m_nIndex >= static_cast<int>(types.size()))
            onAccountInited();
        else
            requestQuery();
        return;
    }
    // A busy error keeps its code even when a document comes with it. In the other cases a
    // non-empty document replaces the error, so an answer with code 0 and a document still counts
    // as failed, and a document that carries the busy code is retried below.
    utils::YVError failure = error;
    if (error.errorID() != BUSY_ERROR && !infoEmpty) {
        failure = utils::YVError();
        failure.bsonValueFromObj(info);
        // The load stops here, so the owner must not read it as a finished one.
        if (failure.isSuccess()) failure = utils::YVError(GENERAL_ERROR, failure.errorMsg());
    }
    if (failure.errorID() == BUSY_ERROR) {
        if (m_nRetries < m_nMaxRetries) {
            ++m_nRetries;
            scheduleRetry();
            return;
        }
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_WARN, "AccountDataInitializer type %d still busy after %d tries",
                  types[m_nIndex], m_nRetries + 1);
    }
    // Passes copies and keeps what was collected, so that a resumed load can still deliver the
    // earlier types.
    finish(failure, false);
}

// With no delay, or when the engine gives no strand, the question is repeated on the current
// thread right away.
void AccountDataInitializer::scheduleRetry() {
    utils::StrandPtr strand;
    if (m_nRetryDelayMs > 0) strand = net::RPCEngine::instance()->getDisPatcherStrand();
    if (!strand) {
        requestQuery();
        return;
    }
    utils::async_wait_milSeconds(strand, m_nRetryDelayMs,
                                 boost::bind(&AccountDataInitializer::onRetryDue, shared_from_this()));
}

void AccountDataInitializer::onRetryDue() {
    // Stopped while waiting: end the load as the answer to a stopped load ends.
    if (!m_bInitializing) {
        finish(utils::YVError(NOT_INITIALIZING_ERROR, NOT_INITIALIZING_TEXT), false);
        return;
    }
    requestQuery();
}

// With empty set, the collected data is moved out and the members are left bare; otherwise the
// owner gets copies. The callback works on locals after the lock is released, so pushes can go on
// during it.
void AccountDataInitializer::finish(const utils::YVError& error, bool empty) {
    PushMap pushes;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (empty)
            pushes.swap(m_updateDatas);
        else
            pushes = m_updateDatas;
    }
    AnswerMap answers;
    if (empty)
        answers.swap(m_datas);
    else
        answers = m_datas;
    if (m_initCallback) m_initCallback(error, answers, pushes);
}

void AccountDataInitializer::onAccountInited() { finish(utils::YVError(), true); }

}  // namespace zavodurez
