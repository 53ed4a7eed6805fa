#pragma once
// ICreator: a named module creator kept by the creator centre. Holds the root object it was
// set up with; setter and getter take no lock (called before the creator is shared).
#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class Dealcore;
class IModule;

class DEALCORE_EXPORT ICreator {
public:
    virtual ~ICreator() {}
    virtual boost::shared_ptr<IModule> create() = 0;

    void setCenter(const boost::shared_ptr<Dealcore>& center) { m_center = center; }
    boost::shared_ptr<Dealcore> getCenter() const { return m_center; }

private:
    boost::shared_ptr<Dealcore> m_center;
};

typedef boost::shared_ptr<ICreator> ICreatorPtr;

}  // namespace zavodurez
