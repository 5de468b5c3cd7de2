// Inner nodes: binary, postfix and prefix operator nodes, and function call nodes.
#pragma once

#include "values/ZANDataTypeCenter.h"

#include <zan/ZANFunctionBase.h>
#include <zan/ZANNodeList.h>

#include <typeinfo>

// Base of the operator nodes: the priority that shapes the tree while parsing, and the two
// ways of evaluating a node that the tree walk applies.
class CZANOperatorNode : public CZANCustomNode {
public:
    virtual unsigned char priority() = 0;
    virtual bool isLogicalAndOp();
    virtual bool isLogicalOrOp();
    KoString bracketChildNodeExpr(CZANCustomNode* child, bool isRight, IZANTransTokenEvent* event, void* info);

    // True when the bound operator evaluates its own operands (logical And and Or).
    virtual bool evaluatesOwnOperands() = 0;
    // The operator's executeIncludeParams with the operands not yet evaluated.
    virtual void evaluateIncluding() = 0;
    // The operator's executeExcludeParams with the operands already evaluated.
    virtual void evaluateExcluding() = 0;

    // setLeftChild and setRightChild for a node of the engine's own, which needs no lookup of
    // the node behind its interface; a side the node does not have ignores the node as they do.
    // With unshared, as doSetChildNode takes it (the parser building its tree).
    virtual void attachLeft(CZANCustomNode* node, bool unshared) = 0;
    virtual void attachRight(CZANCustomNode* node, bool unshared) = 0;

    CZANOperatorNode* operatorNodeObj() override { return this; }

protected:
    // doSetChildNode, or with unshared for a child and a node held in slot that only the
    // caller's own structures hold and no other code has seen (the parser building its tree):
    // their counts change without an atomic read-modify-write.
    void attachTo(CZANCustomNode*& slot, CZANCustomNode* child, bool unshared);

public:
    // The operator held, as its function base (null when none).
    virtual CZANFunctionBase* functionBaseObj() const = 0;
    // The subtree walked children first (zanEvaluateTree).
    void evaluate() override;
    // The whole subtree copied (zanCloneTree).
    CZANCustomNode* clone() override;
};

class CZANBinaryOperatorNode : public CZANOperatorNode, public IZANBinaryOperatorNode {
public:
    // With deferResult, the value object is left pending where it can be made later (see
    // CZANCustomNode::deferData).
    explicit CZANBinaryOperatorNode(CZANCustomBinaryOperator* op, bool deferResult = false);
    // Frees the right subtree, then the left one, then releases the operator.
    ~CZANBinaryOperatorNode() override;

    KO_FORWARD_IUNKNOWN
    KoResult _QueryInterface(const GUID& iid, void** out) override;

    CZANCustomNode* leftChildObj() override { return m_left; }
    void setLeftChildObj(CZANCustomNode* node) override { m_left = node; }
    CZANCustomNode* rightChildObj() override { return m_right; }
    void setRightChildObj(CZANCustomNode* node) override { m_right = node; }
    void attachLeft(CZANCustomNode* node, bool unshared) override { attachTo(m_left, node, unshared); }
    void attachRight(CZANCustomNode* node, bool unshared) override { attachTo(m_right, node, unshared); }
    CZANCustomNode* createNewNode() override;
    unsigned char priority() override;
    bool isLogicalAndOp() override;
    bool isLogicalOrOp() override;
    bool evaluatesOwnOperands() override;
    void evaluateIncluding() override;
    void evaluateExcluding() override;

    CZANCustomBinaryOperator* operatorObj() const { return m_operator; }
    CZANFunctionBase* functionBaseObj() const override { return m_operator; }
    // Holds op and gives the node a new value object of op's result type.
    void setOperatorObj(CZANCustomBinaryOperator* op);

