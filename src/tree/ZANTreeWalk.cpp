#include "ZANTreeWalk.h"
#include "ZANOperatorNodes.h"

#include <utility>
#include <vector>

void zanReleaseNode(CZANCustomNode* node)
{
    // While a release loop runs on this thread, the releases that destructors make land in its
    // queue; only the outermost call drains.
    thread_local std::vector<CZANCustomNode*>* pending = nullptr;
    if (!node)
        return;
    if (pending) {
        pending->push_back(node);
        return;
    }
    std::vector<CZANCustomNode*> queue{node};
    pending = &queue;
    while (!queue.empty()) {
        CZANCustomNode* next = queue.back();
        queue.pop_back();
        next->Release();
    }
    pending = nullptr;
}

void zanEvaluateTree(CZANCustomNode* start)
{
    std::vector<CZANCustomNode*> stack;
    // Pushes node and its chain of left children, stopping at an operator that evaluates its
    // own operands.
    auto descend = [&stack](CZANCustomNode* node) {
        while (node) {
            stack.push_back(node);
            CZANOperatorNode* op = node->operatorNodeObj();
            if (op && op->evaluatesOwnOperands())
                return;
            node = node->leftChildObj();
        }
    };
    try {
        descend(start);
        CZANCustomNode* finished = nullptr;
        while (!stack.empty()) {
            CZANCustomNode* top = stack.back();
            CZANOperatorNode* op = top->operatorNodeObj();
            if (op && op->evaluatesOwnOperands()) {
                op->includeStep();
            } else {
                CZANCustomNode* right = top->rightChildObj();
                if (right && right != finished) {
                    descend(right);
                    continue;
                }
                if (op)
                    op->excludeStep();
                else
                    top->evaluate();
            }
            finished = top;
            stack.pop_back();
        }
    } catch (...) {
        if (CZANCustomData* value = start->dataObj())
            value->setIsInvalid(true);
        throw;
    }
}

namespace {

// One piece of the text being written: a node still to write, or finished text.
struct WriteItem {
    CZANCustomNode* node;
    KoString text;
};

} // namespace

KoString zanWriteTree(CZANCustomNode* root, IZANTransTokenEvent* event, void* info)
{
    KoString out;
    std::vector<WriteItem> stack;
    std::vector<WriteItem> parts;
    stack.push_back({root, KoString()});
    while (!stack.empty()) {
        WriteItem item = std::move(stack.back());
        stack.pop_back();
        CZANCustomNode* node = item.node;
        if (!node) {
            out += item.text;
            continue;
        }
        KoString token = node->token();
        if (event)
            event->onTransToken(node, &token, info);

        parts.clear();
        const int brackets = node->bracketCount();
        if (CZANOperatorNode* op = node->operatorNodeObj()) {
            const KoString open(brackets, QLatin1Char('('));
            const KoString close(brackets, QLatin1Char(')'));
            switch (node->nodeType()) {
            case ntBinaryOperator:
                parts.push_back({nullptr, open});
                parts.push_back({node->leftChildObj(), KoString()});
                parts.push_back({nullptr, QLatin1Char(' ') + token + QLatin1Char(' ')});
                parts.push_back({node->rightChildObj(), KoString()});
                parts.push_back({nullptr, close});
                break;
            case ntLeftParamUnaryOperator: {
                const bool spaced = static_cast<CZANUnaryOperatorNode*>(op)->spacedToken();
                parts.push_back({nullptr, open});
                parts.push_back({node->leftChildObj(), KoString()});
                parts.push_back({nullptr, (spaced ? QStringLiteral(" ") : KoString()) + token + close});
                break;
            }
            case ntRightParamUnaryOperator: {
                const bool spaced = static_cast<CZANUnaryOperatorNode*>(op)->spacedToken();
                parts.push_back({nullptr, open + token + (spaced ? QStringLiteral(" ") : KoString())});
                parts.push_back({node->rightChildObj(), KoString()});
                parts.push_back({nullptr, close});
                break;
            }
            default:
                out += node->addStrBracketByBracketCount(token);
                break;
            }
        } else if (CZANFuncNode* function = node->funcNodeObj()) {
            const int32_t count = function->paramCount();
            if (function->showResultOnly() || count == 0) {
                out += token;
            } else {
                parts.push_back({nullptr, token + QLatin1Char('(')});
                for (int32_t i = 0; i < count; ++i) {
                    if (i > 0)
                        parts.push_back({nullptr, QStringLiteral(", ")});
                    parts.push_back({function->paramsObj()->itemObjs(i), KoString()});
                }
                parts.push_back({nullptr, QStringLiteral(")")});
            }
        } else {
            out += node->addStrBracketByBracketCount(token);
        }
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            stack.push_back(std::move(*it));
    }
    return out;
}

CZANCustomNode* zanCloneTree(CZANCustomNode* root)
{
    // Each node is copied alone (CZANCustomNode::clone does not descend), then its operands or
    // parameters are copied and attached.
    CZANCustomNode* copy = root->CZANCustomNode::clone();
    try {
        std::vector<std::pair<CZANCustomNode*, CZANCustomNode*>> stack{{root, copy}};
        while (!stack.empty()) {
            auto [source, target] = stack.back();
            stack.pop_back();
            if (CZANFuncNode* function = source->funcNodeObj()) {
                CZANFuncNode* targetFunction = target->funcNodeObj();
                CZANNodeList* params = function->paramsObj();
                for (int32_t i = 0; i < params->size(); ++i) {
                    CZANCustomNode* param = params->itemObjs(i);
                    CZANCustomNode* paramCopy = param ? param->CZANCustomNode::clone() : nullptr;
                    targetFunction->addParamObj(paramCopy);
                    if (param)
                        stack.emplace_back(param, paramCopy);
                }
                targetFunction->setShowResultOnly(function->showResultOnly());
                continue;
            }
            if (CZANCustomNode* left = source->leftChildObj()) {
                CZANCustomNode* leftCopy = left->CZANCustomNode::clone();
                target->setLeftChild(leftCopy);
                stack.emplace_back(left, leftCopy);
            }
            if (CZANCustomNode* right = source->rightChildObj()) {
                CZANCustomNode* rightCopy = right->CZANCustomNode::clone();
                target->setRightChild(rightCopy);
                stack.emplace_back(right, rightCopy);
            }
        }
    } catch (...) {
        // The copy has no holder yet: take one reference and drop it to free what was built.
        copy->AddRef();
        zanReleaseNode(copy);
        throw;
    }
    return copy;
}
