// Counts the changes made to trees through the interfaces a host edits them with (children,
// value objects, overloads, parameters, variable names): a compiled evaluation made before a
// change is not run after it. The engine's own building and binding do not count.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<uint64_t> g_zanTreeEdits;

inline uint64_t zanTreeEdits()
{
    return g_zanTreeEdits.load(std::memory_order_acquire);
}

inline void zanNoteTreeEdit()
{
    g_zanTreeEdits.fetch_add(1, std::memory_order_acq_rel);
}
