#include <zan/ZANFunctionBase.h>
#include <zan/ZANNodeList.h>

#include "ZANRows.h"
#include <zan/common/KoI18n.h>

#include "common/KoThreadLocal.h"
#include "values/ZANDataFactories.h"
#include "values/ZANDataTypeCenter.h"

#include <typeinfo>

namespace {

// The answer of a derived base: its kind's interface sub-object for Kind and for
// IZANCustomFunction, else what CZANFunctionBase answers.
template <class Kind, class Self>
KoResult answerKind(Self* self, const GUID& iid, void** out)
{
    // Both ids answer the sub-object reached through Kind, so they yield the same pointer.
    if (iid == koIID<Kind>() || iid == IID_IZANCustomFunction)
        return koAnswerInterface(static_cast<Kind*>(self), out);
    // The qualified call is needed: a virtual one would come back to the override that called this
    // and never end.
    return self->CZANFunctionBase::_QueryInterface(iid, out);
}

// The innermost record open on this thread: one is opened around every candidate that binding asks.
KO_THREAD_POINTER(ZANMatchRecord, openRecord) = nullptr;

} // namespace

// ZANMatchRecord

ZANMatchRecord::ZANMatchRecord() : m_previous(openRecord)
{
    // Records nest like a stack linked through m_previous, so they have to be destroyed in reverse
    // order of creation, on the thread that made them.
    openRecord = this;
}

ZANMatchRecord::~ZANMatchRecord()
{
    openRecord = m_previous;
}

// Marks the innermost record only; an outer one learns nothing of it. Without an open record the
// report is dropped.
void ZANMatchRecord::reportNarrowing()
{
    if (openRecord)
        openRecord->m_narrowed = true;
}

// CZANFunctionBase

CZANFunctionBase::CZANFunctionBase() = default;

CZANFunctionBase::~CZANFunctionBase()
{
    setDataTypeCenterObj(nullptr);
}

uint32_t CZANFunctionBase::_AddRef()
{
    // Permanent objects are shared without counting: the count stays as it is and never brings
    // about a deletion.
    if (m_references.permanent)
        return m_references.count.load(std::memory_order_relaxed);
    return m_references.count.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t CZANFunctionBase::_Release()
{
    if (m_references.permanent)
        return m_references.count.load(std::memory_order_relaxed);
    // fetch_sub returns the old count, so an old count of 1 gives 0 here and deletes the object.
    // acq_rel lets the deleting thread see what the others wrote before their release. The result
    // is kept in a local because the members are gone after the delete.
    const uint32_t count = m_references.count.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0)
        delete this;
    return count;
}

KoResult CZANFunctionBase::_QueryInterface(const GUID& iid, void** out)
{
    if (iid == IID_IZANCustomFunction)
        return koAnswerInterface(static_cast<IZANCustomFunction*>(this), out);
    return KoInterfaceObject::_QueryInterface(iid, out);
}

CZANFunctionBase* CZANFunctionBase::fromInterface(IZANCustomFunction* function)
{
    // Null for an implementation that is not built on this class.
    return dynamic_cast<CZANFunctionBase*>(function);
}

bool CZANFunctionBase::checkAnsiNulls()
{
    return m_dataTypeCenter && m_dataTypeCenter->ansiNulls();
}

// Replaces the held center and gives notice when kept matching answers may no longer hold. A first
// center of exactly CZANDataTypeCenter notes nothing, a class derived from it counts as foreign,
// and replacing a center by null or by another of the engine's own notes a registration.
void CZANFunctionBase::setDataTypeCenterObj(IZANDataTypeCenter* center)
{
    if (center == m_dataTypeCenter)
        return;
    // Matching answers kept by operand types hold for the engine's own centers only.
    if (center && typeid(*center) != typeid(CZANDataTypeCenter))
        zanNoteForeignMatching();
    else if (m_dataTypeCenter)
        zanNoteRegistration();
    // The new reference is taken and the member switched before the old center is released, so the
    // function never points to a center that this release destroyed.
    if (center)
        center->AddRef();
    IZANDataTypeCenter* old = m_dataTypeCenter;
    m_dataTypeCenter = center;
    if (old)
        old->Release();
}

KoComPtr<CZANCustomData> CZANFunctionBase::createResultData()
{
    if (!m_dataTypeCenter)
        return {};
    const unsigned char type = resultDataType();
    // The engine's own center, told apart by its exact class without a dynamic_cast.
    if (typeid(*m_dataTypeCenter) == typeid(CZANDataTypeCenter))
        return KoComPtr<CZANCustomData>(static_cast<CZANDataTypeCenter*>(m_dataTypeCenter)->newDataObj(type), true);
    if (auto* own = dynamic_cast<CZANDataTypeCenter*>(m_dataTypeCenter))
        return KoComPtr<CZANCustomData>(own->newDataObj(type), true);
    // A host's center hands out a reference of its own, which the holder takes over.
    KoComPtr<IZANData> data(m_dataTypeCenter->createData(type), true);
    // data gives up its reference on return, so the returned holder needs one of its own.
    return KoComPtr<CZANCustomData>(CZANCustomData::fromInterface(data));
}

