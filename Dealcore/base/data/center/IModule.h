#pragma once
// IModule: a pluggable module, run on the strand it is given. Setters and getters take no
// lock (called while the module is set up, before it is shared).
#include <boost/asio/io_context_strand.hpp>
#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "toolbox/Bson.h"
#include "toolbox/YVError.h"

namespace zavodurez {

class Dealcore;

class DEALCORE_EXPORT IModule {
public:
    typedef boost::shared_ptr<boost::asio::io_context::strand> StrandPtr;

    virtual ~IModule() {}
    // The module's verdict on the document.
    virtual utils::YVError check(bson::BSONObj& config) = 0;

    void setStrand(const StrandPtr& strand) { m_strand = strand; }
    StrandPtr getStrand() const { return m_strand; }
    void setCenter(const boost::shared_ptr<Dealcore>& center) { m_center = center; }

private:
    // Released strand first, then the centre.
    boost::shared_ptr<Dealcore> m_center;
    StrandPtr m_strand;
};

typedef boost::shared_ptr<IModule> IModulePtr;

}  // namespace zavodurez
