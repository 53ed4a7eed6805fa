#pragma once
// TaskIdIndex: the task centre's positions of its tasks by task id and (group id, task id).
// One open-addressing table of 16-byte slots (task id, the first task's group id and list
// position, a chain of later tasks of the id), so a look-up reads one slot and no task:
// its cost does not follow the number of tasks. Ids outside the record's int range are
// never held. Not thread-safe: the centre calls it under its task-list lock.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zavodurez {

class TaskIdIndex {
public:
    static const uint32_t npos = UINT32_MAX;

    // The task at list position `position` has these ids; the first of an id (and of an id
    // and group) stays the one found.
    void add(int64_t taskId, int64_t groupId, uint32_t position);
    void clear();
    // List position of the first task of the id (or of the id and group), or npos.
    uint32_t find(int64_t taskId) const;
    uint32_t find(int64_t groupId, int64_t taskId) const;

private:
    struct Slot {
        int32_t taskId;
        int32_t groupId;
        uint32_t position;  // npos: empty slot
        uint32_t next;      // index into m_chain of a later task of the id, or npos
    };
    struct Link {
        int32_t groupId;
        uint32_t position;
        uint32_t next;
    };

    static bool inRange(int64_t id) { return id >= INT32_MIN && id <= INT32_MAX; }
    uint32_t slotOf(int32_t taskId) const;
    void grow();

    std::vector<Slot> m_slots;  // a power of two, at most three quarters used
    std::vector<Link> m_chain;
    uint32_t m_used = 0;
    int m_shift = 64;
};

}  // namespace zavodurez
