#include "ZANTreeWalk.h"
#include "ZANConstNode.h"
#include "common/KoThreadLocal.h"

#include <memory>
#include <new>
#include <utility>
#include <vector>

// The innermost node whose evaluation raised on this thread since the last clear.
KO_THREAD_POINTER(CZANCustomNode, t_zanRaisingNode) = nullptr;

namespace {

// The storage of the release queue, kept for the thread's next release up to a modest size:
// most releases drop a node or two, and a tree's nodes each drop their children in turn.
using ReleaseQueue = std::vector<CZANCustomNode*>;

// The thread's release state in one word, read at every release. While a release loop runs:
// the queue it drains, tagged with the low bit (the releases that destructors make land in it;
// only the outermost call drains). Between loops: the storage kept for the next one, or 0
// before the thread's first, or noSpareQueue when there is none to keep (no memory, or the
// thread's end freed it: a release made while the thread's objects are destroyed finds none
// instead of a destroyed vector).
KO_THREAD_WORD(t_releases) = 0;
constexpr uint64_t draining = 1;
constexpr uint64_t noSpareQueue = 2;

// The kept storage of an idle state, made on the thread's first release and freed at its end;
// null when the thread cannot have one (it then releases with a queue of its own each time).
ReleaseQueue* spareQueue(uint64_t idle)
{
    if (idle == noSpareQueue)
        return nullptr;
    if (idle)
        return reinterpret_cast<ReleaseQueue*>(uintptr_t(idle));
    static KoThreadEnd end([](void* queue) {
        t_releases = noSpareQueue;
        delete static_cast<ReleaseQueue*>(queue);
    });
    return end.make<ReleaseQueue>();
}

uint64_t idleState(ReleaseQueue* spare)
{
    return spare ? uint64_t(reinterpret_cast<uintptr_t>(spare)) : noSpareQueue;
}

constexpr size_t keptReleaseEntries = 4096;

} // namespace

void zanReleaseNode(CZANCustomNode* node)
{
    if (!node)
        return;
    // A node still held elsewhere only loses a reference: nothing to queue. (Should another
    // thread drop its last one meanwhile, the node's own releases still go through here.)
    if (node->refCount() > 1) {
        node->Release();
        return;
    }
    const uint64_t state = t_releases;
    if (state & draining) {
        try {
            reinterpret_cast<ReleaseQueue*>(uintptr_t(state - draining))->push_back(node);
        } catch (const std::bad_alloc&) {
            // No memory left to queue it (a destructor cannot raise): released at once.
            node->Release();
        }
        return;
    }
    ReleaseQueue queue;
    ReleaseQueue* kept = spareQueue(state);
    if (kept)
        queue.swap(*kept);
    try {
        queue.push_back(node);
    } catch (const std::bad_alloc&) {
        t_releases = idleState(kept);
        node->Release();
        return;
    }
    t_releases = uint64_t(reinterpret_cast<uintptr_t>(&queue)) | draining;
    while (!queue.empty()) {
        CZANCustomNode* next = queue.back();
        queue.pop_back();
        next->Release();
    }
    t_releases = idleState(kept);
    if (kept && kept->capacity() == 0 && queue.capacity() <= keptReleaseEntries)
        kept->swap(queue);
}

bool zanCutUnsharedLink(CZANCustomNode* parent, CZANCustomNode* child)
{
    using Shape = CZANCustomNode::Shape;
    switch (parent->shape()) {
    case Shape::Binary:
    case Shape::LeftParam:
    case Shape::RightParam:
        break;
    default:
        return false;
    }
    if (parent->leftChildObj() == child)
        parent->setLeftChildObj(nullptr);
    else if (parent->rightChildObj() == child)
        parent->setRightChildObj(nullptr);
    else
        return false;
    child->setParentObj(nullptr);
    child->dropUnsharedReference();
    return true;
}

