// The one tree walker, and the tree operations built on it. A walk uses an explicit stack, so
// that neither a long operator chain nor deep nesting needs a deep call stack.
#pragma once

#include "ZANOperatorNodes.h"
#include "common/KoThreadLocal.h"

#include <vector>

// The operands of a node as the walks see them: a function's parameters, else its left and
// right children (a missing one is null). The engine's own classes are read directly, by
// their shape; any other class through its virtual operations.
inline int zanOperandCount(CZANCustomNode* node)
{
    switch (node->shape()) {
    case CZANCustomNode::Shape::Function:
        return static_cast<CZANFuncNode*>(node)->paramsObj()->size();
    case CZANCustomNode::Shape::Other:
        if (CZANFuncNode* function = node->funcNodeObj())
            return function->paramsObj()->size();
        return 2;
    default:
        return 2;
    }
}

inline CZANCustomNode* zanOperandAt(CZANCustomNode* node, int index)
{
    using Shape = CZANCustomNode::Shape;
    switch (node->shape()) {
    case Shape::Var:
    case Shape::Const:
        return nullptr;
    case Shape::Binary: {
        auto* binary = static_cast<CZANBinaryOperatorNode*>(node);
        return index == 0 ? binary->CZANBinaryOperatorNode::leftChildObj()
                          : binary->CZANBinaryOperatorNode::rightChildObj();
    }
    case Shape::LeftParam:
        return index == 0 ? static_cast<CZANUnaryOperatorNode*>(node)->paramObj() : nullptr;
    case Shape::RightParam:
        return index == 1 ? static_cast<CZANUnaryOperatorNode*>(node)->paramObj() : nullptr;
    case Shape::Function:
        return static_cast<CZANFuncNode*>(node)->paramsObj()->itemObjs(index);
    case Shape::Other:
        break;
    }
    if (CZANFuncNode* function = node->funcNodeObj())
        return function->paramsObj()->itemObjs(index);
    return index == 0 ? node->leftChildObj() : node->rightChildObj();
}

// Where a walk stands: the node, the node whose operand it is (null for the root) and its
// operand index there (-1 for the root).
struct ZANWalkFrame {
    CZANCustomNode* node;
    CZANCustomNode* parent;
    int slot;
    // The stage's own note about the node: an enter hook that takes the frame by non-const
    // reference may set it, and the later hooks of the node see it.
    int note = 0;
};

// The hooks of a walk; a stage derives from this and hides what it needs.
struct ZANWalkStage {
    // Whether to take the frame node's operands (a held node keeps it alive during the walk).
    static constexpr bool holdsNodes = false;
    // Before the node's operands; false leaves them out (leave still follows). May take the
    // frame by non-const reference to set its note.
    bool enter(const ZANWalkFrame&) { return true; }
    // Whether operand index of the frame node is walked.
    bool takes(const ZANWalkFrame&, int) { return true; }
    // Between two operands, before operand index (1 and up), whether they are there or not.
    void between(const ZANWalkFrame&, int) {}
    // An operand that is not there (or not taken).
    void absent(const ZANWalkFrame&, int) {}
    // After the node's operands.
    void leave(const ZANWalkFrame&) {}
};

// One entry of a walk's stack: a node with operands still to walk, the operand to walk next,
// the node's operand count and, for stages that hold nodes, the held node.
struct ZANWalkEntry {
    ZANWalkFrame at;
    int next;
    int count;
    KoComPtr<CZANCustomNode> held;
};

// Walks the subtree of root, operands left to right, calling the stage's hooks; stack is the
// walk's storage (empty on entry; whatever capacity it has is reused). Only nodes with
// operands to walk go on the stack: a leaf is entered and left at once.
template <class Stage>
void zanWalk(CZANCustomNode* root, Stage& stage, std::vector<ZANWalkEntry>& stack)
{
    // Inlined at both uses: a call per node costs more than the copy.
    auto visit = [&stack, &stage](CZANCustomNode* node, CZANCustomNode* parent, int slot) KO_INLINE_LAMBDA {
        ZANWalkFrame at{node, parent, slot};
        KoComPtr<CZANCustomNode> held;
        if constexpr (Stage::holdsNodes)
            held = node;
        const int count = stage.enter(at) ? zanOperandCount(node) : 0;
        if (count > 0)
            stack.push_back({at, 0, count, std::move(held)});
        else
            stage.leave(at);
    };
    visit(root, nullptr, -1);
    while (!stack.empty()) {
        ZANWalkEntry& top = stack.back();
        if (top.next < top.count) {
            const int index = top.next++;
            const ZANWalkFrame at = top.at;
            if (index > 0)
                stage.between(at, index);
            CZANCustomNode* operand = zanOperandAt(at.node, index);
            if (operand && stage.takes(at, index))
                visit(operand, at.node, index);
            else
                stage.absent(at, index);
            continue;
        }
        const ZANWalkFrame at = top.at;
        // Held until the hook has run.
        KoComPtr<CZANCustomNode> held;
        if constexpr (Stage::holdsNodes)
            held = std::move(top.held);
        stack.pop_back();
        stage.leave(at);
    }
}

