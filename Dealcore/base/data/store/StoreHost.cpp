/*
 * Fetches the host from the root object at each call and keeps nothing.
 */
#include "Dealcore/base/data/store/StoreHost.h"

#include "Dealcore/Dealcore.h"

namespace zavodurez {

boost::shared_ptr<StoreHost> storeHost() {
    DealcorePtr core = Dealcore::instance();
    return core ? core->getStoreHost() : boost::shared_ptr<StoreHost>();
}

}  // namespace zavodurez
