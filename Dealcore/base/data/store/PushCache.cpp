/*
 * Empties the nested maps into one list, setting account details aside in the first pass so that
 * they follow every other record.
 */
#include "Dealcore/base/data/store/PushCache.h"

#include "recstore/records/CAccountDetail.h"

namespace zavodurez {

std::vector<IDataPtr> PushCache::take() {
    std::vector<IDataPtr> batch;
    size_t count = 0;
    // Counts the details too, so appending them later needs no new allocation.
    for (const auto& type : m_records) count += type.second.size();
    batch.reserve(count);
    std::vector<IDataPtr> details;
    for (const auto& type : m_records) {
        for (const auto& entry : type.second) {
            if (entry.second->getBaseId() == CAccountDetail::TYPE_ID)
                details.push_back(entry.second);
            else
                batch.push_back(entry.second);
        }
    }
    batch.insert(batch.end(), details.begin(), details.end());
    m_records.clear();
    return batch;
}

}  // namespace zavodurez
