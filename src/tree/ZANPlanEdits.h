// The tree-edit log of compiled evaluations: while plans run on a thread, the edits that host
// calls make there (zanNoteTreeEdit) are noted, so that a plan can tell whether a host call
// edited its own tree (the rest of the plan may then name freed nodes) or only another one.
#pragma once

#include "ZANTreeEdits.h"
#include "common/KoThreadLocal.h"

#include <cstddef>
#include <cstdint>
#include <utility>

// What was edited on this thread while compiled evaluations run on it (they may nest: a host
// call may evaluate another parser). Kept until the outermost one ends; each checks what came
// after what it has seen. The state is one per-thread word, so that a run looks for edits with
// one read of the thread's storage: the count of runs under way in its low bits, above them the
// count of edits noted since the outermost began. The edits are listed in storage allocated on
// the first one and freed when the runs end; koThreadNone in place of the list when it could
// not grow (no memory): an edit may then have been of any tree.
namespace zan_edits {
constexpr int runningBits = 24;
constexpr uint64_t runningMask = (uint64_t(1) << runningBits) - 1;
constexpr uint64_t oneEdit = uint64_t(1) << runningBits;
constexpr uint64_t firstEditRoom = 16;
} // namespace zan_edits
extern KO_THREAD_WORD(t_zanEditState);
extern KO_THREAD_POINTER(const void*, t_zanEditList);

// The edit log's part for one run of a plan that calls the host: what it has checked so far.
class ZANEditWatch {
public:
    ZANEditWatch() : m_seen(t_zanEditState += 1) {}
    ~ZANEditWatch()
    {
        const uint64_t state = t_zanEditState -= 1;
        // The last run ended after edits were noted: the list goes.
        if (Q_UNLIKELY(!(state & zan_edits::runningMask) && state))
            endNoted();
    }
    ZANEditWatch(const ZANEditWatch&) = delete;
    ZANEditWatch& operator=(const ZANEditWatch&) = delete;

    // No edit since the last look (the runs that began since have ended).
    bool unchanged() const { return t_zanEditState == m_seen; }
    // The edits since the last look, marked as seen (a null one: not known).
    std::pair<const void* const*, size_t> take();

private:
    Q_NEVER_INLINE static void endNoted();

    uint64_t m_seen; // the state at the last look
};

// The watch of a plan whose instructions call nothing of the host's: nothing to see.
struct ZANNoWatch {};
