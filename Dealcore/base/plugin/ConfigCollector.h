#pragma once
// ConfigCollector: the process-wide trading configuration handed over by the host as text.
// Holds so far the platform lists of section "setting" (key -> platform ids), which switch
// broker-specific behaviour on. The lists and the original text are guarded by a
// reader-writer lock; readConfig may run while other threads ask.
#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/thread/shared_mutex.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class DEALCORE_EXPORT ConfigCollector {
public:
    typedef std::map<std::string, std::vector<int>> PtsMap;

    // The one collector, made on the first call.
    static boost::shared_ptr<ConfigCollector> instance();

    // Reads every key of section "setting" as a list of platform ids separated by ",".
    // An item that is not a number is reported on the standard error stream and skipped.
    void readConfig(std::string text);
    // The text of the last readConfig ("" before the first).
    void getOriginalStr(std::string& out) const;
    // Replaces the lists of the keys the map holds; other keys keep theirs.
    void setPts(PtsMap pts);
    // The platform is listed under the key.
    bool isSomePt(std::string key, int platformId) const;
    std::vector<int> getPts(std::string key) const;
    PtsMap getAllpts() const;

    // Subscription fee of a futures product ("FUTURE_SUBSCRIBE_PRODUCTS"); 0.0 when not set.
    double getSubFee(const std::string& product) const;
    void setSubFee(const std::string& product, double fee);

    // Special combination pairs (first product -> second product) whose margin is pooled, and
    // every code of every pair. Read without a lock by the margin pooling.
    std::map<std::string, std::string> m_mapSpecialCombCompacts;
    std::vector<std::string> m_vecSpecialCombCodes;

private:
    ConfigCollector() {}

    std::string m_strOriginal;
    mutable boost::shared_mutex m_ptsLock;
    PtsMap m_mapPts;
    std::map<std::string, double> m_mapSubFee;
};

}  // namespace zavodurez
