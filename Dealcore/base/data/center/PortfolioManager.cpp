#include "Dealcore/base/data/center/PortfolioManager.h"

#include "wirelay/RPCEngine.h"

namespace zavodurez {

PortfolioManager::PortfolioManager()
    : m_strKeyPrefix("portfolio"), m_strand(net::RPCEngine::instance()->getDisPatcherStrand()) {}

}  // namespace zavodurez
