// Base classes of every operator and function. Exported so that hosts and plug-ins can derive
// their own functions and register them with the function center.
#pragma once

#include "ZANCustomData.h"

#include <atomic>

class CZANNodeList;

// What every operator and function object has: its metadata defaults and the data type center
// it was registered with (one counted reference, null until registration).
//
// Whether the conversions accepted by the matches made on this thread while the record is open
// include a narrowing one (a 64-bit integer passed where a 32-bit one is declared). The
// function center opens one around each candidate it asks and ranks a narrowing match below a
// widening one. The record lives on the caller's stack, so parsers on several threads bind
// independently of each other.
class ZAN_API ZANMatchRecord {
public:
    // Becomes the thread's open record until destroyed.
    ZANMatchRecord();
    ~ZANMatchRecord();
    ZANMatchRecord(const ZANMatchRecord&) = delete;
    ZANMatchRecord& operator=(const ZANMatchRecord&) = delete;

    bool narrowed() const { return m_narrowed; }
    // Marks the thread's open record, if there is one.
    static void reportNarrowing();

private:
    ZANMatchRecord* m_previous;
    bool m_narrowed = false;
};

// Matching (matchParam of the derived interfaces) answers 0 no match, 1 exact, 2 convertible;
// a narrowing conversion accepted on the way is reported to the thread's ZANMatchRecord.
class ZAN_API CZANFunctionBase : public KoInterfaceObject, public IZANCustomFunction {
public:
    CZANFunctionBase();
    CZANFunctionBase(const CZANFunctionBase&) = delete;
    CZANFunctionBase& operator=(const CZANFunctionBase&) = delete;
    ~CZANFunctionBase() override;

    KO_FORWARD_IUNKNOWN
    // Answers IZANCustomFunction with this base's own sub-object.
    KoResult _QueryInterface(const GUID& iid, void** out) override;
    // A function object is held by every node bound to it, on whichever threads parse: its
    // count lives on a cache line of its own, so that taking and dropping references does not
    // slow down the threads reading the object (its table, its row) meanwhile.
    uint32_t _AddRef() override;
    uint32_t _Release() override;
    uint32_t refCount() const { return m_references.count.load(std::memory_order_relaxed); }
    // From now on the object lives as long as the process and its count is no longer kept:
    // AddRef and Release answer it as it stands and change nothing, so that threads holding
    // the object share no writes. For the built-in objects of the process's engine, which
    // lives as long as the library; called before the object is handed to other threads.
    void makePermanent() { m_references.permanent = true; }

    // Own operation (slot 7): the data type center's ANSI-nulls setting (false without a
    // center). Families that must see their null operands answer false.
    virtual bool checkAnsiNulls();

    const KoString& className() const { return m_className; }
    void setClassName(const KoString& value) { m_className = value; }
    // Holds center in place of the previous one (nothing happens when it is the same).
    void setDataTypeCenterObj(IZANDataTypeCenter* center);
    // The stored center, no reference added.
    IZANDataTypeCenter* dataTypeCenterObj() const { return m_dataTypeCenter; }

    // A new value of resultDataType() from the stored center, held by the returned pointer;
    // null without a center, for a type without values, or when the center's value is not one
    // of the engine's own.
    KoComPtr<CZANCustomData> createResultData();

    // The engine's function object behind an interface pointer (any of its sub-objects), or
    // null for a foreign one.
    static CZANFunctionBase* fromInterface(IZANCustomFunction* function);

    // IZANCustomFunction. funcType and priority are answered by the derived bases.
    KoString name() override;
    KoString aliasName() override;
    // "Unclassified", translated.
    KoString catalog() override;
    KoString description() override;
    // 0: no result type.
    unsigned char resultDataType() override;
    bool isAbstract() override;
    IZANDataTypeCenter* dataTypeCenter() override;
    void setDataTypeCenter(IZANDataTypeCenter* center) override;

    // The center's answer for passing a value of fromType where toType is declared (0 without
    // a center); reports a narrowing conversion. Every matching helper goes through this.
    ZANDataMatchType matchOne(unsigned char fromType, unsigned char toType);

private:
    KoString m_className;
    IZANDataTypeCenter* m_dataTypeCenter = nullptr;
    // A line of its own: nothing before or after it shares its 64 bytes.
    struct alignas(64) References {
        std::atomic<uint32_t> count{0};
        bool permanent = false;
    };
    References m_references;
};

