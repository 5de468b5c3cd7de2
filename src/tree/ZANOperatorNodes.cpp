#include "ZANTreeEdits.h"
#include "ZANOperatorNodes.h"
#include "ZANTreeWalk.h"

#include "values/ZANDataTypeCenter.h"

#include <zan/ZANException.h>
#include <zan/ZANLexical.h>
#include <zan/common/KoI18n.h>

#include <typeinfo>

namespace {

// Drops child when this node is what holds it, first clearing the parent pointer that would
// otherwise dangle if the child is held elsewhere too.
void releaseChild(CZANCustomNode* self, CZANCustomNode*& child)
{
    CZANCustomNode* old = child;
    // The slot is emptied before the release, so code reached while the old child goes away finds
    // null here and not a dying node.
    child = nullptr;
    if (!old)
        return;
    // The child may have been given another parent since; that pointer is not ours to clear.
    if (old->parentObj() == self)
        old->setParentObj(nullptr);
    zanReleaseNode(old);
}

// Leaves the pointer null, so a second call does nothing.
template <class Object>
void releaseObject(Object*& object)
{
    Object* old = object;
    object = nullptr;
    if (old)
        old->Release();
}

// Holds next in place of held (references taken before dropped).
template <class Object>
void holdObject(Object*& held, Object* next)
{
    // Matters when next is already the held object: a count of 1 goes to 2 and back to 1, where
    // releasing first would reach 0 and destroy the object about to be kept.
    if (next)
        next->AddRef();
    Object* old = held;
    held = next;
    if (old)
        old->Release();
}

// Converts to the interface and adds a reference that the caller has to release; a null object
// gives null.
template <class Interface, class Object>
Interface* answer(Object* object)
{
    if (!object)
        return nullptr;
    Interface* result = object;
    result->AddRef();
    return result;
}

IZANNode* nodeAnswer(CZANCustomNode* node)
{
    return answer<IZANNode>(node);
}

// A node built by hand may lack its operator or an operand; evaluating it raises instead of
// handing the operator a null node.
[[noreturn]] void raiseIncomplete(CZANFunctionBase* op)
{
    // Has to raise here, since the line after it calls name() on op.
    if (!op)
        zanError(getVUNi18nStr("Operator node has no operator"));
    zanErrorFmt(getVUNi18nStr("Operator [%s] is missing an operand"), op->name());
}

// Unary nodes pass their single operand for both sides, so one test serves both kinds of node.
void requireOperands(CZANFunctionBase* op, CZANCustomNode* left, CZANCustomNode* right)
{
    if (!op || !left || !right)
        raiseIncomplete(op);
}

// Gives node a new value object of function's result type, made by the data type center the
// function was registered with (none before registration).
void renewResultData(CZANCustomNode* node, CZANFunctionBase* function)
{
    // The new value arrives with a reference already counted for the receiver, so nothing is
    // released here.
    node->adoptData(zanNewResultData(function));
}

// Holds function in held and leaves node's value pending when the engine's own data type
// center can make a value of its result type later; else holds it as setter does.
template <class Object, class Setter>
void holdDeferred(CZANCustomNode* node, Object*& held, Object* function, Setter setter)
{
    IZANDataTypeCenter* center = function ? function->dataTypeCenterObj() : nullptr;
    // The type must match exactly: a center derived from CZANDataTypeCenter may make its values in
    // its own way, so it takes the setter path below, as does a null function or one without a
    // center.
    if (center && typeid(*center) == typeid(CZANDataTypeCenter)) {
        auto* own = static_cast<CZANDataTypeCenter*>(center);
        // An unregistered result type is not deferred either: it goes to setter, so that the error
        // appears while the node is being built and not at some later use of its value.
        if (own->hasFactory(function->resultDataType())) {
            holdObject(held, function);
            // The center's ANSI-nulls setting is read now and travels with the pending value, so a
            // later change of the center does not reach it.
            node->deferData(own->ansiNullsValue());
            return;
        }
    }
    setter(function);
}

} // namespace

// CZANOperatorNode

