#pragma once
// The module manager of one platform the quote server serves from its own market-data
// sources: it makes the platform's data-source module by the kind the "vssFuncs" table names
// ("fuvss", "optionvss", "v8tfuvss"), owns the quote adaptor, takes the quotes the module
// posts onto its delivery thread (one per platform, so quotes reach clients in posting
// order), forwards client and mirror requests and reloads of connection settings, and keeps
// the platform's source status.
//
// Lifetime: the adaptor and the modules hold it weakly; stop() (also the destructor) stops the
// modules, joins their threads and the delivery thread.
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/thread/thread.hpp>

#include "Pricewell/CTPConnInfo.h"
#include "Pricewell/IVssManager.h"
#include "Pricewell/VssAdaptor.h"
#include "Pricewell/VssModule.h"

namespace se {
class DataCenter;
}

namespace mdquoter {

// The log4cxx logger of the quote server's sources.
extern const char* const kPricewellLogger;
// A price counts as zero up to this.
constexpr double kPriceZero = 0.00001;

class CVssManager : public pricewell::IVssManager, public boost::enable_shared_from_this<CVssManager> {
public:
    // Kind of the quote messages the modules post.
    static constexpr int kQuoteKind = 6;
    // Compression of every mirror subscription (zlib).
    static constexpr int kMirrorCompression = 1;
    typedef boost::function<VssModulePtr(const std::string& name)> ModuleFactory;

    CVssManager(const net::RPCServerPtr& service, const boost::shared_ptr<utils::Configuration>& config,
                const std::string& logger, const boost::shared_ptr<se::DataCenter>& center);
    ~CVssManager() override;
    void stop();

    // The quote server's side.
    void init(const std::string& platform, const std::map<std::string, std::string>& vssFuncs) override;
    bson::BSONObj subscribe(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn) override;
    bson::BSONObj unsubscribe(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn) override;
    bson::BSONObj subscribeStatus(long long seq, const net::NetConnectionPtr& conn) override;
    bson::BSONObj subscribeQuoteMirror(long long seq, const net::NetConnectionPtr& conn,
                                       const std::string& market) override;
    bson::BSONObj unsubscribeQuoteMirror(long long seq, const net::NetConnectionPtr& conn) override;
    void handleConnectionError(const net::NetConnectionPtr& conn) override;
    // {"success": bool}; a refusal also says why in "error".
    bson::BSONObj reloadConfig(const bson::BSONObj& params, const net::NetConnectionPtr& conn) override;
    void reload(const std::vector<quoter::ConnectionInfo>& infos) override;
    bson::BSONObj reloadWithAnswer(const std::vector<quoter::ConnectionInfo>& infos) override { return reloadInfos(infos); }
    // {"success": bool}; a refusal of an entry also says why in "error".
    bson::BSONObj reloadInfos(const std::vector<quoter::ConnectionInfo>& infos);
    // [mdquoter] fronts (addresses separated by ","; front_name, front_broker, front_user,
    // front_password): the platform's connection from the settings, made at init.
    void connectConfiguredFronts();
    void initMirrors() override;
    void onMarketInit(const std::string& market) override;

    // The modules' side.
    void postData(const bson::BSONObj& message, int kind);
    virtual void sendReply(const bson::BSONObj& reply, long long seq, const net::NetConnectionPtr& conn);
    bool isUnsubscribed(const std::string& code) const;
    void updateStatus(int status);
    std::vector<std::string> getSubscriptionList() const;
    std::map<std::string, std::vector<std::string>> getSubscriptionsByMarket() const;
    VssModulePtr firstModule() const;

    int status() const { return m_nStatus.load(); }
    int arbitrageStart() const { return m_nArbitrageStart; }
    VssAdaptorPtr adaptor() const { return m_adaptor; }
    const std::vector<VssModulePtr>& modules() const { return m_modules; }
    // Adds a module made elsewhere, without its threads (tests of the manager's forwarding).
    void addModuleForTest(const VssModulePtr& module);
    // Runs on the delivery thread after what was posted before; for tests.
    void drainDelivery();

    // Makers of the module kinds.
    VssModulePtr createFutureVss(const std::string& name);
    VssModulePtr createOptionVss(const std::string& name);
    VssModulePtr createV8tFutureVss(const std::string& name);

private:
    void registerFactories();
    void startModule(const VssModulePtr& module);
    // Empty when the entries may build the modules' flow directories; the refusal otherwise.
    static std::string refusalOf(const std::vector<CTPConnInfo>& infos);
    void reloadModules(int platform, const std::vector<CTPConnInfo>& infos);

    boost::shared_ptr<utils::Configuration> m_config;
    std::string m_logger;
    net::RPCServerPtr m_service;
    boost::shared_ptr<se::DataCenter> m_center;
    boost::thread_group m_moduleThreads;
    std::vector<VssModulePtr> m_modules;
    boost::asio::io_context m_delivery;
    std::unique_ptr<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> m_deliveryWork;
    std::thread m_deliveryThread;
    VssAdaptorPtr m_adaptor;
    std::atomic<int> m_nStatus{0};
    std::map<std::string, ModuleFactory> m_factories;
    int m_nArbitrageStart = 0;
    bool m_bStopped = false;
};
typedef boost::shared_ptr<CVssManager> CVssManagerPtr;

// The factory the quote server makes its module managers with, over the data centre; it also
// installs the modules' mirror managers over that data centre (setMirrorMgrFactory).
pricewell::VssManagerFactory makeVssFactory(const boost::shared_ptr<se::DataCenter>& center);

}  // namespace mdquoter
