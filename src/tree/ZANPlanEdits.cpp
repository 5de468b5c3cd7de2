#include "ZANPlanEdits.h"

#include "ZANPlan.h"
#include "ZANTreeWalk.h"

#include <cstdlib>

std::atomic<uint64_t> g_zanTreeEdits{0};

__thread ZANEditLog t_zanEditLog __attribute__((tls_model("initial-exec"))) = {nullptr, 0, 0, 0, false};

void zanNoteTreeEdit(const void* what)
{
    g_zanTreeEdits.fetch_add(1, std::memory_order_acq_rel);
    ZANEditLog& log = t_zanEditLog;
    if (!log.running)
        return;
    if (!log.lost && log.size == log.capacity) {
        const size_t capacity = log.capacity ? 2 * log.capacity : 16;
        auto* grown = static_cast<const void**>(std::realloc(log.edited, capacity * sizeof(const void*)));
        if (grown) {
            log.edited = grown;
            log.capacity = capacity;
        } else {
            log.lost = true;
        }
    }
    if (log.lost)
        ++log.size;
    else
        log.edited[log.size++] = what;
}

ZANEditWatch::~ZANEditWatch()
{
    ZANEditLog& log = t_zanEditLog;
    if (--log.running == 0 && log.size) {
        std::free(log.edited);
        log = {nullptr, 0, 0, 0, false};
    }
}

std::pair<const void* const*, size_t> ZANEditWatch::take()
{
    const ZANEditLog& log = t_zanEditLog;
    const size_t from = m_checked;
    m_checked = log.size;
    if (log.lost) {
        static const void* const unknown = nullptr;
        return {&unknown, 1};
    }
    return {log.edited + from, log.size - from};
}

namespace {

// Everything whose edit changes the tree of root: its nodes and its calls' parameter lists.
struct MembersStage : ZANWalkStage {
    explicit MembersStage(std::unordered_set<const void*>& into) : members(into) {}
    bool enter(const ZANWalkFrame& frame)
    {
        members.insert(frame.node);
        if (CZANFuncNode* function = frame.node->funcNodeObj())
            members.insert(function->paramsObj());
        return true;
    }
    std::unordered_set<const void*>& members;
};

} // namespace

bool ZANPlan::ownTreeEdited(ZANEditWatch& watch) const
{
    if (m_dropped)
        return true;
    if (watch.unchanged())
        return false;
    // A host call edited a tree on this thread: the plan's own tree only if the edit was of a
    // node of it, a parameter list, or something no longer known. The members are gathered
    // once: the tree is unchanged as long as the plan runs.
    const auto [edits, count] = watch.take();
    if (m_members.empty()) {
        MembersStage stage(m_members);
        zanWalk(m_root, stage);
    }
    for (size_t i = 0; i < count; ++i) {
        if (!edits[i] || m_members.count(edits[i]))
            return true;
    }
    return false;
}