namespace {

// Evaluation: an operator's operands before the operator; a function node and an operator
// that evaluates its own operands take the place of their whole subtree. The note keeps what
// enter found, so that leave asks the node nothing more.
struct EvaluateStage : ZANWalkStage {
    // var and binary: the engine's own classes, called directly.
    enum Note { leaf, walked, own, var, binary };

    bool enter(ZANWalkFrame& frame)
    {
        CZANCustomNode* node = frame.node;
        switch (node->shape()) {
        case CZANCustomNode::Shape::Var:
            frame.note = var;
            return false;
        case CZANCustomNode::Shape::Binary:
            frame.note = static_cast<CZANBinaryOperatorNode*>(node)->CZANBinaryOperatorNode::evaluatesOwnOperands()
                ? own
                : binary;
            return frame.note == binary;
        default:
            break;
        }
        CZANOperatorNode* op = node->operatorNodeObj();
        frame.note = !op ? leaf : op->evaluatesOwnOperands() ? own : walked;
        return frame.note == walked;
    }
    void leave(const ZANWalkFrame& frame)
    {
        try {
            switch (frame.note) {
            case var:
                static_cast<CZANVarNode*>(frame.node)->CZANVarNode::evaluate();
                break;
            case binary:
                static_cast<CZANBinaryOperatorNode*>(frame.node)->CZANBinaryOperatorNode::evaluateExcluding();
                break;
            case leaf:
                frame.node->evaluate();
                break;
            case own:
                frame.node->operatorNodeObj()->evaluateIncluding();
                break;
            default:
                frame.node->operatorNodeObj()->evaluateExcluding();
                break;
            }
        } catch (...) {
            // A body that evaluates its operands itself sees theirs raise first: the innermost
            // node is kept.
            if (!t_zanRaisingNode)
                t_zanRaisingNode = frame.node;
            throw;
        }
    }
};

// The first character node writes: a parenthesis, or the first of the token of its leftmost
// part.
QChar firstWritten(CZANCustomNode* node)
{
    while (node) {
        if (node->bracketCount() > 0)
            return QLatin1Char('(');
        if (node->nodeType() == ntBinaryOperator || node->nodeType() == ntLeftParamUnaryOperator) {
            node = node->leftChildObj();
            continue;
        }
        const KoString token = node->token();
        return token.isEmpty() ? QChar() : token.at(0);
    }
    return QChar();
}

// Whether a prefix symbol written right before c would join it into another token: a sign
// before a numeral reads as a negative literal (- 1 -> -1), two signs as one symbol run
// (- -1 -> --1), a sign before 64Not as a number.
bool joinsPrefixSymbol(QChar c)
{
    if (c.isNull() || c.isSpace() || c.isLetter() || c == QLatin1Char('_'))
        return false;
    switch (c.unicode()) {
    case '(':
    case '[':
    case '\'':
    case '"':
        return false;
    default:
        return true; // a digit, a point, a sign or any other symbol
    }
}

// Writing back: each node's text around and between its operands, into one buffer.
struct WriteStage : ZANWalkStage {
    WriteStage(IZANTransTokenEvent* event, void* info) : m_event(event), m_info(info) {}