void CZANOperatorNode::attachTo(CZANCustomNode*& slot, CZANCustomNode* child, bool unshared)
{
    if (!unshared) {
        doSetChildNode(slot, child);
        return;
    }
    if (slot == child)
        return;
    if (child) {
        child->addUnsharedReference();
        child->setParentObj(this);
    }
    CZANCustomNode* old = slot;
    slot = child;
    // The node held there stays held by the parser's record of its nodes.
    if (old && old->refCount() > 1)
        old->dropUnsharedReference();
    else if (old)
        zanReleaseNode(old);
}

bool CZANOperatorNode::isLogicalAndOp()
{
    return false;
}

bool CZANOperatorNode::isLogicalOrOp()
{
    return false;
}

// Adds no brackets: the text is the child's own expression whichever side it is on.
KoString CZANOperatorNode::bracketChildNodeExpr(CZANCustomNode* child, bool, IZANTransTokenEvent* event, void* info)
{
    return child->expression(event, info);
}

void CZANOperatorNode::evaluate()
{
    zanEvaluateTree(this);
}

CZANCustomNode* CZANOperatorNode::clone()
{
    return zanCloneTree(this);
}

// CZANBinaryOperatorNode

CZANBinaryOperatorNode::CZANBinaryOperatorNode(CZANCustomBinaryOperator* op, bool deferResult)
{
    // The plan compiler casts statically on this mark without looking at the class, so it may be
    // set only on objects that really are CZANBinaryOperatorNode.
    m_shape = Shape::Binary;
    // A result type nobody registered makes the value creation raise: let go of the operator,
    // since no destructor runs for a constructor that raises.
    try {
        if (deferResult)
            holdDeferred(this, m_operator, op, [this](CZANCustomBinaryOperator* o) { setOperatorObj(o); });
        else
            setOperatorObj(op);
    } catch (...) {
        releaseObject(m_operator);
        throw;
    }
}

CZANBinaryOperatorNode::~CZANBinaryOperatorNode()
{
    releaseChild(this, m_right);
    releaseChild(this, m_left);
    releaseObject(m_operator);
}

KoResult CZANBinaryOperatorNode::_QueryInterface(const GUID& iid, void** out)
{
    if (iid == IID_IZANBinaryOperatorNode)
        return koAnswerInterface(static_cast<IZANBinaryOperatorNode*>(this), out);
    return CZANOperatorNode::_QueryInterface(iid, out);
}

// Gives a node that shares the operator but has no operands and a value of its own, made at once
// because deferResult keeps its default.
CZANCustomNode* CZANBinaryOperatorNode::createNewNode()
{
    return new CZANBinaryOperatorNode(m_operator);
}

unsigned char CZANBinaryOperatorNode::priority()
{
    return m_operator ? m_operator->priority() : 0;
}

bool CZANBinaryOperatorNode::isLogicalAndOp()
{
    // The name alone does not decide: an operator called And whose result is not Boolean is no
    // logical And.
    return m_operator && m_operator->resultDataType() == ZANDataTypes::Boolean
        && m_operator->name() == QLatin1String("And");
}

bool CZANBinaryOperatorNode::isLogicalOrOp()
{
    return m_operator && m_operator->resultDataType() == ZANDataTypes::Boolean
        && m_operator->name() == QLatin1String("Or");
}

bool CZANBinaryOperatorNode::evaluatesOwnOperands()
{
    // Without an operator the answer is false, so the walk evaluates the operands first and
    // excludeStep then raises for the missing operator.
    return m_operator && m_operator->customExecuteParams();
}

void CZANBinaryOperatorNode::evaluateIncluding()
{
    requireOperands(m_operator, m_left, m_right);
    static_cast<IZANBinaryOperator*>(m_operator)->executeIncludeParams(m_left, m_right, dataObj());
}

void CZANBinaryOperatorNode::evaluateExcluding()
{
    requireOperands(m_operator, m_left, m_right);
    static_cast<IZANBinaryOperator*>(m_operator)->executeExcludeParams(m_left, m_right, dataObj());
}

void CZANBinaryOperatorNode::setOperatorObj(CZANCustomBinaryOperator* op)
{
    // Dropping the operator keeps the value it gave, as when that value was made at once.
    if (!op)
        settleData();
    // Comes after settleData, as a pending value still needs the old operator to tell its result
    // type.
    holdObject(m_operator, op);
    // Binding the same operator again still replaces the value object, unlike
    // CZANFuncNode::setFunctionObj, which returns early.
    if (op)
        renewResultData(this, op);
}

