/*
 * Collects a call's method name and parameter fields in one in-memory builder. Fields go in
 * through params() until finish() turns them into the document that result() hands out from then
 * on.
 */
#include "wirelay/IRPCParamBuilder.h"

#include <boost/make_shared.hpp>

namespace net {

namespace {
class CommonParamBuilder : public IRPCParamBuilder {
public:
    void setMethod(const std::string& method) override { m_strMethod = method; }
    const std::string& method() const override { return m_strMethod; }
    bson::BSONObjBuilder& params() override { return m_builder; }
    void finish() override {
        // A BSONObjBuilder can be ended only once, so a repeated finish() keeps the first result.
        if (!m_bFinished) m_result = m_builder.obj();
        m_bFinished = true;
    }
    bson::BSONObj result() const override { return m_result; }
    NetPackageAlloc* alloc() const override { return NetPackageAlloc::defaultInstance(); }

private:
    std::string m_strMethod;
    bson::BSONObjBuilder m_builder;
    bson::BSONObj m_result;
    bool m_bFinished = false;
};
}  // namespace

IRPCParamBuilderPtr IRPCParamBuilder::createCommonBuilder() { return boost::make_shared<CommonParamBuilder>(); }

}  // namespace net