// The same with a stack of its own.
template <class Stage>
void zanWalk(CZANCustomNode* root, Stage& stage)
{
    std::vector<ZANWalkEntry> stack;
    zanWalk(root, stage, stack);
}

struct ZANWalkLevel;
struct ZANWalkLevels;

// A walk stack of the thread's for as long as the lease lasts, emptied when it ends and kept
// for the thread's next walk (up to keptEntries), so that a walk allocates nothing; a walk
// started meanwhile (from a host call in a stage's hook) leases the next one.
class ZANWalkStackLease {
public:
    ZANWalkStackLease();
    ~ZANWalkStackLease();
    ZANWalkStackLease(const ZANWalkStackLease&) = delete;
    ZANWalkStackLease& operator=(const ZANWalkStackLease&) = delete;

    std::vector<ZANWalkEntry>& stack() const;

    // A stack as deep as a chain of 262,144 operators (10 MB) is kept between walks: freeing it
    // and growing it again at every evaluation would cost more than walking a long left-deep
    // chain itself (BM_Evaluate over the chains of tree_bench).
    static constexpr size_t keptEntries = size_t(1) << 18;

private:
    ZANWalkLevels& m_levels;
    ZANWalkLevel* m_level;
};

// Drops one reference to node. When that destroys the node, the references its destructor
// drops in turn (children, parameters) are queued and dropped by the same loop instead of
// recursing. Every node and node list releases its children through this.
void zanReleaseNode(CZANCustomNode* node);

// For the parser taking down a tree it built, whose every node only it holds (by its record of
// the nodes and by the node's parent): the operand link from parent to child cut and child's
// count dropped without an atomic read-modify-write. False, changing nothing, where parent does
// not hold child as an operator's operand (a function's parameter).
bool zanCutUnsharedLink(CZANCustomNode* parent, CZANCustomNode* child);

// Evaluates the subtree of start children first, left before right. An operator that
// evaluates its own operands (customExecuteParams) gets them unevaluated, and a function node
// evaluates its parameters itself. When a node's evaluation raises, start's value is marked
// invalid and the error propagates.
void zanEvaluateTree(CZANCustomNode* start);

// Records node as the innermost raising node unless one is recorded already (what the
// evaluation walk does for a node whose evaluation raised).
void zanNoteRaisingNode(CZANCustomNode* node);

// The subtree written back as text, built in one buffer; event may translate tokens.
KoString zanWriteTree(CZANCustomNode* root, IZANTransTokenEvent* event, void* info);

// What a copy of a subtree does beyond the copy: told each node and its copy, once the copy is
// attached to its parent's copy.
class ZANCopyHook {
public:
    virtual void copied(CZANCustomNode* node, CZANCustomNode* copy) = 0;

protected:
    ~ZANCopyHook() = default;
};

// A copy of the subtree (no reference added to the result), made without counting as an edit
// of a tree; hook, when given, sees each node copied. What was copied is freed when the hook or
// a copy raises.
CZANCustomNode* zanCloneTree(CZANCustomNode* root, ZANCopyHook* hook = nullptr);

// The record behind zanTakeRaisingNode and zanNoteRaisingNode, read at the start of every
// evaluation.
extern KO_THREAD_POINTER(CZANCustomNode, t_zanRaisingNode);

// The innermost node whose evaluation raised on this thread since the last call, or
// null; clears it. No reference is added: the caller holds the tree.
inline CZANCustomNode* zanTakeRaisingNode()
{
    CZANCustomNode* node = t_zanRaisingNode;
    if (node)
        t_zanRaisingNode = nullptr;
    return node;
}
