/*
 * On construction it connects one slot to each update signal, and each slot appends to its own
 * list. The account and the error passed with a push are dropped, and the order between single and
 * batch pushes is not kept.
 */
#pragma once
#include <mutex>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "Dealcore/base/data/center/DataCenter.h"

namespace zavodurez {
namespace testkit {

// What the host would receive through the data centre's two signals. Thread-safe.
class PushRecorder {
public:
    explicit PushRecorder(const DataCenterPtr& dataCenter) {
        m_single = dataCenter->sigUpdateData.connect(
            [this](boost::shared_ptr<CAccountInfo> info, IDataPtr data, utils::YVError) {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Keeps the pointer, not a copy of the record, so later changes to that record
                // show up in what was recorded.
                m_singles.push_back(data);
            });
        m_batch = dataCenter->sigUpdateDatas.connect(
            [this](boost::shared_ptr<CAccountInfo> info, std::vector<IDataPtr> batch) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_batches.push_back(batch);
            });
    }
    std::vector<IDataPtr> singles() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_singles;
    }
    std::vector<std::vector<IDataPtr> > batches() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_batches;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<IDataPtr> m_singles;
    std::vector<std::vector<IDataPtr> > m_batches;
    // The slots capture this, so the connections are declared last: they are destroyed first and
    // disconnect before the lists and the mutex go.
    boost::signals2::scoped_connection m_single;
    boost::signals2::scoped_connection m_batch;
};

}  // namespace testkit
}  // namespace zavodurez