    // IZANNode
    void evaluate() override { CZANOperatorNode::evaluate(); }
    ZANNodeType nodeType() override;
    KoString token() override;
    IZANNode* leftChild() override;
    void setLeftChild(IZANNode* node) override;
    IZANNode* rightChild() override;
    void setRightChild(IZANNode* node) override;
    ZAN_NODE_FORWARD_VALUE(CZANOperatorNode)

    // IZANBinaryOperatorNode
    IZANBinaryOperator* Operator() override;
    void setOperator(IZANBinaryOperator* value) override;
    IZANNode* leftParam() override;
    IZANNode* rightParam() override;

private:
    CZANCustomBinaryOperator* m_operator = nullptr;
    CZANCustomNode* m_left = nullptr;
    CZANCustomNode* m_right = nullptr;
};

// Common base of the postfix and prefix operator nodes: one operand.
class CZANUnaryOperatorNode : public CZANOperatorNode, public IZANUnaryOperatorNode {
public:
    explicit CZANUnaryOperatorNode(CZANCustomUnaryOperator* op, bool deferResult = false);
    ~CZANUnaryOperatorNode() override;

    KO_FORWARD_IUNKNOWN
    KoResult _QueryInterface(const GUID& iid, void** out) override;

    bool evaluatesOwnOperands() override;
    void evaluateIncluding() override;
    void evaluateExcluding() override;
    void attachLeft(CZANCustomNode*, bool) override {}
    void attachRight(CZANCustomNode*, bool) override {}

    CZANCustomUnaryOperator* operatorObj() const { return m_operator; }
    CZANFunctionBase* functionBaseObj() const override { return m_operator; }
    // Whether the token is set apart from the operand by a space: when the operator's name
    // ends in a letter, digit or underscore (Not x, but -x and 50%).
    bool spacedToken();
    void setOperatorObj(CZANCustomUnaryOperator* op);
    CZANCustomNode* paramObj() const { return m_param; }

    // IZANNode: the common base has no children and evaluates nothing; the postfix and prefix
    // classes answer their operand and evaluate.
    void evaluate() override;
    ZANNodeType nodeType() override;
    KoString token() override;
    ZAN_NODE_FORWARD_VALUE(CZANOperatorNode)
    ZAN_NODE_FORWARD_CHILDREN(CZANOperatorNode)

    // IZANUnaryOperatorNode
    IZANUnaryOperator* Operator() override;
    void setOperator(IZANUnaryOperator* value) override;
    IZANNode* param() override;

protected:
    CZANCustomUnaryOperator* m_operator = nullptr;
    CZANCustomNode* m_param = nullptr;
};

// Postfix operator (50%): the operand is the left child.
class CZANLeftParamUnaryOperatorNode : public CZANUnaryOperatorNode {
public:
    explicit CZANLeftParamUnaryOperatorNode(CZANCustomUnaryOperator* op, bool deferResult = false)
        : CZANUnaryOperatorNode(op, deferResult)
    {
        m_shape = Shape::LeftParam;
    }

    CZANCustomNode* leftChildObj() override { return m_param; }
    void setLeftChildObj(CZANCustomNode* node) override { m_param = node; }
    void attachLeft(CZANCustomNode* node, bool unshared) override { attachTo(m_param, node, unshared); }
    CZANCustomNode* createNewNode() override;
    unsigned char priority() override;
    void evaluate() override;
    ZANNodeType nodeType() override;
    IZANNode* leftChild() override;
    void setLeftChild(IZANNode* node) override;
};

// Prefix operator (-x, Not x): the operand is the right child.
class CZANRightParamUnaryOperatorNode : public CZANUnaryOperatorNode {
public:
    explicit CZANRightParamUnaryOperatorNode(CZANCustomUnaryOperator* op, bool deferResult = false)
        : CZANUnaryOperatorNode(op, deferResult)
    {
        m_shape = Shape::RightParam;
    }

