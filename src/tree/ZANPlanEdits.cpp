#include "ZANPlanEdits.h"

#include "ZANPlan.h"
#include "ZANTreeWalk.h"

#include <cstdlib>

using namespace zan_edits;

KO_THREAD_WORD(t_zanEditState) = 0;
KO_THREAD_POINTER(const void*, t_zanEditList) = nullptr;

void zanNoteTreeEdit(const void* what)
{
    zanNoteEvaluationChange();
    const uint64_t state = t_zanEditState;
    if (!(state & runningMask))
        return;
    t_zanEditState = state + oneEdit;
    const uint64_t noted = state >> runningBits;
    const void** list = t_zanEditList;
    if (list && !koThreadUsable(list))
        return;
    // The list's room is the next power of two from its first: it grows when full.
    if (noted == 0 || (noted >= firstEditRoom && (noted & (noted - 1)) == 0)) {
        const uint64_t room = noted ? 2 * noted : firstEditRoom;
        auto* grown = static_cast<const void**>(std::realloc(list, room * sizeof(const void*)));
        if (!grown) {
            std::free(list);
            t_zanEditList = koThreadNone<const void*>();
            return;
        }
        t_zanEditList = list = grown;
    }
    list[noted] = what;
}

void ZANEditWatch::endNoted()
{
    if (koThreadUsable(t_zanEditList))
        std::free(t_zanEditList);
    t_zanEditList = nullptr;
    t_zanEditState = 0;
}

std::pair<const void* const*, size_t> ZANEditWatch::take()
{
    const uint64_t from = m_seen >> runningBits;
    m_seen = t_zanEditState;
    const void** list = t_zanEditList;
    if (list && !koThreadUsable(list)) {
        static const void* const unknown = nullptr;
        return {&unknown, 1};
    }
    return {list + from, size_t((m_seen >> runningBits) - from)};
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
