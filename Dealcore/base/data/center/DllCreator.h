#pragma once
// DllCreator: base of creators of separately loaded modules. Still abstract; its document
// forms of create and init do nothing until a derived creator supplies them.
#include "Dealcore/base/data/center/ICreator.h"
#include "toolbox/Bson.h"

namespace zavodurez {

class DEALCORE_EXPORT DllCreator : public ICreator {
public:
    using ICreator::create;
    // Empty in the base.
    virtual boost::shared_ptr<IModule> create(bson::BSONObj config) { return boost::shared_ptr<IModule>(); }
    void init(bson::BSONObj config) {}
};

}  // namespace zavodurez