ZANDataMatchType CZANFunctionBase::matchOne(unsigned char fromType, unsigned char toType)
{
    if (!m_dataTypeCenter)
        return dmtNoMatch;
    const ZANDataMatchType match = m_dataTypeCenter->matchDataType(fromType, toType);
    // A narrowing conversion still counts as a match; it is only noted in the open record, if
    // there is one.
    if (match != dmtNoMatch && zanIsNarrowing(fromType, toType))
        ZANMatchRecord::reportNarrowing();
    return match;
}

KoString CZANFunctionBase::name()
{
    return KoString();
}

KoString CZANFunctionBase::aliasName()
{
    return KoString();
}

KoString CZANFunctionBase::catalog()
{
    return getZANEnginei18nStr("Unclassified");
}

KoString CZANFunctionBase::description()
{
    return KoString();
}

unsigned char CZANFunctionBase::resultDataType()
{
    return ZANDataTypes::Unknown;
}

bool CZANFunctionBase::isAbstract()
{
    return false;
}

IZANDataTypeCenter* CZANFunctionBase::dataTypeCenter()
{
    // The caller owns the reference added here.
    if (m_dataTypeCenter)
        m_dataTypeCenter->AddRef();
    return m_dataTypeCenter;
}

void CZANFunctionBase::setDataTypeCenter(IZANDataTypeCenter* center)
{
    setDataTypeCenterObj(center);
}

// CZANCustomFunction

CZANCustomFunction::CZANCustomFunction() = default;

CZANCustomFunction::~CZANCustomFunction() = default;

KoResult CZANCustomFunction::_QueryInterface(const GUID& iid, void** out)
{
    return answerKind<IZANFunction>(this, iid, out);
}

CZANCustomFunction* CZANCustomFunction::fromInterface(IZANFunction* function)
{
    return dynamic_cast<CZANCustomFunction*>(function);
}

ZANDataMatchType CZANCustomFunction::matchParamObj(int32_t, CZANNodeList*)
{
    return dmtNoMatch;
}

void CZANCustomFunction::executeIncludeParamsObj(int32_t count, CZANNodeList* params, CZANCustomData* result)
{
    auto paramAt = [params](int i) -> IZANNode* { return params ? params->itemObjs(i) : nullptr; };
    // The body is run through the interface method, so an override of either executeExcludeParams
    // or executeExcludeParamsObj is reached. A call without arguments does not ask for the ANSI
    // nulls flag.
    if (zanEvaluateOperands(count, paramAt, count >= 1 && checkAnsiNulls(), result))
        executeExcludeParams(count, params, result);
}

void CZANCustomFunction::executeExcludeParamsObj(int32_t, CZANNodeList*, CZANCustomData*) {}

ZANDataMatchType CZANCustomFunction::doMatchParams(const KOLVector<unsigned char>& types, int count, CZANNodeList* params)
{
    // With two types and one argument the call is refused before any argument is read; no types
    // and no arguments match exactly, even without a list.
    if (types.size() != count)
        return dmtNoMatch;
    ZANDataMatchType answer = dmtExact;
    for (int i = 0; i < count; ++i) {
        CZANCustomNode* param = params ? params->itemObjs(i) : nullptr;
        if (!param)
            return dmtNoMatch;
        const ZANDataMatchType match = matchOne(param->dataType(), types[i]);
        if (match == dmtNoMatch)
            return dmtNoMatch;
        if (match == dmtConvertible)
            answer = dmtConvertible;
    }
    return answer;
}

ZANFuncType CZANCustomFunction::funcType()
{
    return ftFunction;
}

unsigned char CZANCustomFunction::priority()
{
    return 255;
}

ZANDataMatchType CZANCustomFunction::matchParam(int32_t count, IZANNodeList* params)
{
    return matchParamObj(count, CZANNodeList::fromInterface(params));
}

void CZANCustomFunction::executeIncludeParams(int32_t count, IZANNodeList* params, IZANData* result)
{
    executeIncludeParamsObj(count, CZANNodeList::fromInterface(params), CZANCustomData::fromInterface(result));
}

void CZANCustomFunction::executeExcludeParams(int32_t count, IZANNodeList* params, IZANData* result)
{
    executeExcludeParamsObj(count, CZANNodeList::fromInterface(params), CZANCustomData::fromInterface(result));
}