// The derived bases inherit IZANCustomFunction a second time through their own interface;
// this makes those operations the same as CZANFunctionBase's.
#define ZAN_FUNCTION_FORWARD_METADATA                                                          \
    KoString name() override { return CZANFunctionBase::name(); }                              \
    KoString aliasName() override { return CZANFunctionBase::aliasName(); }                    \
    KoString catalog() override { return CZANFunctionBase::catalog(); }                        \
    KoString description() override { return CZANFunctionBase::description(); }              \
    unsigned char resultDataType() override { return CZANFunctionBase::resultDataType(); }     \
    bool isAbstract() override { return CZANFunctionBase::isAbstract(); }                      \
    IZANDataTypeCenter* dataTypeCenter() override { return CZANFunctionBase::dataTypeCenter(); } \
    void setDataTypeCenter(IZANDataTypeCenter* center) override                                \
    {                                                                                          \
        CZANFunctionBase::setDataTypeCenter(center);                                           \
    }

// Base of every function called by name with a parameter list (funcType 3, priority 255).
// A concrete function overrides matchParamObj and executeExcludeParamsObj (its body).
class ZAN_API CZANCustomFunction : public CZANFunctionBase, public IZANFunction {
public:
    CZANCustomFunction();
    ~CZANCustomFunction() override;

    KO_FORWARD_IUNKNOWN
    // Answers IZANFunction and IZANCustomFunction with the IZANFunction sub-object.
    KoResult _QueryInterface(const GUID& iid, void** out) override;

    // Own operations (slots 8 to 10).
    // 0: a class that does not override it never binds.
    virtual ZANDataMatchType matchParamObj(int32_t count, CZANNodeList* params);
    // Evaluates the parameters in order. The first invalid one makes result invalid and stops
    // (later parameters are not evaluated); with checkAnsiNulls() a null one makes result null;
    // otherwise runs executeExcludeParams.
    virtual void executeIncludeParamsObj(int32_t count, CZANNodeList* params, CZANCustomData* result);
    // The body, on evaluated parameters; the base does nothing.
    virtual void executeExcludeParamsObj(int32_t count, CZANNodeList* params, CZANCustomData* result);

    // Fixed parameter list: 0 when the number of types differs from count; else the
    // parameters' types matched position by position (the first 0 ends it), 2 when any
    // position converts, else 1.
    ZANDataMatchType doMatchParams(const KOLVector<unsigned char>& types, int count, CZANNodeList* params);

    using CZANFunctionBase::fromInterface;
    static CZANCustomFunction* fromInterface(IZANFunction* function);

    ZAN_FUNCTION_FORWARD_METADATA
    ZANFuncType funcType() override;
    unsigned char priority() override;

    // IZANFunction: convert to the engine's node list and value (a foreign or null pointer
    // becomes null) and call the Obj operations.
    ZANDataMatchType matchParam(int32_t count, IZANNodeList* params) override;
    void executeIncludeParams(int32_t count, IZANNodeList* params, IZANData* result) override;
    void executeExcludeParams(int32_t count, IZANNodeList* params, IZANData* result) override;
    // Empty.
    KoString paramProposal() override;
};

// Base of every binary operator (funcType 2; priority 0, each family answers its own).
// A concrete operator overrides matchParamObj and executeExcludeParams.
class ZAN_API CZANCustomBinaryOperator : public CZANFunctionBase, public IZANBinaryOperator {
public:
    CZANCustomBinaryOperator();
    ~CZANCustomBinaryOperator() override;

    KO_FORWARD_IUNKNOWN
    // Answers IZANBinaryOperator and IZANCustomFunction with the IZANBinaryOperator sub-object.
    KoResult _QueryInterface(const GUID& iid, void** out) override;

    // Own operation (slot 8); 0 in the base.
    virtual ZANDataMatchType matchParamObj(IZANNode* left, IZANNode* right);

