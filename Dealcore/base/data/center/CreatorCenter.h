#pragma once
// CreatorCenter: the module creators by name, one per name. Any thread: a recursive mutex
// guards the map for each whole operation. Nothing inside the service looks creators up.
#include <map>
#include <mutex>
#include <string>

#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "Dealcore/base/data/center/ICreator.h"

namespace zavodurez {

class DEALCORE_EXPORT CreatorCenter : boost::noncopyable {
public:
    CreatorCenter() {}
    virtual ~CreatorCenter() {}
    // Replaces a creator of the same name.
    virtual void addCreator(std::string name, ICreatorPtr creator);
    // An unknown name changes nothing.
    virtual void removeCreator(std::string name);

    // The creator of that name, empty when none.
    ICreatorPtr getCreator(const std::string& name) const;
    size_t size() const;

private:
    mutable std::recursive_mutex m_mutex;
    std::map<std::string, ICreatorPtr> m_creators;
};

typedef boost::shared_ptr<CreatorCenter> CreatorCenterPtr;

}  // namespace zavodurez