KoString CZANCustomFunction::paramProposal()
{
    return KoString();
}

// CZANCustomBinaryOperator

CZANCustomBinaryOperator::CZANCustomBinaryOperator() = default;

CZANCustomBinaryOperator::~CZANCustomBinaryOperator() = default;

KoResult CZANCustomBinaryOperator::_QueryInterface(const GUID& iid, void** out)
{
    return answerKind<IZANBinaryOperator>(this, iid, out);
}

CZANCustomBinaryOperator* CZANCustomBinaryOperator::fromInterface(IZANBinaryOperator* op)
{
    return dynamic_cast<CZANCustomBinaryOperator*>(op);
}

ZANDataMatchType CZANCustomBinaryOperator::matchParamObj(IZANNode*, IZANNode*)
{
    return dmtNoMatch;
}

ZANDataMatchType CZANCustomBinaryOperator::doMatchParams(unsigned char leftType, unsigned char rightType,
                                                         IZANNode* left, IZANNode* right)
{
    if (!left || !right)
        return dmtNoMatch;
    // matchOne reports narrowing at once, so a narrowing left operand stays on record even when
    // the right one then fails to match.
    const ZANDataMatchType m1 = matchOne(left->dataType(), leftType);
    if (m1 == dmtNoMatch)
        return dmtNoMatch;
    const ZANDataMatchType m2 = matchOne(right->dataType(), rightType);
    if (m2 == dmtNoMatch)
        return dmtNoMatch;
    // Exact with convertible gives convertible, in either order.
    return m1 == dmtExact && m2 == dmtExact ? dmtExact : dmtConvertible;
}

ZANFuncType CZANCustomBinaryOperator::funcType()
{
    return ftBinaryOperator;
}

unsigned char CZANCustomBinaryOperator::priority()
{
    return 0;
}

ZANDataMatchType CZANCustomBinaryOperator::matchParam(IZANNode* left, IZANNode* right)
{
    return matchParamObj(left, right);
}

void CZANCustomBinaryOperator::executeIncludeParams(IZANNode* left, IZANNode* right, IZANData* result)
{
    // The lambda refers to this local array, which lives until the evaluation has returned; index
    // 0 is the left operand and 1 the right.
    IZANNode* const operands[] = {left, right};
    auto operandAt = [&operands](int i) { return operands[i]; };
    if (zanEvaluateOperands(2, operandAt, checkAnsiNulls(), result))
        executeExcludeParams(left, right, result);
}

// Leaves the result as it is unless a derived class overrides it.
void CZANCustomBinaryOperator::executeExcludeParams(IZANNode*, IZANNode*, IZANData*) {}

bool CZANCustomBinaryOperator::customExecuteParams()
{
    return false;
}

// CZANCustomUnaryOperator

CZANCustomUnaryOperator::CZANCustomUnaryOperator() = default;

CZANCustomUnaryOperator::~CZANCustomUnaryOperator() = default;

KoResult CZANCustomUnaryOperator::_QueryInterface(const GUID& iid, void** out)
{
    return answerKind<IZANUnaryOperator>(this, iid, out);
}

CZANCustomUnaryOperator* CZANCustomUnaryOperator::fromInterface(IZANUnaryOperator* op)
{
    return dynamic_cast<CZANCustomUnaryOperator*>(op);
}

ZANDataMatchType CZANCustomUnaryOperator::matchParamObj(IZANNode*)
{
    return dmtNoMatch;
}

ZANDataMatchType CZANCustomUnaryOperator::matchParam(IZANNode* param)
{
    return matchParamObj(param);
}

void CZANCustomUnaryOperator::executeIncludeParams(IZANNode* param, IZANData* result)
{
    // The index is ignored because there is a single operand.
    auto operandAt = [param](int) { return param; };
    if (zanEvaluateOperands(1, operandAt, checkAnsiNulls(), result))
        executeExcludeParams(param, result);
}

void CZANCustomUnaryOperator::executeExcludeParams(IZANNode*, IZANData*) {}

bool CZANCustomUnaryOperator::customExecuteParams()
{
    return false;
}

// Left and right parameter operators answer their own kind and a default priority, 70 and 80; the
// unary base supplies the steps of matching and execution.
ZANFuncType CZANCustomLeftParamUnaryOperator::funcType()
{
    return ftLeftParamUnaryOperator;
}

unsigned char CZANCustomLeftParamUnaryOperator::priority()
{
    return 70;
}

ZANFuncType CZANCustomRightParamUnaryOperator::funcType()
{
    return ftRightParamUnaryOperator;
}

unsigned char CZANCustomRightParamUnaryOperator::priority()
{
    return 80;
}

// IZANFunctionBaseFactory

IZANFunctionBaseFactory::~IZANFunctionBaseFactory() = default;