    bool enter(const ZANWalkFrame& frame)
    {
        CZANCustomNode* node = frame.node;
        m_tokens.push_back(node->token());
        KoString& token = m_tokens.back();
        if (m_event)
            m_event->onTransToken(node, &token, m_info);
        const int brackets = node->bracketCount();
        if (CZANOperatorNode* op = node->operatorNodeObj()) {
            switch (node->nodeType()) {
            case ntBinaryOperator:
            case ntLeftParamUnaryOperator:
                m_out += KoString(brackets, QLatin1Char('('));
                return true;
            case ntRightParamUnaryOperator:
                m_out += KoString(brackets, QLatin1Char('('));
                m_out += token;
                if (static_cast<CZANUnaryOperatorNode*>(op)->spacedToken()
                    || joinsPrefixSymbol(firstWritten(node->rightChildObj())))
                    m_out += QLatin1Char(' ');
                return true;
            default:
                break;
            }
        } else if (CZANFuncNode* function = node->funcNodeObj()) {
            if (function->showResultOnly() || function->paramCount() == 0) {
                m_out += token;
                return false;
            }
            m_out += token;
            m_out += QLatin1Char('(');
            return true;
        }
        m_out += node->addStrBracketByBracketCount(token);
        return false;
    }
    void between(const ZANWalkFrame& frame, int)
    {
        if (frame.node->funcNodeObj()) {
            m_out += QStringLiteral(", ");
        } else if (frame.node->nodeType() == ntBinaryOperator) {
            m_out += QLatin1Char(' ');
            m_out += m_tokens.back();
            m_out += QLatin1Char(' ');
        }
    }
    void leave(const ZANWalkFrame& frame)
    {
        CZANCustomNode* node = frame.node;
        const KoString token = std::move(m_tokens.back());
        m_tokens.pop_back();
        if (node->funcNodeObj()) {
            if (!node->funcNodeObj()->showResultOnly() && node->funcNodeObj()->paramCount() > 0)
                m_out += QLatin1Char(')');
            return;
        }
        CZANOperatorNode* op = node->operatorNodeObj();
        if (!op)
            return;
        const KoString close(node->bracketCount(), QLatin1Char(')'));
        switch (node->nodeType()) {
        case ntBinaryOperator:
        case ntRightParamUnaryOperator:
            m_out += close;
            break;
        case ntLeftParamUnaryOperator:
            if (static_cast<CZANUnaryOperatorNode*>(op)->spacedToken())
                m_out += QLatin1Char(' ');
            m_out += token;
            m_out += close;
            break;
        default:
            break;
        }
    }

    KoString m_out;

private:
    IZANTransTokenEvent* m_event;
    void* m_info;
    // The (translated) tokens of the nodes being written, innermost last.
    std::vector<KoString> m_tokens;
};

// Cloning: each node copied alone (CZANCustomNode::clone does not descend) and attached to
// its parent's copy in the operand's place.
struct CloneStage : ZANWalkStage {
    explicit CloneStage(ZANCopyHook* hook) : m_hook(hook) {}

    bool enter(const ZANWalkFrame& frame)
    {
        CZANCustomNode* copy = frame.node->CZANCustomNode::clone();
        if (m_copies.empty())
            m_root = copy;
        else
            attach(frame.slot, copy);
        if (CZANFuncNode* function = frame.node->funcNodeObj())
            copy->funcNodeObj()->setShowResultOnly(function->showResultOnly());
        m_copies.push_back(copy);
        if (m_hook)
            m_hook->copied(frame.node, copy);
        return true;
    }
    // A function's missing parameter stays missing in the copy.
    void absent(const ZANWalkFrame& frame, int)
    {
        if (frame.node->funcNodeObj())
            m_copies.back()->funcNodeObj()->addParamObj(nullptr);
    }
    void leave(const ZANWalkFrame&) { m_copies.pop_back(); }

    CZANCustomNode* m_root = nullptr;

private:
    // An operator's operand through the operator's own attach, not the interface's setters,
    // which count as a host's edit of a tree (the copy is new: no compiled form has seen it).
    void attach(int slot, CZANCustomNode* copy)
    {
        CZANCustomNode* parent = m_copies.back();
        if (CZANFuncNode* function = parent->funcNodeObj())
            function->addParamObj(copy);
        else if (CZANOperatorNode* op = parent->operatorNodeObj())
            slot == 0 ? op->attachLeft(copy, false) : op->attachRight(copy, false);
        else if (slot == 0)
            parent->setLeftChild(copy);
        else
            parent->setRightChild(copy);
    }

    ZANCopyHook* m_hook;
    // The copies of the nodes being walked, innermost last.
    std::vector<CZANCustomNode*> m_copies;
};

} // namespace