    CZANCustomNode* rightChildObj() override { return m_param; }
    void setRightChildObj(CZANCustomNode* node) override { m_param = node; }
    void attachRight(CZANCustomNode* node, bool unshared) override { attachTo(m_param, node, unshared); }
    CZANCustomNode* createNewNode() override;
    unsigned char priority() override;
    void evaluate() override;
    ZANNodeType nodeType() override;
    IZANNode* rightChild() override;
    void setRightChild(IZANNode* node) override;
};

// A function call: the bound function and the parameter nodes.
class CZANFuncNode : public CZANCustomNode, public IZANFunctionNode {
public:
    explicit CZANFuncNode(CZANCustomFunction* function, bool deferResult = false);
    ~CZANFuncNode() override;

    KO_FORWARD_IUNKNOWN
    KoResult _QueryInterface(const GUID& iid, void** out) override;

    CZANCustomNode* clone() override;
    CZANCustomNode* createNewNode() override;
    CZANFuncNode* funcNodeObj() override { return this; }

    CZANCustomFunction* functionObj() const { return m_function; }
    void setFunctionObj(CZANCustomFunction* function);
    CZANNodeList* paramsObj() const { return m_params; }
    // Binding chose the function for the parameters as they are now.
    void noteBound() { m_boundEdits = m_params->edits(); }
    // Whether the parameters were edited through their interfaces since the node was bound.
    bool paramsEdited() const { return m_params->edits() != m_boundEdits; }
    // Makes the node's value again from its function (after the function got a center).
    void renewData();
    // Appends node as the last parameter and makes this node its parent.
    void addParamObj(CZANCustomNode* node);
    // Puts node in place of parameter index; raises "Index [%s] out of bound" outside the list.
    void replaceParamObj(int32_t index, CZANCustomNode* node);
    // Removes count parameters from index on; raises "Index [%s] out of bound" when the range
    // does not lie inside the list.
    void deleteParamObjs(int32_t index, int32_t count);

    // IZANNode
    void evaluate() override;
    ZANNodeType nodeType() override;
    KoString token() override;
    ZAN_NODE_FORWARD_VALUE(CZANCustomNode)
    ZAN_NODE_FORWARD_CHILDREN(CZANCustomNode)

    // IZANFunctionNode
    IZANFunction* function() override;
    void setFunction(IZANFunction* value) override;
    // The parameter list's count as it is now, host edits included.
    int32_t paramCount() override;
    IZANNodeList* params() override;
    void setParams(int32_t index, IZANNode* node) override;
    bool showResultOnly() override;
    void setShowResultOnly(bool value) override;

private:
    // Evaluation of parameters edited since binding: the function must still accept them.
    void checkEditedParams();

    CZANCustomFunction* m_function = nullptr;
    CZANNodeList* m_params = nullptr;
    uint32_t m_boundEdits = 0;
    bool m_showResultOnly = false;
};

// A new value of function's result type for an operator or function node, its reference handed
// to the caller (null as createResultData gives none). The common case inline: the engine's
// own data type center, told apart by its class.
inline CZANCustomData* zanNewResultData(CZANFunctionBase* function)
{
    IZANDataTypeCenter* center = function->dataTypeCenterObj();
    if (center && typeid(*center) == typeid(CZANDataTypeCenter))
        return static_cast<CZANDataTypeCenter*>(center)->newDataObj(function->resultDataType());
    return function->createResultData().Detach();
}

// The same with the value's ANSI-nulls setting set to ansiNulls.
inline CZANCustomData* zanNewResultData(CZANFunctionBase* function, bool ansiNulls)
{
    IZANDataTypeCenter* center = function->dataTypeCenterObj();
    if (center && typeid(*center) == typeid(CZANDataTypeCenter))
        return static_cast<CZANDataTypeCenter*>(center)->newDataObj(function->resultDataType(), ansiNulls);
    CZANCustomData* value = function->createResultData().Detach();
    if (value)
        value->setAnsiNulls(ansiNulls);
    return value;
}
