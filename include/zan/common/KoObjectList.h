// A growable array of counted object pointers that holds one reference to each non-null entry.
#pragma once

#include "../ZANGlobal.h"

#include <algorithm>
#include <vector>

// Drops a reference the usual way.
struct KoPlainRelease {
    template <class T>
    void operator()(T* object) const
    {
        object->Release();
    }
};

// Indexes are 0-based; an operation given an index outside the list does nothing (at answers
// null). Release says how an entry's reference is dropped.
template <class T, class Release = KoPlainRelease>
class KoInterfaceObjectList {
public:
    KoInterfaceObjectList() = default;
    KoInterfaceObjectList(const KoInterfaceObjectList&) = delete;
    KoInterfaceObjectList& operator=(const KoInterfaceObjectList&) = delete;
    ~KoInterfaceObjectList() { clear(); }

    int32_t count() const { return static_cast<int32_t>(m_items.size()); }
    bool inRange(int32_t index) const { return index >= 0 && index < count(); }
    T* at(int32_t index) const { return inRange(index) ? m_items[index] : nullptr; }

    // Appends item (null allowed) with a reference; answers its index.
    int32_t add(T* item)
    {
        if (item)
            item->AddRef();
        m_items.push_back(item);
        return count() - 1;
    }
    // Inserts before index (index == count() appends).
    void insert(int32_t index, T* item)
    {
        if (index < 0 || index > count())
            return;
        if (item)
            item->AddRef();
        m_items.insert(m_items.begin() + index, item);
    }
    // Removes the entry and drops its reference.
    void Delete(int32_t index)
    {
        if (!inRange(index))
            return;
        T* item = m_items[index];
        m_items.erase(m_items.begin() + index);
        if (item)
            Release()(item);
    }
    // Deletes from the last entry down to the first.
    void clear()
    {
        for (int32_t i = count() - 1; i >= 0; --i)
            Delete(i);
    }
    void exchange(int32_t i, int32_t j)
    {
        if (inRange(i) && inRange(j))
            std::swap(m_items[i], m_items[j]);
    }
    // The first index of item, or -1.
    int32_t indexOf(T* item) const
    {
        const auto found = std::find(m_items.begin(), m_items.end(), item);
        return found == m_items.end() ? -1 : static_cast<int32_t>(found - m_items.begin());
    }
    // Takes the entry out at from and puts it back at to.
    void move(int32_t from, int32_t to)
    {
        if (from == to || !inRange(from) || !inRange(to))
            return;
        T* item = m_items[from];
        m_items.erase(m_items.begin() + from);
        m_items.insert(m_items.begin() + to, item);
    }

private:
    std::vector<T*> m_items;
};
