// Where the cells of a list's items live: in blocks the list owns, side by side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace zanlist {

// The storage of the cells a list makes itself.
//
// A list filled in one go (a range, a copy, a sort) takes one block of exactly its size; items
// added one by one take the next cell of the last block, and a full block is followed by one as
// large as all before it. A cell given back (an item deleted) is the next one taken. When every
// cell has been given back at once (the list emptied), the largest block stays for the next
// fill and the others are freed, as the item vector keeps its capacity.
//
// The item vector is the host's to read and rearrange: an item pointer that is not one of the
// store's (a host appended a cell of its own, made with new) is freed with delete, as every
// cell was before cells came in blocks. A cell of the store must not be freed by anyone else,
// nor moved into another list.
template <class T>
class CellStore {
public:
    CellStore() = default;
    CellStore(const CellStore&) = delete;
    CellStore& operator=(const CellStore&) = delete;
    // The cells must have been given back (or be trivially destructible).
    ~CellStore()
    {
        freeBlock(m_first);
        for (Block& block : m_more)
            freeBlock(block);
    }

    // Storage for one cell, not yet constructed.
    T* take()
    {
        if (!m_free.empty()) {
            T* cell = m_free.back();
            m_free.pop_back();
            return cell;
        }
        Block* last = &lastBlock();
        if (last->used == last->capacity)
            last = &grow(std::max<size_t>(minimumBlock, m_capacity));
        return last->cells + last->used++;
    }

    // Storage for count cells side by side, not yet constructed. Cells of the run that are not
    // used are handed back with unused.
    T* takeRun(size_t count)
    {
        Block* last = &lastBlock();
        if (last->capacity - last->used < count)
            last = &grow(count);
        T* run = last->cells + last->used;
        last->used += count;
        return run;
    }
    // The last count cells of the run taken last were not used.
    void unused(size_t count) { lastBlock().used -= count; }

    // Room for count more cells side by side in the last block.
    void reserve(size_t count)
    {
        Block& last = lastBlock();
        if (last.capacity - last.used < count)
            grow(count);
    }

    bool owns(const void* item) const
    {
        if (m_first.holds(item))
            return true;
        for (auto block = m_more.rbegin(); block != m_more.rend(); ++block) {
            if (block->holds(item))
                return true;
        }
        return false;
    }

    // Frees the cell of one item.
    void give(void* item)
    {
        T* cell = static_cast<T*>(item);
        if (!owns(item)) {
            delete cell;
            return;
        }
        cell->~T();
        try {
            m_free.push_back(cell);
        } catch (...) {
            // Not kept for reuse: the cell comes back when the store is emptied.
        }
    }

    // Frees the cells of every non-null item pointer from first to last and takes all storage
    // back (the largest block stays). The pointers are left as they were.
    void giveAll(void* const* first, void* const* last)
    {
        if (isEmpty()) {
            // No cell is the store's: whatever is there is a host's own.
            for (; first != last; ++first)
                delete static_cast<T*>(*first);
            return;
        }
        for (; first != last; ++first) {
            if (void* item = *first) {
                if (!owns(item))
                    delete static_cast<T*>(item);
                else if constexpr (!std::is_trivially_destructible_v<T>)
                    static_cast<T*>(item)->~T();
            }
        }
        keepLargest();
    }

    // Whether the store has handed out no cell since it was last emptied.
    bool isEmpty() const
    {
        if (m_first.used)
            return false;
        for (const Block& block : m_more) {
            if (block.used)
                return false;
        }
        return true;
    }

private:
    struct Block {
        T* cells = nullptr;
        size_t capacity = 0;
        size_t used = 0;

        bool holds(const void* item) const
        {
            const auto at = reinterpret_cast<uintptr_t>(item) - reinterpret_cast<uintptr_t>(cells);
            return at < used * sizeof(T);
        }
    };

    // The first block of a list filled one item at a time.
    static constexpr size_t minimumBlock = 4;

    Block& lastBlock() { return m_more.empty() ? m_first : m_more.back(); }

    Block& grow(size_t capacity)
    {
        Block block;
        block.cells = std::allocator<T>().allocate(capacity);
        block.capacity = capacity;
        if (!m_first.cells) {
            m_first = block;
            m_capacity = capacity;
            return m_first;
        }
        try {
            m_more.push_back(block);
        } catch (...) {
            std::allocator<T>().deallocate(block.cells, capacity);
            throw;
        }
        m_capacity += capacity;
        return m_more.back();
    }

    static void freeBlock(Block& block)
    {
        if (block.cells)
            std::allocator<T>().deallocate(block.cells, block.capacity);
        block = Block();
    }

    void keepLargest()
    {
        m_free.clear();
        Block* largest = &m_first;
        for (Block& block : m_more) {
            if (block.capacity > largest->capacity)
                largest = &block;
        }
        if (largest != &m_first)
            std::swap(*largest, m_first);
        for (Block& block : m_more)
            freeBlock(block);
        m_more.clear();
        m_first.used = 0;
        m_capacity = m_first.capacity;
    }

    Block m_first;
    std::vector<Block> m_more;
    // The cells of every block.
    size_t m_capacity = 0;
    std::vector<T*> m_free;
};

} // namespace zanlist
