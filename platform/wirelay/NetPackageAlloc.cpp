/*
 * Creates packages in shared pointers; the default maker is a function-local static, built on
 * first use.
 */
#include "wirelay/NetPackageAlloc.h"

#include <boost/make_shared.hpp>

namespace net {

NetPackagePtr NetPackageAlloc::makeRequest(long long seq, int kind, int mode) {
    return boost::make_shared<NetPackage>(seq, kind, mode);
}

NetPackageAlloc* NetPackageAlloc::defaultInstance() {
    static NetPackageAlloc s_default;
    return &s_default;
}

}  // namespace net
