/*
 * Gives tree nodes their shared behaviour: a counted value object, links to parent and children,
 * and defaults that node kinds override. A value may be left pending; settleData makes it when
 * data, dataType, settledData or setData first needs it. The typed getters and setters pass
 * straight through to the value object. Replacing that object goes through setData, which notes a
 * tree edit, or through assignData, which does the same exchange without the note.
 */
#include "ZANTreeEdits.h"
#include "ZANOperatorNodes.h"
#include "ZANTreeWalk.h"

#include "values/ZANDataTypeCenter.h"
#include "values/ZANSmallObjects.h"

#include <zan/ZANException.h>
#include <zan/common/KoI18n.h>

#include <typeinfo>

CZANCustomNode::CZANCustomNode() = default;

// Paired with the operator delete below: the block goes back to zanFreeSmall with its size, so
// neither can be changed alone.
void* CZANCustomNode::operator new(std::size_t size)
{
    return zanAllocateSmall(size);
}

void CZANCustomNode::operator delete(void* block, std::size_t size) noexcept
{
    zanFreeSmall(block, size);
}

CZANCustomNode::~CZANCustomNode()
{
    if (m_data)
        m_data->Release();
}

KoResult CZANCustomNode::_QueryInterface(const GUID& iid, void** out)
{
    if (iid == IID_IZANNode)
        return koAnswerInterface(static_cast<IZANNode*>(this), out);
    return KoInterfaceObject::_QueryInterface(iid, out);
}

// Null for a null node and for one that is not built on this class. No reference is added.
CZANCustomNode* CZANCustomNode::fromInterface(IZANNode* node)
{
    return dynamic_cast<CZANCustomNode*>(node);
}

CZANCustomNode* CZANCustomNode::leftChildObj()
{
    return nullptr;
}

void CZANCustomNode::setLeftChildObj(CZANCustomNode*)
{
    zanError(getVUNi18nStr("Left sub-node of current node cannot be assigned a value"));
}

CZANCustomNode* CZANCustomNode::rightChildObj()
{
    return nullptr;
}

void CZANCustomNode::setRightChildObj(CZANCustomNode*)
{
    zanError(getVUNi18nStr("Right sub-node of current node cannot be assigned a value"));
}

IUnknown* CZANCustomNode::asInterfaceObj()
{
    return requireData()->asInterfaceObj();
}

CZANCustomNode* CZANCustomNode::clone()
{
    // Children and bracket count are not copied here. A value that createNewNode already gave the
    // copy is kept.
    CZANCustomNode* copy = createNewNode();
    if (!copy->dataObj() && m_data)
        copy->assignData(m_data->clone());
    copy->setTag(m_tag);
    return copy;
}

// A non-null answer marks an operator node, as funcNodeObj does for a function; settleData uses
// the two to find whose result type the value takes.
CZANOperatorNode* CZANCustomNode::operatorNodeObj()
{
    return nullptr;
}

CZANFuncNode* CZANCustomNode::funcNodeObj()
{
    return nullptr;
}

void CZANCustomNode::settleData()
{
    if (!m_pendingData)
        return;
    // 0 means nothing is pending, 2 a value made with ansiNulls, any other number one made
    // without.
    const bool ansiNulls = m_pendingData == 2;
    // Cleared before the value is made, so a nested call returns at once and a failed attempt is
    // not repeated.
    m_pendingData = 0;
    CZANFunctionBase* function = nullptr;
    if (CZANOperatorNode* op = operatorNodeObj())
        function = op->functionBaseObj();
    else if (CZANFuncNode* call = funcNodeObj())
        function = call->functionObj();
    // As the node's constructor would have made it (which checked that the type can be made).
    if (function)
        adoptData(zanNewResultData(function, ansiNulls));
}

void CZANCustomNode::setData(CZANCustomData* data)
{
    // Settled first so that the comparison below sees the real value: setData(nullptr) on a
    // pending node would otherwise match the null m_data and go unnoted.
    if (m_pendingData)
        settleData();
    if (data != m_data)
        zanNoteTreeEdit(this);
    assignData(data);
}

void CZANCustomNode::assignData(CZANCustomData* data)
{
    // Cleared even when the pointer is unchanged, so assigning null to a pending node drops the
    // value it was to get.
    m_pendingData = 0;
    if (data == m_data)
        return;
    if (data)
        data->AddRef();
    // The member is switched before the old value is released, so m_data never points to an object
    // that may be gone.
    CZANCustomData* old = m_data;
    m_data = data;
    if (old)
        old->Release();
}

KoString CZANCustomNode::addStrBracketByBracketCount(const KoString& text) const
{
    KoString result;
    result.reserve(text.size() + 2 * m_bracketCount);
    // fill also sets the length: with a count of 2, "a+b" starts as "((" and ends as "((a+b))".
    result.fill(QLatin1Char('('), m_bracketCount);
    result += text;
    result += KoString(m_bracketCount, QLatin1Char(')'));
    return result;
}