ZANNodeType CZANBinaryOperatorNode::nodeType()
{
    return ntBinaryOperator;
}

KoString CZANBinaryOperatorNode::token()
{
    return m_operator ? m_operator->name() : KoString();
}

IZANNode* CZANBinaryOperatorNode::leftChild()
{
    return nodeAnswer(m_left);
}

void CZANBinaryOperatorNode::setLeftChild(IZANNode* node)
{
    CZANCustomNode* child = CZANCustomNode::fromInterface(node);
    // Setting the child already there reports no edit, so compiled plans stay valid.
    if (child != m_left)
        zanNoteTreeEdit(this);
    doSetChildNode(m_left, child);
}

IZANNode* CZANBinaryOperatorNode::rightChild()
{
    return nodeAnswer(m_right);
}

void CZANBinaryOperatorNode::setRightChild(IZANNode* node)
{
    CZANCustomNode* child = CZANCustomNode::fromInterface(node);
    if (child != m_right)
        zanNoteTreeEdit(this);
    doSetChildNode(m_right, child);
}

IZANBinaryOperator* CZANBinaryOperatorNode::Operator()
{
    return answer<IZANBinaryOperator>(m_operator);
}

void CZANBinaryOperatorNode::setOperator(IZANBinaryOperator* value)
{
    // Reported even for the operator already held, because the value object a plan points to is
    // replaced anyway.
    zanNoteTreeEdit(this);
    // An operator not derived from CZANCustomBinaryOperator casts to null, which leaves the node
    // without an operator but with its last value.
    setOperatorObj(dynamic_cast<CZANCustomBinaryOperator*>(value));
}

IZANNode* CZANBinaryOperatorNode::leftParam()
{
    return nodeAnswer(m_left);
}

IZANNode* CZANBinaryOperatorNode::rightParam()
{
    return nodeAnswer(m_right);
}

// CZANUnaryOperatorNode

CZANUnaryOperatorNode::CZANUnaryOperatorNode(CZANCustomUnaryOperator* op, bool deferResult)
{
    // No shape is set here: the derived constructors do it, as they know on which side the operand
    // stands.
    try {
        if (deferResult)
            holdDeferred(this, m_operator, op, [this](CZANCustomUnaryOperator* o) { setOperatorObj(o); });
        else
            setOperatorObj(op);
    } catch (...) {
        releaseObject(m_operator);
        throw;
    }
}

CZANUnaryOperatorNode::~CZANUnaryOperatorNode()
{
    releaseChild(this, m_param);
    releaseObject(m_operator);
}

KoResult CZANUnaryOperatorNode::_QueryInterface(const GUID& iid, void** out)
{
    if (iid == IID_IZANUnaryOperatorNode)
        return koAnswerInterface(static_cast<IZANUnaryOperatorNode*>(this), out);
    return CZANOperatorNode::_QueryInterface(iid, out);
}

bool CZANUnaryOperatorNode::evaluatesOwnOperands()
{
    return m_operator && m_operator->customExecuteParams();
}

void CZANUnaryOperatorNode::evaluateIncluding()
{
    requireOperands(m_operator, m_param, m_param);
    static_cast<IZANUnaryOperator*>(m_operator)->executeIncludeParams(m_param, dataObj());
}

void CZANUnaryOperatorNode::evaluateExcluding()
{
    requireOperands(m_operator, m_param, m_param);
    static_cast<IZANUnaryOperator*>(m_operator)->executeExcludeParams(m_param, dataObj());
}

void CZANUnaryOperatorNode::setOperatorObj(CZANCustomUnaryOperator* op)
{
    // Dropping the operator keeps the value it gave, as when that value was made at once.
    if (!op)
        settleData();
    holdObject(m_operator, op);
    if (op)
        renewResultData(this, op);
}

bool CZANUnaryOperatorNode::spacedToken()
{
    const KoString name = m_operator ? m_operator->name() : KoString();
    // The empty test has to come first, since back() needs at least one character.
    return !name.isEmpty() && CVarChars::contains(QChar(name.back().toLatin1()));
}

void CZANUnaryOperatorNode::evaluate() {}

