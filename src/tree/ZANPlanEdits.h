// The tree-edit log of compiled evaluations: while plans run on a thread, the edits that host
// calls make there (zanNoteTreeEdit) are noted, so that a plan can tell whether a host call
// edited its own tree (the rest of the plan may then name freed nodes) or only another one.
#pragma once

#include "ZANTreeEdits.h"

#include <cstddef>
#include <utility>

// What was edited on this thread while compiled evaluations run on it (they may nest: a host
// call may evaluate another parser). Kept until the outermost one ends; each checks what came
// after what it has seen. Plain data (__thread: constant-initialised, reached from other units
// without a wrapper call), so that reaching it costs one read of the thread's storage: the
// list is allocated on the first edit of a run and freed when the runs end.
struct ZANEditLog {
    const void** edited;
    size_t size; // edits noted, or counted when lost
    size_t capacity;
    int running;
    bool lost; // an edit could not be noted (no memory): it may have been of any tree
};
extern __thread ZANEditLog t_zanEditLog __attribute__((tls_model("initial-exec")));

// The edit log's part for one run of a plan that calls the host: what it has checked so far.
class ZANEditWatch {
public:
    ZANEditWatch() : m_checked(t_zanEditLog.size) { ++t_zanEditLog.running; }
    ~ZANEditWatch();
    ZANEditWatch(const ZANEditWatch&) = delete;
    ZANEditWatch& operator=(const ZANEditWatch&) = delete;

    bool unchanged() const { return t_zanEditLog.size == m_checked; }
    // The edits since the last look, marked as seen (a null one: not known).
    std::pair<const void* const*, size_t> take();

private:
    size_t m_checked;
};

// The watch of a plan whose steps call nothing of the host's: nothing to see.
struct ZANNoWatch {};