void CZANCustomNode::doSetChildNode(CZANCustomNode*& slot, CZANCustomNode* child)
{
    if (slot == child)
        return;
    // The new child is held before the old one is dropped: the old one may be what keeps the
    // new one alive (a grandchild moved up a level).
    if (child)
        child->AddRef();
    CZANCustomNode* old = slot;
    slot = child;
    if (child)
        child->setParentObj(this);
    if (old)
        zanReleaseNode(old);
}

void CZANCustomNode::raiseNoData()
{
    zanError(getVUNi18nStr("Node has no value"));
}

// Never returns null: a node still without a value after settling raises an error. The cast lets a
// const read make the pending value.
Q_NEVER_INLINE CZANCustomData* CZANCustomNode::settledData() const
{
    const_cast<CZANCustomNode*>(this)->settleData();
    if (!m_data)
        raiseNoData();
    return m_data;
}

void CZANCustomNode::evaluate() {}

ZANNodeType CZANCustomNode::nodeType()
{
    return ntConst;
}

// The caller receives a reference of its own and must release it; data() hands out its result the
// same way.
IZANNode* CZANCustomNode::parent()
{
    if (!m_parent)
        return nullptr;
    IZANNode* result = m_parent;
    result->AddRef();
    return result;
}

IZANNode* CZANCustomNode::leftChild()
{
    return nullptr;
}

// Ignored without an error, unlike setLeftChildObj, which raises one.
void CZANCustomNode::setLeftChild(IZANNode*) {}

IZANNode* CZANCustomNode::rightChild()
{
    return nullptr;
}

void CZANCustomNode::setRightChild(IZANNode*) {}

IZANData* CZANCustomNode::data()
{
    if (m_pendingData)
        settleData();
    if (!m_data)
        return nullptr;
    IZANData* result = m_data;
    result->AddRef();
    return result;
}

KoString CZANCustomNode::expression(IZANTransTokenEvent* event, void* info)
{
    return zanWriteTree(this, event, info);
}

KoString CZANCustomNode::token()
{
    return KoString();
}

void CZANCustomNode::setTag(int64_t value)
{
    m_tag = value;
}

// A node without a value answers Unknown here instead of raising an error.
unsigned char CZANCustomNode::dataType()
{
    if (!m_data && m_pendingData)
        settleData();
    return m_data ? m_data->dataType() : ZANDataTypes::Unknown;
}

KoString CZANCustomNode::asString()
{
    return requireData()->asString();
}

// Changes the value object in place, as the setters below do: no tree edit is noted, and any other
// holder of the same object sees the new value.
void CZANCustomNode::setAsString(const KoString& value)
{
    requireData()->setAsString(value);
}

double CZANCustomNode::asFloat()
{
    return requireData()->asFloat();
}

void CZANCustomNode::setAsFloat(double value)
{
    requireData()->setAsFloat(value);
}

int32_t CZANCustomNode::asInteger()
{
    return requireData()->asInteger();
}

void CZANCustomNode::setAsInteger(int32_t value)
{
    requireData()->setAsInteger(value);
}

int64_t CZANCustomNode::asInt64()
{
    return requireData()->asInt64();
}

void CZANCustomNode::setAsInt64(int64_t value)
{
    requireData()->setAsInt64(value);
}

uint64_t CZANCustomNode::asUInt64()
{
    return requireData()->asUInt64();
}

void CZANCustomNode::setAsUInt64(uint64_t value)
{
    requireData()->setAsUInt64(value);
}

GUID CZANCustomNode::asGUID()
{
    return requireData()->asGUID();
}

void CZANCustomNode::setAsGUID(const GUID& value)
{
    requireData()->setAsGUID(value);
}

bool CZANCustomNode::asBoolean()
{
    return requireData()->asBoolean();
}

void CZANCustomNode::setAsBoolean(bool value)
{
    requireData()->setAsBoolean(value);
}

void* CZANCustomNode::asPointer()
{
    return requireData()->asPointer();
}

void CZANCustomNode::setAsPointer(void* value)
{
    requireData()->setAsPointer(value);
}

IUnknown* CZANCustomNode::asInterface()
{
    return requireData()->asInterface();
}

void CZANCustomNode::setAsInterface(IUnknown* value)
{
    requireData()->setAsInterface(value);
}

KoVariant CZANCustomNode::asVariant()
{
    return requireData()->asVariant();
}

void CZANCustomNode::setAsVariant(const KoVariant& value)
{
    requireData()->setAsVariant(value);
}

// Asks the value object whether it holds null, which differs from the node having no value object
// at all.
bool CZANCustomNode::isNull()
{
    return requireData()->isNull();
}

void CZANCustomNode::setIsNull(bool value)
{
    requireData()->setIsNull(value);
}

bool CZANCustomNode::isInvalid()
{
    return requireData()->isInvalid();
}

void CZANCustomNode::setIsInvalid(bool value)
{
    requireData()->setIsInvalid(value);
}