ZANNodeType CZANUnaryOperatorNode::nodeType()
{
    // The common base shows no children, so it answers as a leaf; the postfix and prefix classes
    // override this.
    return ntConst;
}

KoString CZANUnaryOperatorNode::token()
{
    return m_operator ? m_operator->name() : KoString();
}

IZANUnaryOperator* CZANUnaryOperatorNode::Operator()
{
    return answer<IZANUnaryOperator>(m_operator);
}

void CZANUnaryOperatorNode::setOperator(IZANUnaryOperator* value)
{
    zanNoteTreeEdit(this);
    setOperatorObj(dynamic_cast<CZANCustomUnaryOperator*>(value));
}

IZANNode* CZANUnaryOperatorNode::param()
{
    return nodeAnswer(m_param);
}

// CZANLeftParamUnaryOperatorNode

CZANCustomNode* CZANLeftParamUnaryOperatorNode::createNewNode()
{
    return new CZANLeftParamUnaryOperatorNode(m_operator);
}

unsigned char CZANLeftParamUnaryOperatorNode::priority()
{
    // Fixed by the class and not asked of the operator, so it holds even when no operator is
    // bound, where a binary node answers 0.
    return 70;
}

void CZANLeftParamUnaryOperatorNode::evaluate()
{
    // Named explicitly to get past the empty evaluate of CZANUnaryOperatorNode.
    CZANOperatorNode::evaluate();
}

ZANNodeType CZANLeftParamUnaryOperatorNode::nodeType()
{
    return ntLeftParamUnaryOperator;
}

IZANNode* CZANLeftParamUnaryOperatorNode::leftChild()
{
    return nodeAnswer(m_param);
}

void CZANLeftParamUnaryOperatorNode::setLeftChild(IZANNode* node)
{
    CZANCustomNode* child = CZANCustomNode::fromInterface(node);
    if (child != m_param)
        zanNoteTreeEdit(this);
    doSetChildNode(m_param, child);
}

// CZANRightParamUnaryOperatorNode

CZANCustomNode* CZANRightParamUnaryOperatorNode::createNewNode()
{
    return new CZANRightParamUnaryOperatorNode(m_operator);
}

unsigned char CZANRightParamUnaryOperatorNode::priority()
{
    // Ten above the postfix nodes' 70, and likewise independent of the operator.
    return 80;
}

void CZANRightParamUnaryOperatorNode::evaluate()
{
    CZANOperatorNode::evaluate();
}

ZANNodeType CZANRightParamUnaryOperatorNode::nodeType()
{
    return ntRightParamUnaryOperator;
}

IZANNode* CZANRightParamUnaryOperatorNode::rightChild()
{
    return nodeAnswer(m_param);
}

void CZANRightParamUnaryOperatorNode::setRightChild(IZANNode* node)
{
    CZANCustomNode* child = CZANCustomNode::fromInterface(node);
    if (child != m_param)
        zanNoteTreeEdit(this);
    doSetChildNode(m_param, child);
}

// CZANFuncNode

CZANFuncNode::CZANFuncNode(CZANCustomFunction* function, bool deferResult) : m_params(new CZANNodeList())
{
    m_shape = Shape::Function;
    // The node's own reference on the list, given back by the destructor or, when binding the
    // function raises, by the handler below.
    m_params->AddRef();
    try {
        if (deferResult)
            holdDeferred(this, m_function, function, [this](CZANCustomFunction* f) { setFunctionObj(f); });
        else
            setFunctionObj(function);
    } catch (...) {
        releaseObject(m_function);
        releaseObject(m_params);
        throw;
    }
}

CZANFuncNode::~CZANFuncNode()
{
    releaseObject(m_function);
    for (int32_t i = 0; i < m_params->size(); ++i) {
        CZANCustomNode* param = m_params->itemObjs(i);
        if (param && param->parentObj() == this)
            param->setParentObj(nullptr);
    }
    m_params->clear();
    releaseObject(m_params);
}

KoResult CZANFuncNode::_QueryInterface(const GUID& iid, void** out)
{
    if (iid == IID_IZANFunctionNode)
        return koAnswerInterface(static_cast<IZANFunctionNode*>(this), out);
    return CZANCustomNode::_QueryInterface(iid, out);
}

