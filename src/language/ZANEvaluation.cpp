#include "ZANEvaluation.h"

#include "ZANParser.h"
#include "ZANParserUse.h"
#include "tree/ZANTreeWalk.h"

#include <zan/ZANException.h>

namespace {

std::atomic<ZANPlanUse> g_defaultPlanUse{ZANPlanUse::Tiered};

} // namespace

void zanSetDefaultPlanUse(ZANPlanUse use)
{
    g_defaultPlanUse.store(use, std::memory_order_relaxed);
}

ZANPlanUse zanDefaultPlanUse()
{
    return g_defaultPlanUse.load(std::memory_order_relaxed);
}

ZANEvaluation::ZANEvaluation(CZANParser& parser) : m_parser(parser), m_use(zanDefaultPlanUse()) {}

ZANEvaluation::~ZANEvaluation()
{
    clear();
}

void ZANEvaluation::clear()
{
    m_readyAt = m_resultReadyAt = notReady;
    m_result.reset();
    m_plan.reset();
    m_droppedPlans.clear();
    m_raisingNode.Release();
}

void ZANEvaluation::setPlanUse(ZANPlanUse use)
{
    m_use = use;
    forget();
}

void ZANEvaluation::forget()
{
    m_readyAt = m_resultReadyAt = notReady;
    if (m_plan && m_planRuns > 0) {
        m_plan->drop();
        m_droppedPlans.push_back(std::move(m_plan));
    }
    m_plan.reset();
    m_walks = 0;
    m_result.reset();
    m_resultRuns = 0;
    m_noResultForm = false;
}

ZANPlan* ZANEvaluation::currentPlan()
{
    if (m_plan) {
        if (m_plan->isCurrent(m_parser.valueEvent(), m_parser.valueInfo()))
            return m_plan.get();
        forget();
    }
    if (m_use == ZANPlanUse::Never)
        return nullptr;
    // A tree evaluated once is not worth compiling: the first evaluation walks it.
    if (m_use == ZANPlanUse::Tiered && m_walks++ == 0)
        return nullptr;
    m_plan = ZANPlan::compile(m_parser.rootObj(), &m_parser, m_parser.valueEvent(), m_parser.valueInfo(),
                              m_parser.parsedNodeCount());
    return m_plan.get();
}

inline void ZANEvaluation::runPlan(ZANPlan* plan)
{
    if (plan->hostFree()) {
        try {
            plan->run();
        } catch (...) {
            raiseFromRun();
        }
        return;
    }
    // A plan that asks the host, which may drop it meanwhile: it is kept until the outermost
    // run of this parser ends.
    ++m_planRuns;
    try {
        plan->run();
    } catch (const ZANPlanStale&) {
        // A host call edited the tree or dropped the plan: the walk takes it from the start.
        forget();
        endPlanRun();
        walkAfterEdit();
        return;
    } catch (...) {
        endPlanRun();
        raiseFromRun();
    }
    endPlanRun();
}

void ZANEvaluation::noteReady()
{
    m_readyAt = m_plan && !m_raisingNode && m_plan->isCurrent(m_parser.valueEvent(), m_parser.valueInfo())
                    ? m_plan->stampedAt()
                    : notReady;
}

void ZANEvaluation::noteResultReady()
{
    m_resultReadyAt = m_result && !m_raisingNode && m_result->isCurrent(m_parser.valueEvent(), m_parser.valueInfo())
                          ? m_result->stampedAt()
                          : notReady;
}

void ZANEvaluation::runReady()
{
    zanTakeRaisingNode(); // what an earlier caught error left
    runPlan(m_plan.get());
}

void ZANEvaluation::runReady(std::atomic<const void*>* slot)
{
    const ZANParserUse::Owned use(slot);
    zanTakeRaisingNode();
    runPlan(m_plan.get());
}

void ZANEvaluation::run()
{
    if (m_raisingNode)
        m_raisingNode.Release();
    zanTakeRaisingNode();
    if (ZANPlan* plan = currentPlan()) {
        runPlan(plan);
        noteReady();
        return;
    }
    walk();
}

void ZANEvaluation::runForResult()
{
    IZANQueryVarValueEvent* const event = m_parser.valueEvent();
    void* const info = m_parser.valueInfo();
    if (m_result && !m_result->isCurrent(event, info))
        m_result.reset();
    if (!m_result && m_use != ZANPlanUse::Never && !(m_noResultForm && m_noResultFormAt.current(event, info))
        && (m_use == ZANPlanUse::Always || m_resultRuns++ > 0)) {
        m_result = ZANResultPlan::compile(m_parser.rootObj(), &m_parser, event, info);
        m_noResultForm = !m_result;
        if (m_noResultForm)
            m_noResultFormAt = ZANPlanStamp::take(event, info);
    }
    if (m_result && !m_raisingNode && m_result->run()) {
        noteResultReady();
        return;
    }
    run();
}

void ZANEvaluation::walk()
{
    CZANCustomNode* root = m_parser.rootObj();
    if (!root)
        return;
    try {
        if (root->dataObj())
            static_cast<IZANNode*>(root)->setIsInvalid(false);
        static_cast<IZANNode*>(root)->evaluate();
    } catch (...) {
        noteRunError();
        throw;
    }
}

void ZANEvaluation::walkAfterEdit()
{
    zanGuard([&] {
        if (m_raisingNode)
            m_raisingNode.Release();
        zanTakeRaisingNode();
        walk();
    });
}

void ZANEvaluation::clearDroppedPlans()
{
    m_droppedPlans.clear();
}

// What an evaluation that raised leaves: the root's value invalid, and the raising node
// recorded when it is one of the parsed text's.
void ZANEvaluation::noteRunError()
{
    m_readyAt = m_resultReadyAt = notReady;
    CZANCustomNode* root = m_parser.rootObj();
    if (root && root->dataObj())
        static_cast<IZANNode*>(root)->setIsInvalid(true);
    // Only a node of the parsed text, which the parser holds: the record may be older than
    // this tree when an error was caught on the way (simplification catches some). The walk
    // records the nodes below the root; the root (a variable, a call) raised itself when none is.
    CZANCustomNode* raising = zanTakeRaisingNode();
    if (!raising)
        raising = root;
    if (m_parser.isParsedNode(raising))
        m_raisingNode = KoComPtr<CZANCustomNode>(raising);
}

void ZANEvaluation::raiseFromRun()
{
    noteRunError();
    zanGuard([] { throw; });
    Q_UNREACHABLE(); // the work rethrows, and zanGuard lets nothing return
}
