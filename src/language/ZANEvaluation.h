// How a parser evaluates its bound tree: by the tree walk, or through the tree's compiled plan
// (src/tree/ZANPlan.h) from its second evaluation on. ZANEvaluation owns the tiering, the
// current plan and the plans dropped while they run, the count of runs under way, the fallback
// to the walk and the record of the node that raised; it holds the one copy of the run
// protocol.
//
// A result-only evaluation (runForResult) keeps nothing but the result: a host that reads
// only the result lets the tree's result-only form (src/tree/ZANResultPlan.h) compute it in
// registers, and the other nodes' values are then left as they were. Whenever that form cannot
// serve (the tree has none, a value is not plain, a body raises) the evaluation is the default
// one, so errors, the raising node and the result are as evaluate leaves them.
#pragma once

#include "tree/ZANPlan.h"
#include "tree/ZANResultPlan.h"

#include <zan/ZANInterfaces.h>

#include <atomic>
#include <memory>
#include <vector>

class CZANCustomNode;
class CZANParser;

// How evaluate runs a bound tree: through its compiled plan from the tree's second evaluation
// on (the default: a tree evaluated once is not worth compiling), through the plan from the
// first, or always by walking the tree. Every observable is the same either way.
enum class ZANPlanUse { Tiered, Always, Never };

// The plan use of parsers made from now on (Tiered unless set), for test programs that run
// their whole suite through one path; the library itself never changes it.
void zanSetDefaultPlanUse(ZANPlanUse use);
ZANPlanUse zanDefaultPlanUse();

class ZANEvaluation {
public:
    explicit ZANEvaluation(CZANParser& parser);
    ZANEvaluation(const ZANEvaluation&) = delete;
    ZANEvaluation& operator=(const ZANEvaluation&) = delete;
    ~ZANEvaluation();

    ZANPlanUse planUse() const { return m_use; }
    void setPlanUse(ZANPlanUse use);
    // The plan the last evaluation ran, or null (for tests).
    const ZANPlan* plan() const { return m_plan.get(); }
    // The innermost node whose evaluation raised in the last evaluation, held; null when it
    // ended well.
    CZANCustomNode* raisingNode() const { return m_raisingNode.get(); }

    // Drops the plan: the tree is new, rebound or changed. A plan that runs meanwhile (a host
    // call set another expression, say) is kept until the outermost run ends.
    void forget();

    // Whether runReady takes the commonest case: a current plan, no error of the last
    // evaluation held. What the last evaluation found is kept as the count of changes it was
    // current at (zanTreeEdits), so that this is one comparison; whatever else makes the plan
    // stale (a value callback set, the plan dropped, an error recorded) clears it.
    bool ready() const { return m_readyAt == zanTreeEdits(); }
    // The evaluation when ready: the current plan run.
    void runReady();
    // The same for the owner's plain use entered as slot (ZANParserUse::enterOwned), which it
    // leaves, also when the evaluation raises.
    void runReady(std::atomic<const void*>* slot);
    // The host set another value callback or info: nothing compiled against the old is ready.
    void hostChanged() { m_readyAt = m_resultReadyAt = notReady; }
    // The evaluation of the bound tree in any state: through a current plan (compiled when the
    // plan use calls for one) or by the walk. Raises what the evaluation raises, the root's
    // value marked invalid and the raising node recorded.
    void run();

    // Whether runResultReady takes the commonest result-only case: a current result-only
    // form, no error of the last evaluation held (kept as ready's is).
    bool resultReady() const { return m_resultReadyAt == zanTreeEdits(); }
    // The result-only form run when ready; false when the default evaluation must run instead.
    bool runResultReady() { return m_result->run(); }
    // The same when its result is of the read code wanted (zrcFloat or zrcBoolean), answered
    // through number too.
    bool runNumberReady(uint8_t wanted, double& number)
    {
        return m_result->rootCode() == wanted && m_result->runNumber(number);
    }
    // A result-only evaluation of the bound tree in any state: through its result-only form
    // (compiled as the plan use says: from the second evaluation on by default) or, when that
    // cannot serve, the default evaluation (run).
    void runForResult();

    // Frees what is no longer needed once the parser is done with its tree.
    void clear();

private:
    // The run protocol: plan runs once, a plan that asks the host is counted as running (so
    // that a host call dropping it frees it after the outermost run), a host edit of its tree
    // starts the evaluation again on the walk, and an error is recorded.
    Q_ALWAYS_INLINE void runPlan(ZANPlan* plan);
    // The current plan, compiled anew when the tree or its host changed; null to walk.
    ZANPlan* currentPlan();
    // The walk of the whole tree.
    void walk();
    // walk under the guard, after a host call edited the tree while its plan ran.
    Q_NEVER_INLINE void walkAfterEdit();
    // The end of a run of a plan that asks the host: the plans dropped meanwhile go with the
    // outermost one.
    void endPlanRun()
    {
        if (--m_planRuns == 0 && Q_UNLIKELY(!m_droppedPlans.empty()))
            clearDroppedPlans();
    }
    Q_NEVER_INLINE void clearDroppedPlans();
    // After an evaluation raised: the root's value invalid, the raising node recorded.
    void noteRunError();
    // The same, inside the handler of what the run raised, which then leaves as zanGuard
    // lets it.
    [[noreturn]] Q_NEVER_INLINE void raiseFromRun();

    // What ready and resultReady compare with zanTreeEdits: the count the plan, or the
    // result-only form, was last found current at; notReady when it is not (the count never
    // reaches it).
    static constexpr uint64_t notReady = ~uint64_t(0);
    void noteReady();
    void noteResultReady();

    // The ready words first: the commonest evaluation reads nothing else of the object.
    uint64_t m_readyAt = notReady;
    uint64_t m_resultReadyAt = notReady;
    CZANParser& m_parser;
    ZANPlanUse m_use;
    std::unique_ptr<ZANPlan> m_plan;
    // Plans dropped while they ran, and how many runs of this parser's plans are under way.
    std::vector<std::unique_ptr<ZANPlan>> m_droppedPlans;
    int m_planRuns = 0;
    // Evaluations of the bound tree by the walk since it was bound or last changed.
    int m_walks = 0;
    KoComPtr<CZANCustomNode> m_raisingNode;
    // The result-only form, the result-only evaluations since the tree was bound or last
    // changed, and what a compilation that found no form was made against (none is looked for
    // while that stands).
    std::unique_ptr<ZANResultPlan> m_result;
    int m_resultRuns = 0;
    bool m_noResultForm = false;
    ZANPlanStamp m_noResultFormAt;
};
