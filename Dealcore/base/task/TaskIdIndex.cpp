/*
 * Maps task ids, alone or paired with a group id, to list positions through an open-addressing
 * table and a side chain for repeated ids. add fills the table and has grow double it, and both
 * find overloads probe it through slotOf. Entries leave only all together, through clear, so
 * probing needs no deletion marks.
 */
#include "Dealcore/base/task/TaskIdIndex.h"

namespace zavodurez {

namespace {

const uint32_t kFirstCapacity = 64;

// Fibonacci hashing: consecutive ids land far apart, so no run of ids forms a long probe.
inline uint32_t spread(int32_t id, int shift) {
    return static_cast<uint32_t>((static_cast<uint64_t>(static_cast<uint32_t>(id)) * 0x9E3779B97F4A7C15ull) >> shift);
}

}  // namespace

// Needs a non-empty table; the probe ends because at least a quarter of the slots stay empty.
uint32_t TaskIdIndex::slotOf(int32_t taskId) const {
    const uint32_t mask = static_cast<uint32_t>(m_slots.size() - 1);
    uint32_t i = spread(taskId, m_shift);
    while (m_slots[i].position != npos && m_slots[i].taskId != taskId) i = (i + 1) & mask;
    return i;
}

void TaskIdIndex::grow() {
    std::vector<Slot> old;
    old.swap(m_slots);
    const size_t capacity = old.empty() ? kFirstCapacity : old.size() * 2;
    m_slots.assign(capacity, Slot{0, 0, npos, npos});
    m_shift = 64;
    // Leaves m_shift at 64 minus log2 of the capacity: 64 slots give 58, so spread yields the top
    // six bits, 0 to 63. The refilling below depends on it.
    for (size_t c = capacity; c > 1; c >>= 1) --m_shift;
    for (const Slot& slot : old)
        if (slot.position != npos) m_slots[slotOf(slot.taskId)] = slot;
}

void TaskIdIndex::add(int64_t taskId, int64_t groupId, uint32_t position) {
    if (!inRange(taskId)) return;
    // With 64 slots, 48 ids fit and the next call grows to 128, since 49 * 4 exceeds 192. Growth
    // moves the slots, so it must precede taking the reference below.
    if ((m_used + 1) * 4 > m_slots.size() * 3) grow();
    const int32_t id = static_cast<int32_t>(taskId);
    const int32_t group = inRange(groupId) ? static_cast<int32_t>(groupId) : 0;
    Slot& slot = m_slots[slotOf(id)];
    if (slot.position == npos) {
        slot = Slot{id, group, position, npos};
        ++m_used;
        return;
    }
    // A later task of the id: appended to its chain, so every (group, id) keeps its first.
    const uint32_t link = static_cast<uint32_t>(m_chain.size());
    m_chain.push_back(Link{group, position, npos});
    if (slot.next == npos) {
        slot.next = link;
        return;
    }
    uint32_t last = slot.next;
    while (m_chain[last].next != npos) last = m_chain[last].next;
    m_chain[last].next = link;
}

void TaskIdIndex::clear() {
    m_slots.clear();
    m_chain.clear();
    m_used = 0;
    m_shift = 64;
}

uint32_t TaskIdIndex::find(int64_t taskId) const {
    if (m_slots.empty() || !inRange(taskId)) return npos;
    return m_slots[slotOf(static_cast<int32_t>(taskId))].position;
}

uint32_t TaskIdIndex::find(int64_t groupId, int64_t taskId) const {
    if (m_slots.empty() || !inRange(taskId) || !inRange(groupId)) return npos;
    const Slot& slot = m_slots[slotOf(static_cast<int32_t>(taskId))];
    // An empty slot also leaves here, its position being npos.
    if (slot.position == npos || slot.groupId == groupId) return slot.position;
    for (uint32_t link = slot.next; link != npos; link = m_chain[link].next)
        if (m_chain[link].groupId == groupId) return m_chain[link].position;
    return npos;
}

}  // namespace zavodurez
