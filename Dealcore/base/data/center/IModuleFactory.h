#pragma once
// IModuleFactory: the factory interface that separately loaded modules implement. It holds
// nothing and the service calls nothing of it; its operations are the modules' own. Owned
// through its concrete type, hence no virtual destructor.
#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class DEALCORE_EXPORT IModuleFactory {
public:
    IModuleFactory() {}
    IModuleFactory(const IModuleFactory&) {}
    IModuleFactory& operator=(const IModuleFactory&) { return *this; }
};

}  // namespace zavodurez
