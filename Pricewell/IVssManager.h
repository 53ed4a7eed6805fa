#pragma once
// What the subscription manager asks of a data-source module manager: the quote server's
// own market-data sources of one platform. The module managers themselves are built apart;
// the subscription manager makes them through a factory, and with none it has none (their
// platforms then answer "connect error").
#include <map>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "feedline/Tickbook.h"
#include "toolbox/Bson.h"
#include "wirelay/WireDefs.h"

namespace utils {
class Configuration;
}

namespace pricewell {

class IVssManager {
public:
    virtual ~IVssManager() = default;
    // The platform as decimal text and the table platform text -> module kind.
    virtual void init(const std::string& platform, const std::map<std::string, std::string>& vssFuncs) = 0;
    virtual bson::BSONObj subscribe(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn) = 0;
    virtual bson::BSONObj unsubscribe(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn) = 0;
    virtual bson::BSONObj subscribeStatus(long long seq, const net::NetConnectionPtr& conn) = 0;
    virtual bson::BSONObj subscribeQuoteMirror(long long seq, const net::NetConnectionPtr& conn,
                                               const std::string& market) = 0;
    virtual bson::BSONObj unsubscribeQuoteMirror(long long seq, const net::NetConnectionPtr& conn) = 0;
    virtual void handleConnectionError(const net::NetConnectionPtr& conn) = 0;
    virtual bson::BSONObj reloadConfig(const bson::BSONObj& params, const net::NetConnectionPtr& conn) = 0;
    virtual void reload(const std::vector<quoter::ConnectionInfo>& infos) = 0;
    // reload, answering a refusal with an "error" (what the caller is told); empty otherwise.
    virtual bson::BSONObj reloadWithAnswer(const std::vector<quoter::ConnectionInfo>& infos) {
        reload(infos);
        return bson::BSONObj();
    }
    virtual void initMirrors() = 0;
    virtual void onMarketInit(const std::string& market) = 0;
};
typedef boost::shared_ptr<IVssManager> IVssManagerPtr;

// Makes the module manager of a platform from its configuration and the server; may give
// none.
typedef boost::function<IVssManagerPtr(const boost::shared_ptr<utils::Configuration>& config,
                                       const net::RPCServerPtr& server)>
    VssManagerFactory;

}  // namespace pricewell
