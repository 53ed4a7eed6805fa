#include "Dealcore/base/task/TaskHandles.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include <boost/checked_delete.hpp>

#include "Dealcore/base/task/TaskImp.h"

namespace zavodurez {

namespace {

// Cells of one size, carved from chunks in order and reused after release.
class CellArena {
public:
    static const size_t kCell = 64;
    static const size_t kCellsPerChunk = 4096;

    void* take(size_t bytes) {
        if (bytes > kCell) return ::operator new(bytes);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_free) {
            FreeCell* cell = m_free;
            m_free = cell->next;
            return cell;
        }
        if (m_chunks.empty() || m_used == kCellsPerChunk) {
            m_chunks.emplace_back(new Cell[kCellsPerChunk]);
            m_used = 0;
        }
        return &m_chunks.back()[m_used++];
    }
    void give(void* p, size_t bytes) {
        if (bytes > kCell) {
            ::operator delete(p);
            return;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        FreeCell* cell = static_cast<FreeCell*>(p);
        cell->next = m_free;
        m_free = cell;
    }

private:
    struct alignas(std::max_align_t) Cell {
        unsigned char bytes[kCell];
    };
    struct FreeCell {
        FreeCell* next;
    };

    std::mutex m_mutex;
    std::vector<std::unique_ptr<Cell[]> > m_chunks;
    size_t m_used = 0;
    FreeCell* m_free = nullptr;
};

// Never destroyed: reference counts may be released during the process's exit.
CellArena& arena() {
    static CellArena* const instance = new CellArena();
    return *instance;
}

template <class T>
struct CellAllocator {
    typedef T value_type;
    CellAllocator() = default;
    template <class U>
    CellAllocator(const CellAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(arena().take(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { arena().give(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const CellAllocator<U>&) const {
        return true;
    }
    template <class U>
    bool operator!=(const CellAllocator<U>&) const {
        return false;
    }
};

struct TaskHolder {
    explicit TaskHolder(const boost::shared_ptr<TaskImp>& t) : task(t) {}
    boost::shared_ptr<TaskImp> task;
};

}  // namespace

boost::shared_ptr<TaskImp> makeTaskHandle(const boost::shared_ptr<TaskImp>& task) {
    if (!task) return task;
    boost::shared_ptr<TaskHolder> holder(new TaskHolder(task), boost::checked_deleter<TaskHolder>(),
                                         CellAllocator<TaskHolder>());
    return boost::shared_ptr<TaskImp>(holder, task.get());
}

}  // namespace zavodurez
