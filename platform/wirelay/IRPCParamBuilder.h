#pragma once
// Builder of one call's parameters: the method name, the fields appended to it and the
// package maker used to send it. Owned by one caller at a time; not thread-safe.
#include <string>

#include "wirelay/NetPackageAlloc.h"

namespace net {

class IRPCParamBuilder {
public:
    virtual ~IRPCParamBuilder() = default;

    virtual void setMethod(const std::string& method) = 0;
    virtual const std::string& method() const = 0;
    // Builder of the parameter document; append before finish().
    virtual bson::BSONObjBuilder& params() = 0;
    // Ends the parameter document; params() must not be used afterwards.
    virtual void finish() = 0;
    // The finished parameters (empty document before finish()).
    virtual bson::BSONObj result() const = 0;
    virtual NetPackageAlloc* alloc() const = 0;

    // Builder over NetPackageAlloc::defaultInstance().
    static IRPCParamBuilderPtr createCommonBuilder();
};

}  // namespace net
