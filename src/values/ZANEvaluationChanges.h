// The count of changes after which a compiled evaluation made before is not run: edits of trees
// through the node interfaces and changes to a variable table's variables (src/tree/ZANTreeEdits.h),
// and a change of a data type center's ANSI-nulls setting, which compiled evaluations take once.
// Kept here, below the tree, so that the data type center counts its own changes.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<uint64_t> g_zanTreeEdits;

inline uint64_t zanTreeEdits()
{
    return g_zanTreeEdits.load(std::memory_order_acquire);
}

inline void zanNoteEvaluationChange()
{
    g_zanTreeEdits.fetch_add(1, std::memory_order_acq_rel);
}
