// Visiting a parser's tree in pre-, in- or post-order.
#include "ZANParser.h"

#include "tree/ZANTreeWalk.h"

#include <zan/ZANException.h>

namespace {

// Each node on the walk's path is held, so that a host that changes the tree from its
// callback cannot free a node still being walked. In order, a function reports before its
// parameters and any other node between its left and right operands.
struct VisitStage : ZANWalkStage {
    static constexpr bool holdsNodes = true;
    ZANTraverseOrder order;
    IZANVisitNodeEvent* event;
    void* info;
    VisitStage(ZANTraverseOrder o, IZANVisitNodeEvent* e, void* i) : order(o), event(e), info(i) {}

    void report(CZANCustomNode* node) { event->onVisitNode(static_cast<IZANNode*>(node), info); }
    bool enter(const ZANWalkFrame& frame)
    {
        if (order == toPreOrder || (order == toInOrder && frame.node->funcNodeObj()))
            report(frame.node);
        return true;
    }
    void between(const ZANWalkFrame& frame, int index)
    {
        if (order == toInOrder && index == 1 && !frame.node->funcNodeObj())
            report(frame.node);
    }
    void leave(const ZANWalkFrame& frame)
    {
        if (order == toPostOrder)
            report(frame.node);
    }
};

} // namespace

void CZANParser::visitNode(ZANTraverseOrder order, IZANVisitNodeEvent* event, void* info)
{
    const Use use(*this);
    if (!m_root || !event || (order != toPreOrder && order != toInOrder && order != toPostOrder))
        return;
    VisitStage stage(order, event, info);
    KoComPtr<CZANCustomNode> root = m_root;
    zanGuard([&] { zanWalk(root.get(), stage); });
}