CZANCustomNode* CZANFuncNode::clone()
{
    return zanCloneTree(this);
}

CZANCustomNode* CZANFuncNode::createNewNode()
{
    return new CZANFuncNode(m_function);
}

void CZANFuncNode::setFunctionObj(CZANCustomFunction* function)
{
    // Keeps the present value object, or its pending state, when nothing changes.
    if (function == m_function)
        return;
    if (!function)
        settleData();
    holdObject(m_function, function);
    if (function)
        renewResultData(this, function);
}

void CZANFuncNode::renewData()
{
    if (m_function)
        renewResultData(this, m_function);
}

void CZANFuncNode::addParamObj(CZANCustomNode* node)
{
    m_params->addObj(node);
    if (node)
        node->setParentObj(this);
}

void CZANFuncNode::replaceParamObj(int32_t index, CZANCustomNode* node)
{
    zanNoteTreeEdit(this);
    if (index < 0 || index >= m_params->size())
        zanErrorFmt(getVUNi18nStr("Index [%s] out of bound"), int(index), -1);
    if (m_params->itemObjs(index) == node)
        return;
    // Held before the old entry goes, in case the old entry is what keeps node alive.
    KoComPtr<IZANNode> keep(static_cast<IZANNode*>(node));
    m_params->deleteObj(index);
    m_params->insertObj(index, node);
    if (node)
        node->setParentObj(this);
}

void CZANFuncNode::deleteParamObjs(int32_t index, int32_t count)
{
    zanNoteTreeEdit(this);
    const int32_t size = m_params->size();
    if (index < 0 || index >= size || count < 0 || index + count > size)
        zanErrorFmt(getVUNi18nStr("Index [%s] out of bound"), int(index), -1);
    auto* kept = new CZANNodeList();
    kept->AddRef();
    for (int32_t i = 0; i < m_params->size(); ++i) {
        if (i < index || i >= index + count)
            kept->addObj(m_params->itemObjs(i));
    }
    CZANNodeList* old = m_params;
    m_params = kept;
    // The engine's own edit: the function stays bound to what is left.
    m_boundEdits = kept->edits();
    old->clear();
    old->Release();
}

void CZANFuncNode::evaluate()
{
    if (!m_function)
        zanError(getVUNi18nStr("Function node has no function"));
    try {
        if (Q_UNLIKELY(paramsEdited()))
            checkEditedParams();
        // The internal operation: same protocol as IZANFunction's, without converting the
        // parameter list and the value back from their interfaces.
        m_function->executeIncludeParamsObj(m_params->size(), m_params, dataObj());
    } catch (...) {
        if (CZANCustomData* value = dataObj())
            value->setIsInvalid(true);
        throw;
    }
}

ZANNodeType CZANFuncNode::nodeType()
{
    return ntFunction;
}

KoString CZANFuncNode::token()
{
    return m_function ? m_function->name() : KoString();
}

IZANFunction* CZANFuncNode::function()
{
    return answer<IZANFunction>(m_function);
}

void CZANFuncNode::setFunction(IZANFunction* value)
{
    zanNoteTreeEdit(this);
    setFunctionObj(dynamic_cast<CZANCustomFunction*>(value));
}

int32_t CZANFuncNode::paramCount()
{
    return m_params->size();
}

void CZANFuncNode::checkEditedParams()
{
    if (m_function->matchParamObj(m_params->size(), m_params) == dmtNoMatch)
        zanErrorFmt(getVUNi18nStr("Function [%s] parameter does not match"), m_function->name());
    noteBound();
}

IZANNodeList* CZANFuncNode::params()
{
    // This is the live list and not a copy, but deleteParamObjs puts another in its place, so a
    // list fetched earlier is then empty and no longer this node's.
    return answer<IZANNodeList>(m_params);
}

void CZANFuncNode::setParams(int32_t index, IZANNode* node)
{
    zanNoteTreeEdit(this);
    replaceParamObj(index, CZANCustomNode::fromInterface(node));
    m_params->noteEdit();
}

bool CZANFuncNode::showResultOnly()
{
    return m_showResultOnly;
}

void CZANFuncNode::setShowResultOnly(bool value)
{
    // No edit is reported, since the flag changes no node, parameter or value object that a plan
    // relies on.
    m_showResultOnly = value;
}
