/*
 * A locked registry that maps names to shared creators; lookups return a shared pointer, so a
 * creator found just before its removal stays usable for the caller.
 */
#include "Dealcore/base/data/center/CreatorCenter.h"

namespace zavodurez {

void CreatorCenter::addCreator(std::string name, ICreatorPtr creator) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_creators[name] = creator;
}

void CreatorCenter::removeCreator(std::string name) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_creators.erase(name);
}

ICreatorPtr CreatorCenter::getCreator(const std::string& name) const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::map<std::string, ICreatorPtr>::const_iterator it = m_creators.find(name);
    // An empty pointer stored under a name looks the same here as an unknown name, although size
    // counts it.
    return it == m_creators.end() ? ICreatorPtr() : it->second;
}

size_t CreatorCenter::size() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_creators.size();
}

}  // namespace zavodurez