    // 0 when either operand does not match its declared type; 1 when both match exactly;
    // else 2.
    ZANDataMatchType doMatchParams(unsigned char leftType, unsigned char rightType, IZANNode* left, IZANNode* right);

    using CZANFunctionBase::fromInterface;
    static CZANCustomBinaryOperator* fromInterface(IZANBinaryOperator* op);

    ZAN_FUNCTION_FORWARD_METADATA
    ZANFuncType funcType() override;
    unsigned char priority() override;

    // IZANBinaryOperator
    ZANDataMatchType matchParam(IZANNode* left, IZANNode* right) override;
    // Evaluates left, then right; an invalid operand makes result invalid and stops (right is
    // not evaluated after an invalid left); with checkAnsiNulls() a null operand makes result
    // null; otherwise runs executeExcludeParams.
    void executeIncludeParams(IZANNode* left, IZANNode* right, IZANData* result) override;
    // The body, on evaluated operands; the base does nothing.
    void executeExcludeParams(IZANNode* left, IZANNode* right, IZANData* result) override;
    // False: the node evaluates the operands and calls executeExcludeParams.
    bool customExecuteParams() override;
};

// Common base of the two unary operator kinds.
class ZAN_API CZANCustomUnaryOperator : public CZANFunctionBase, public IZANUnaryOperator {
public:
    CZANCustomUnaryOperator();
    ~CZANCustomUnaryOperator() override;

    KO_FORWARD_IUNKNOWN
    // Answers IZANUnaryOperator and IZANCustomFunction with the IZANUnaryOperator sub-object.
    KoResult _QueryInterface(const GUID& iid, void** out) override;

    // Own operation (slot 8); 0 in the base.
    virtual ZANDataMatchType matchParamObj(IZANNode* param);

    using CZANFunctionBase::fromInterface;
    static CZANCustomUnaryOperator* fromInterface(IZANUnaryOperator* op);

    ZAN_FUNCTION_FORWARD_METADATA
    // Answered by the postfix and prefix bases; declared here so that both inherited
    // IZANCustomFunction sub-objects share them.
    ZANFuncType funcType() override = 0;
    unsigned char priority() override = 0;

    // IZANUnaryOperator
    ZANDataMatchType matchParam(IZANNode* param) override;
    // Evaluates param; invalid makes result invalid, null with checkAnsiNulls() makes it null;
    // otherwise runs executeExcludeParams.
    void executeIncludeParams(IZANNode* param, IZANData* result) override;
    // The body, on the evaluated operand; the base does nothing.
    void executeExcludeParams(IZANNode* param, IZANData* result) override;
    bool customExecuteParams() override;
};

// Unary operator written after its operand, as the postfix % (funcType 0, priority 70).
class ZAN_API CZANCustomLeftParamUnaryOperator : public CZANCustomUnaryOperator {
public:
    ZANFuncType funcType() override;
    unsigned char priority() override;
};

// Unary operator written before its operand, as the prefix - and Not (funcType 1, priority 80).
class ZAN_API CZANCustomRightParamUnaryOperator : public CZANCustomUnaryOperator {
public:
    ZANFuncType funcType() override;
    unsigned char priority() override;
};

// Makes the objects of one function class; the built-in list holds one per built-in class.
class ZAN_API IZANFunctionBaseFactory {
public:
    virtual ~IZANFunctionBaseFactory();
    // A new object, no reference added.
    virtual CZANFunctionBase* createFunction() = 0;
};

// The signature of an operator or function: "Round(Float, Integer)", "Max(Float, ...)",
// "Integer + Integer", "- Integer", "Float %", with optional parameters in brackets
// ("Round(Float[, Integer])"). What an object does not declare reads "Any".
ZAN_API KoString zanSignatureOf(IZANCustomFunction* function);

// Every operator and function registered with center: the names in alphabetical order
// ignoring case, each name's overloads in registration order, each entry held. The
// engine's own function center lists operators too (IZANFunctionCenter::functions lists
// functions only); any other implementation gives what its functions() lists.
ZAN_API KOLVector<KoComPtr<IZANCustomFunction>> zanRegisteredFunctions(IZANFunctionCenter* center);
