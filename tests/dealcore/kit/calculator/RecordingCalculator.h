#pragma once
// A calculator double for the core's tests: it computes nothing and records every call the
// store (or a helper) makes, in order, with the store, the instrument and the records it was
// handed, so a test checks what the core asks of the calculator without depending on what
// the installed calculator answers. Volume questions get the answers a test scripts (by
// default "no figure", and an order's whole volume as its one part). Any thread.
#include <stdint.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CPriceData.h"

namespace zavodurez {
namespace testkit {

struct CalculatorCall {
    enum Kind {
        CALC_ACCOUNT_DETAIL,
        UPDATE_POSITION_STATICS,
        UPDATE_PRICE,   // one quote
        UPDATE_PRICES,  // a batch of quotes
        CAN_ORDER_VOLUME,
        CAN_ORDER_VOLUME_NEEQ,
        OP_VOLUME,
        SPLIT_ORDER_VOLUME,
    };
    Kind kind;
    boost::weak_ptr<CAccountData> store;
    bool storeInitialized = false;  // the store's state when it called
    CAccountDetailPtr accountDetail;  // the store's funds record when it called
    std::string market;
    std::string code;
    bool apply = false;                   // updatePositionStatics
    std::vector<CPriceDataPtr> quotes;    // updatePrice: the quote or the batch, in the batch's order
    int operation = 0;
    int hedgeFlag = 0;
    double price = 0.0;
    int64_t volume = 0;  // splitOrderVolume: the volume; getOpVolume: the limit
    bool furtherLimits = false;

    bool of(const CAccountDataPtr& s) const { return store.lock() == s; }
};

class RecordingCalculator : public Calculator {
public:
    typedef CalculatorCall Call;

    void calcAccountDetail(AccountPtr account) override { record(begin(Call::CALC_ACCOUNT_DETAIL, account)); }
    void updatePositionStatics(AccountPtr account, std::string market, std::string code, bool apply) override {
        Call c = begin(Call::UPDATE_POSITION_STATICS, account);
        c.market = market;
        c.code = code;
        c.apply = apply;
        record(c);
    }
    void updatePrice(AccountPtr account, boost::shared_ptr<CPriceData> price) override {
        Call c = begin(Call::UPDATE_PRICE, account);
        c.quotes.push_back(price);
        record(c);
    }
    void updatePrice(AccountPtr account, const PriceMap& prices) override {
        Call c = begin(Call::UPDATE_PRICES, account);
        for (const auto& entry : prices) c.quotes.push_back(entry.second);
        record(c);
    }
    int64_t getCanOrderVolume(AccountPtr account, std::string market, std::string code, int operation, int hedgeFlag,
                              double price) override {
        record(question(Call::CAN_ORDER_VOLUME, account, market, code, operation, hedgeFlag, price));
        return answer();
    }
    int64_t getCanOrderVolume_new3Board(AccountPtr account, std::string market, std::string code, int operation,
                                        int hedgeFlag, double price) override {
        record(question(Call::CAN_ORDER_VOLUME_NEEQ, account, market, code, operation, hedgeFlag, price));
        return answer();
    }
    int64_t getOpVolume(AccountPtr account, std::string market, std::string code, int operation, int hedgeFlag,
                        int& direction, int& offsetFlag, double price, int64_t volumeLimit,
                        bool furtherLimits) override {
        Call c = question(Call::OP_VOLUME, account, market, code, operation, hedgeFlag, price);
        c.volume = volumeLimit;
        c.furtherLimits = furtherLimits;
        record(c);
        std::lock_guard<std::mutex> lock(m_mutex);
        direction = m_direction;
        offsetFlag = m_offsetFlag;
        return m_volume;
    }
    std::map<int, int64_t> splitOrderVolume(AccountPtr account, std::string market, std::string code, int operation,
                                            int hedgeFlag, double price, int64_t volume) override {
        Call c = question(Call::SPLIT_ORDER_VOLUME, account, market, code, operation, hedgeFlag, price);
        c.volume = volume;
        record(c);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_split.empty()) return m_split;
        return std::map<int, int64_t>{{operation, volume}};
    }

    // The answer of every volume question from now on; direction and offset of getOpVolume.
    void answerVolume(int64_t volume, int direction = 0, int offsetFlag = 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_volume = volume;
        m_direction = direction;
        m_offsetFlag = offsetFlag;
    }
    // The parts splitOrderVolume answers from now on (empty: the whole volume as one part).
    void answerSplit(const std::map<int, int64_t>& parts) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_split = parts;
    }
    // Runs during each call, after it is recorded, on the caller's thread (a calculator that
    // stores records through the store, say).
    void onCall(const std::function<void(const Call&, const AccountPtr&)>& action) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_action = action;
    }

    std::vector<Call> calls() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    // The kinds of the calls made since the last take, in order; forgets them.
    std::vector<Call::Kind> takeKinds() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Call::Kind> kinds;
        for (const Call& c : m_calls) kinds.push_back(c.kind);
        m_calls.clear();
        return kinds;
    }
    // The calls since the last take; forgets them.
    std::vector<Call> take() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Call> out;
        out.swap(m_calls);
        return out;
    }
    size_t count(Call::Kind kind) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        size_t n = 0;
        for (const Call& c : m_calls) n += c.kind == kind;
        return n;
    }

private:
    static Call begin(Call::Kind kind, const AccountPtr& account) {
        Call c;
        c.kind = kind;
        c.store = account;
        if (account) {
            c.storeInitialized = account->initialized();
            c.accountDetail = account->getAccountDetail();
        }
        return c;
    }
    static Call question(Call::Kind kind, const AccountPtr& account, const std::string& market,
                         const std::string& code, int operation, int hedgeFlag, double price) {
        Call c = begin(kind, account);
        c.market = market;
        c.code = code;
        c.operation = operation;
        c.hedgeFlag = hedgeFlag;
        c.price = price;
        return c;
    }
    void record(const Call& c) {
        std::function<void(const Call&, const AccountPtr&)> action;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_calls.push_back(c);
            action = m_action;
        }
        if (action) action(c, c.store.lock());
    }
    int64_t answer() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_volume;
    }

    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
    int64_t m_volume = NO_VOLUME;
    int m_direction = 0;
    int m_offsetFlag = 0;
    std::map<int, int64_t> m_split;
    std::function<void(const Call&, const AccountPtr&)> m_action;
};

typedef boost::shared_ptr<RecordingCalculator> RecordingCalculatorPtr;

}  // namespace testkit
}  // namespace zavodurez
