#pragma once
// The data-source modules' whole-market mirrors: the module base's mirror hook served by the
// mirror manager of the upstream connections.
#include <boost/shared_ptr.hpp>

#include "Pricewell/VssModule.h"

namespace se {
class DataCenter;
}

namespace mdquoter {

// A module's mirror manager over the data centre's instrument lists; it stops its mirrors when
// the module lets it go.
IMirrorMgrPtr makeModuleMirrorMgr(const boost::shared_ptr<se::DataCenter>& center);
// Makes them while the data centre lives (it is not held); afterwards none.
MirrorMgrFactory moduleMirrorFactory(const boost::shared_ptr<se::DataCenter>& center);

}  // namespace mdquoter
