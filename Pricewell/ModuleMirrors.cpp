/*
 * Lets the data-source modules use the mirror manager of the upstream connections through their
 * own interface. A module calls the factory, gets an adapter over the data centre, and each call
 * on the adapter is passed straight to the manager inside it.
 */
#include "Pricewell/ModuleMirrors.h"

#include <boost/weak_ptr.hpp>

#include "Pricewell/mirror/MirrorMgr.h"

namespace mdquoter {

namespace {

class ModuleMirrorMgr : public IMirrorMgr {
public:
    explicit ModuleMirrorMgr(const se::DataCenterPtr& center) : m_mgr(center) {}
    // Stopped explicitly, before the member itself is destroyed.
    ~ModuleMirrorMgr() override { m_mgr.stop(); }

    void setMarkets(const std::vector<std::string>& markets) override { m_mgr.setMarkets(markets); }
    void createMirrors() override { m_mgr.createMirrors(); }
    void start() override { m_mgr.start(); }
    void onMarketInit(const std::string& market, const boost::shared_ptr<utils::Configuration>& config) override {
        m_mgr.onMarketInit(market, config);
    }
    void subscribe(const std::string& market, long long seq, const net::NetConnectionPtr& conn,
                   int compression) override {
        m_mgr.subscribe(market, seq, conn, compression);
    }
    void unsubscribe(long long seq, const net::NetConnectionPtr& conn) override { m_mgr.unsubscribe(seq, conn); }
    void onRealQuote(const std::string& exchange, const std::string& code,
                     const zavodurez::CPriceDataPtr& quote) override {
        m_mgr.onRealQuote(exchange, code, quote);
    }

private:
    quoter::CMirrorMgr m_mgr;
};

}  // namespace

IMirrorMgrPtr makeModuleMirrorMgr(const boost::shared_ptr<se::DataCenter>& center) {
    return IMirrorMgrPtr(new ModuleMirrorMgr(center));
}

MirrorMgrFactory moduleMirrorFactory(const boost::shared_ptr<se::DataCenter>& center) {
    // The factory is process-wide and outlives a server: it must not keep the centre (and the
    // clients it owns) alive past its engine.
    const boost::weak_ptr<se::DataCenter> weak(center);
    // Locks the centre at each call: while it lives a new mirror manager is made, afterwards the
    // result is null, which the caller has to test for.
    return [weak] {
        const boost::shared_ptr<se::DataCenter> c = weak.lock();
        return c ? makeModuleMirrorMgr(c) : IMirrorMgrPtr();
    };
}

}  // namespace mdquoter
