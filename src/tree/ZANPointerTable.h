// A small map from pointers, for the compiler of plans and kernel fusion.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// A table from non-null pointers to values: open addressing in one vector, no allocation per
// entry, and emptied at once (its slots stamped with the current round), so that the many
// short runs of a long plan cost what they hold, not what the longest held.
template <class Value>
class ZANPointerTable {
public:
    // key's value, or null.
    Value* find(const void* key)
    {
        if (m_slots.empty())
            return nullptr;
        for (size_t i = indexOf(key);; i = (i + 1) & (m_slots.size() - 1)) {
            Slot& slot = m_slots[i];
            if (slot.stamp != m_stamp)
                return nullptr;
            if (slot.key == key)
                return &slot.value;
        }
    }
    // Sets key's value; true when key was not there.
    bool set(const void* key, Value value)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        for (size_t i = indexOf(key);; i = (i + 1) & (m_slots.size() - 1)) {
            Slot& slot = m_slots[i];
            if (slot.stamp != m_stamp) {
                slot = {key, value, m_stamp};
                ++m_count;
                return true;
            }
            if (slot.key == key) {
                slot.value = value;
                return false;
            }
        }
    }
    // Room for count keys without growing.
    void reserve(size_t count)
    {
        size_t size = 16;
        while (size < 2 * (count + 1))
            size *= 2;
        if (size > m_slots.size())
            grow(size);
    }
    void clear()
    {
        m_count = 0;
        if (++m_stamp == 0) {
            // The stamps went round: every slot is emptied for real once.
            for (Slot& slot : m_slots)
                slot.stamp = 0;
            m_stamp = 1;
        }
    }

private:
    struct Slot {
        const void* key;
        Value value;
        uint32_t stamp;
    };
    size_t indexOf(const void* key) const
    {
        const uint64_t mixed = (reinterpret_cast<uintptr_t>(key) >> 3) * 0x9E3779B97F4A7C15ull;
        return size_t(mixed >> 32) & (m_slots.size() - 1);
    }
    void grow() { grow(std::max<size_t>(16, m_slots.size() * 2)); }
    void grow(size_t size)
    {
        std::vector<Slot> old(size, Slot{nullptr, Value(), 0});
        old.swap(m_slots);
        const uint32_t stamp = m_stamp;
        m_count = 0;
        for (const Slot& slot : old) {
            if (slot.stamp == stamp)
                set(slot.key, slot.value);
        }
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
    uint32_t m_stamp = 1;
};
