#include "Dealcore/base/plugin/ConfigCollector.h"

#include <algorithm>
#include <iostream>
#include <mutex>

#include <boost/lexical_cast.hpp>
#include <boost/thread/locks.hpp>

#include "toolbox/Configuration.h"
#include "toolbox/StringUtil.h"

namespace zavodurez {

namespace {

const char* const SECTION_SETTING = "setting";

// The key's items converted to int; empty items are skipped, others that do not convert
// are reported and skipped.
std::vector<int> readListValue(const utils::Configuration& config, const std::string& section, const std::string& key,
                               const std::string& separator) {
    std::vector<int> values;
    const std::vector<std::string> items = utils::splitString(config.read(section, key), separator);
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].empty()) continue;
        try {
            values.push_back(boost::lexical_cast<int>(items[i]));
        } catch (const boost::bad_lexical_cast& e) {
            std::cerr << "get bson value error, " << e.what() << std::endl;
        }
    }
    return values;
}

}  // namespace

boost::shared_ptr<ConfigCollector> ConfigCollector::instance() {
    static boost::shared_ptr<ConfigCollector> s_instance(new ConfigCollector());
    return s_instance;
}

void ConfigCollector::readConfig(std::string text) {
    boost::shared_ptr<utils::Configuration> config(new utils::Configuration("", true));
    config->parse(text);
    {
        boost::unique_lock<boost::shared_mutex> lock(m_ptsLock);
        m_strOriginal = text;
    }
    PtsMap pts;
    const std::vector<std::string> keys = config->getProperties(SECTION_SETTING);
    for (size_t i = 0; i < keys.size(); ++i)
        if (!pts.count(keys[i])) pts[keys[i]] = readListValue(*config, SECTION_SETTING, keys[i], ",");
    setPts(pts);
}

void ConfigCollector::getOriginalStr(std::string& out) const {
    boost::shared_lock<boost::shared_mutex> lock(m_ptsLock);
    out = m_strOriginal;
}

void ConfigCollector::setPts(PtsMap pts) {
    boost::unique_lock<boost::shared_mutex> lock(m_ptsLock);
    for (PtsMap::iterator it = pts.begin(); it != pts.end(); ++it) m_mapPts[it->first].swap(it->second);
}

bool ConfigCollector::isSomePt(std::string key, int platformId) const {
    boost::shared_lock<boost::shared_mutex> lock(m_ptsLock);
    PtsMap::const_iterator it = m_mapPts.find(key);
    return it != m_mapPts.end() && std::find(it->second.begin(), it->second.end(), platformId) != it->second.end();
}

std::vector<int> ConfigCollector::getPts(std::string key) const {
    boost::shared_lock<boost::shared_mutex> lock(m_ptsLock);
    PtsMap::const_iterator it = m_mapPts.find(key);
    return it != m_mapPts.end() ? it->second : std::vector<int>();
}

ConfigCollector::PtsMap ConfigCollector::getAllpts() const {
    boost::shared_lock<boost::shared_mutex> lock(m_ptsLock);
    return m_mapPts;
}

double ConfigCollector::getSubFee(const std::string& product) const {
    boost::shared_lock<boost::shared_mutex> lock(m_ptsLock);
    std::map<std::string, double>::const_iterator it = m_mapSubFee.find(product);
    return it != m_mapSubFee.end() ? it->second : 0.0;
}

void ConfigCollector::setSubFee(const std::string& product, double fee) {
    boost::unique_lock<boost::shared_mutex> lock(m_ptsLock);
    m_mapSubFee[product] = fee;
}

}  // namespace zavodurez
