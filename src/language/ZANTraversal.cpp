// Visiting a parser's tree in pre-, in- or post-order, with an explicit stack so that neither
// long operator chains nor deep nesting need a deep call stack.
#include "ZANParser.h"

#include "tree/ZANOperatorNodes.h"

#include <vector>

namespace {

// One step of a visit: walk a subtree, or report its root node. Each pending node is held, so
// that a host that changes the tree from its callback cannot free a node still to be visited.
struct VisitStep {
    KoComPtr<CZANCustomNode> node;
    bool report;
};

// The steps of visiting node, in visiting order: the node's own report and its operands (or
// parameters) placed as order asks. operands is scratch space.
void expand(CZANCustomNode* node, ZANTraverseOrder order, std::vector<VisitStep>& steps,
            std::vector<CZANCustomNode*>& operands)
{
    operands.clear();
    CZANFuncNode* function = node->funcNodeObj();
    if (function) {
        CZANNodeList* params = function->paramsObj();
        for (int32_t i = 0; i < params->size(); ++i)
            operands.push_back(params->itemObjs(i));
    } else {
        operands.push_back(node->leftChildObj());
        operands.push_back(node->rightChildObj());
    }
    // Where the report goes among the operands: first, between left and right, or last.
    size_t reportAt = 0;
    if (order == toPostOrder)
        reportAt = operands.size();
    else if (order == toInOrder && !function)
        reportAt = 1;
    // Pushed in reverse, so that the first step is on top.
    for (size_t i = operands.size() + 1; i-- > 0;) {
        if (i == reportAt) {
            steps.push_back({KoComPtr<CZANCustomNode>(node), true});
            continue;
        }
        CZANCustomNode* operand = operands[i > reportAt ? i - 1 : i];
        if (operand)
            steps.push_back({KoComPtr<CZANCustomNode>(operand), false});
    }
}

} // namespace

void CZANParser::visitNode(ZANTraverseOrder order, IZANVisitNodeEvent* event, void* info)
{
    if (!m_root || !event || (order != toPreOrder && order != toInOrder && order != toPostOrder))
        return;
    std::vector<VisitStep> steps{{m_root, false}};
    std::vector<CZANCustomNode*> operands;
    while (!steps.empty()) {
        VisitStep step = std::move(steps.back());
        steps.pop_back();
        if (step.report)
            event->onVisitNode(static_cast<IZANNode*>(step.node.get()), info);
        else
            expand(step.node, order, steps, operands);
    }
}
