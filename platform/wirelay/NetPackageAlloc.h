#pragma once
// Maker of packages. The default instance is process-wide and stateless (thread-safe).
#include "wirelay/NetPackage.h"

namespace net {

class NetPackageAlloc {
public:
    virtual ~NetPackageAlloc() = default;

    // A new package for the sequence number, kind (PackageKind) and connection mode.
    virtual NetPackagePtr makeRequest(long long seq, int kind, int mode = 0);

    static NetPackageAlloc* defaultInstance();
};

}  // namespace net