// The walks' stacks of this thread, one per nesting level: a function node evaluates its
// parameters, each through a walk of its own, while the walk that reached the function waits;
// a host call from a binding walk may evaluate. Kept from one evaluation to the next, so that evaluating a tree again
// allocates nothing; a stack that grew past keptEntries (a very deep tree) is freed when its
// walk ends rather than held for the life of the thread.
struct ZANWalkLevel {
    std::vector<ZANWalkEntry> stack;
    ZANWalkLevel* outer = nullptr;
    std::unique_ptr<ZANWalkLevel> inner;
};

// This thread's levels: the outermost, kept from the thread's first evaluation to its end, and
// the level of the innermost walk running (null when none runs).
struct ZANWalkLevels {
    ZANWalkLevel outermost;
    ZANWalkLevel* current = nullptr;
};
namespace {

KO_THREAD_POINTER(ZANWalkLevels, t_levels) = nullptr;

// Frees a thread's levels at its end, one at a time, outermost first: no chain of destructors
// as deep as the nesting.
void freeLevels(void* levels)
{
    t_levels = nullptr;
    std::unique_ptr<ZANWalkLevels> own(static_cast<ZANWalkLevels*>(levels));
    std::unique_ptr<ZANWalkLevel> level = std::move(own->outermost.inner);
    while (level)
        level = std::move(level->inner);
}

// The thread's levels, made on its first evaluation and freed at its end. Without memory for
// them the evaluation raises as any allocation does.
Q_NEVER_INLINE ZANWalkLevels& createLevels()
{
    static KoThreadEnd end(freeLevels);
    ZANWalkLevels* levels = end.make<ZANWalkLevels>();
    if (!levels)
        throw std::bad_alloc();
    t_levels = levels;
    return *levels;
}

// The thread's levels, looked up once per walk.
ZANWalkLevels& threadLevels()
{
    if (ZANWalkLevels* levels = t_levels)
        return *levels;
    return createLevels();
}

} // namespace

ZANWalkStackLease::ZANWalkStackLease() : m_levels(threadLevels())
{
    ZANWalkLevel* outer = m_levels.current;
    if (!outer) {
        m_level = &m_levels.outermost;
    } else {
        if (!outer->inner) {
            outer->inner.reset(new ZANWalkLevel());
            outer->inner->outer = outer;
        }
        m_level = outer->inner.get();
    }
    m_levels.current = m_level;
}

ZANWalkStackLease::~ZANWalkStackLease()
{
    m_level->stack.clear();
    if (m_level->stack.capacity() > keptEntries)
        std::vector<ZANWalkEntry>().swap(m_level->stack);
    m_levels.current = m_level->outer;
}

std::vector<ZANWalkEntry>& ZANWalkStackLease::stack() const
{
    return m_level->stack;
}

void zanNoteRaisingNode(CZANCustomNode* node)
{
    if (!t_zanRaisingNode)
        t_zanRaisingNode = node;
}

void zanEvaluateTree(CZANCustomNode* start)
{
    EvaluateStage stage;
    try {
        const ZANWalkStackLease lease;
        zanWalk(start, stage, lease.stack());
    } catch (...) {
        if (CZANCustomData* value = start->dataObj())
            value->setIsInvalid(true);
        throw;
    }
}

KoString zanWriteTree(CZANCustomNode* root, IZANTransTokenEvent* event, void* info)
{
    WriteStage stage(event, info);
    zanWalk(root, stage);
    return std::move(stage.m_out);
}

CZANCustomNode* zanCloneTree(CZANCustomNode* root, ZANCopyHook* hook)
{
    CloneStage stage(hook);
    try {
        zanWalk(root, stage);
    } catch (...) {
        // The copy has no holder yet: take one reference and drop it to free what was built.
        if (CZANCustomNode* copy = stage.m_root) {
            copy->AddRef();
            zanReleaseNode(copy);
        }
        throw;
    }
    return stage.m_root;
}
