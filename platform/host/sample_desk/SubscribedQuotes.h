#pragma once
// SubscribedQuotes: the desk's quotes from the quote server, by subscription, as a trading
// client takes them. One subscription per instrument through the quote client; after every
// connection (the first, and each after the server came back) the client's requests are made
// again. Quotes queue in the order they come; next() hands them out one at a time and skips
// a quote of an instrument not later than the last one handed out of it (a server or front
// started again sends the last prices once more).
// Threads: the client's I/O thread queues, the caller takes; stop() may be called from any
// thread and wakes a waiting next().
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/shared_ptr.hpp>

#include "host/sample_desk/DeskConfig.h"
#include "toolbox/Bson.h"

namespace net {
class RPCClient;
}
namespace se {
class DataHelper;
class QSDataImp;
}  // namespace se

namespace zavodurez {
namespace host {

class SubscribedQuotes {
public:
    SubscribedQuotes(boost::asio::io_context& io, const std::string& host, unsigned short port, int platform,
                     const std::vector<DeskInstrument>& instruments);
    ~SubscribedQuotes();
    SubscribedQuotes(const SubscribedQuotes&) = delete;
    SubscribedQuotes& operator=(const SubscribedQuotes&) = delete;

    void start();
    void stop();
    // The next quote; false once stopped.
    bool next(DeskQuote& quote);
    // Waits until a quote of every instrument has come (left queued); false once stopped.
    bool waitForEveryInstrument();
    // The first quote that came of an instrument; false when none has.
    bool firstOf(const std::string& market, const std::string& code, DeskQuote& quote) const;
    // Quotes of the instrument up to that second of the day were handed out before.
    void takenUpTo(const std::string& market, const std::string& code, int seconds);
    int connections() const;

    // A pushed document of a subscription as a quote of the instrument; false when it holds none.
    static bool quoteOf(const bson::BSONObj& push, const DeskInstrument& instrument, DeskQuote& quote);

private:
    struct Shared;
    static void watchConnection(const std::shared_ptr<Shared>& shared);
    static void subscribeAll(const std::shared_ptr<Shared>& shared);
    static void onPush(Shared& shared, size_t instrument, const bson::BSONObj& push);
    std::shared_ptr<Shared> m_shared;
    boost::shared_ptr<net::RPCClient> m_client;
    boost::shared_ptr<se::DataHelper> m_helper;
};

}  // namespace host
}  // namespace zavodurez
