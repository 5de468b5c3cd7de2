// The engine's public interfaces, their identifiers and the enumerations they use.
// Interfaces whose operations are not declared here yet are forward-declared with their IIDs.
#pragma once

#include "KoObject.h"

class QIODevice;

// Data type ids: 0 Unknown, 1 Null, 2 NullList, 10 Integer, 11 Float, 12 String, 13 Boolean,
// 14 DateTime, 15 Interface, 17 Int64, 18 Blob, 19 GUID, 70 UInt64, and the lists 20-25, 27,
// 29, 71. Every other id is unassigned.
namespace ZANDataTypes {
constexpr unsigned char Unknown = 0;
constexpr unsigned char Null = 1;
constexpr unsigned char NullList = 2;
constexpr unsigned char Integer = 10;
constexpr unsigned char Float = 11;
constexpr unsigned char String = 12;
constexpr unsigned char Boolean = 13;
constexpr unsigned char DateTime = 14;
constexpr unsigned char Interface = 15;
constexpr unsigned char Int64 = 17;
constexpr unsigned char Blob = 18;
constexpr unsigned char GUID = 19;
constexpr unsigned char IntegerList = 20;
constexpr unsigned char FloatList = 21;
constexpr unsigned char StringList = 22;
constexpr unsigned char BooleanList = 23;
constexpr unsigned char DateTimeList = 24;
constexpr unsigned char InterfaceList = 25;
constexpr unsigned char Int64List = 27;
constexpr unsigned char GUIDList = 29;
constexpr unsigned char UInt64 = 70;
constexpr unsigned char UInt64List = 71;
} // namespace ZANDataTypes

// How a value of one data type can be passed where another is declared.
enum ZANDataMatchType : int32_t {
    dmtNoMatch = 0,
    dmtExact = 1,
    dmtConvertible = 2,
};

// Kind of a function or operator.
enum ZANFuncType : int32_t {
    ftLeftParamUnaryOperator = 0,  // postfix, operand on the left: 50%
    ftRightParamUnaryOperator = 1, // prefix, operand on the right: -x, Not x
    ftBinaryOperator = 2,
    ftFunction = 3,
};

// Kind of a syntax tree node.
enum ZANNodeType : int32_t {
    ntConst = 0,
    ntVar = 1,
    ntLeftParamUnaryOperator = 2,
    ntRightParamUnaryOperator = 3,
    ntBinaryOperator = 4,
    ntFunction = 5,
};

// Order of a tree visit.
enum ZANTraverseOrder : int32_t {
    toPreOrder = 0,  // node, then its operands or parameters
    toInOrder = 1,   // left operand, node, right operand; a function before its parameters
    toPostOrder = 2, // operands or parameters, then the node
};

// Result of comparing two list items.
enum CompareResult : int32_t {
    crLess = -1,
    crEqual = 0,
    crGreater = 1,
};

class IZANNodeMapInfos;
class IZANDataTypeList;
class IZANParser;
class IZANEngine;
class IZANListData;
class IZANNode;
class IZANVarNode;
class IZANNodeList;
class IZANCustomFunction;
class IZANFunction;
class IZANBinaryOperator;
class IZANUnaryOperator;
class IZANFunctionList;
class IZANTransTokenEvent;

// A typed value: the carrier of every constant, variable value and result.
class IZANData : public IUnknown {
public:
    virtual void assign(IZANData* source) = 0;
    virtual void clearData() = 0;
    virtual bool isEqual(IZANData* other, bool ansiNulls) = 0;
    virtual unsigned char dataType() = 0;
    virtual KoString asString() = 0;
    virtual void setAsString(const KoString& value) = 0;
    virtual double asFloat() = 0;
    virtual void setAsFloat(double value) = 0;
    virtual int32_t asInteger() = 0;
    virtual void setAsInteger(int32_t value) = 0;
    virtual int64_t asInt64() = 0;
    virtual void setAsInt64(int64_t value) = 0;
    virtual uint64_t asUInt64() = 0;
    virtual void setAsUInt64(uint64_t value) = 0;
    virtual GUID asGUID() = 0;
    virtual void setAsGUID(const GUID& value) = 0;
    virtual bool asBoolean() = 0;
    virtual void setAsBoolean(bool value) = 0;
    virtual void* asPointer() = 0;
    virtual void setAsPointer(void* value) = 0;
    // Adds a reference for the caller.
    virtual IUnknown* asInterface() = 0;
    virtual void setAsInterface(IUnknown* value) = 0;
    virtual KoVariant asVariant() = 0;
    virtual void setAsVariant(const KoVariant& value) = 0;
    virtual bool isNull() = 0;
    virtual void setIsNull(bool value) = 0;
    virtual bool isInvalid() = 0;
    virtual void setIsInvalid(bool value) = 0;
    virtual bool isAssigned() = 0;
    virtual void setIsAssigned(bool value) = 0;
    virtual bool ansiNulls() = 0;
    virtual void setAnsiNulls(bool value) = 0;
    virtual bool isInterface() = 0;
    virtual bool isList() = 0;
    virtual void loadFromStream(IStream* source) = 0;
    virtual void saveToStream(IStream* target) = 0;

protected:
    ~IZANData() = default;
};

// Creates the values of one data type and decides where they can be passed.
class IZANDataFactory : public IUnknown {
public:
    virtual unsigned char supportDataType() = 0;
    // A new value with a reference for the caller; null for data type 0.
    virtual IZANData* createData() = 0;
    // How a value of this factory's type matches a parameter declared as toType.
    virtual ZANDataMatchType matchDataType(unsigned char toType) = 0;

protected:
    ~IZANDataFactory() = default;
};

// The engine's registry of data types: one factory per id.
class IZANDataTypeCenter : public IUnknown {
public:
    virtual void Register(IZANDataFactory* factory) = 0;
    virtual void unregister(unsigned char dataType) = 0;
    virtual bool exists(unsigned char dataType) = 0;
    // A new value with a reference for the caller, stamped with the center's ANSI-nulls flag.
    virtual IZANData* createData(unsigned char dataType) = 0;
    virtual ZANDataMatchType matchDataType(unsigned char fromType, unsigned char toType) = 0;
    virtual bool ansiNulls() = 0;
    virtual void setAnsiNulls(bool value) = 0;

protected:
    ~IZANDataTypeCenter() = default;
};

// A list value; every list value answers both this and IZANData (two sub-objects of one
// object). Indexes are 0-based.
class IZANListData : public IUnknown {
public:
    virtual void add(const QVariant& value) = 0;
    virtual void clear() = 0;
    virtual void sort(bool ascending) = 0;
    // Appends count items of source from start on (a negative count: to the end).
    virtual void copyFrom(IZANListData* source, int32_t start, int32_t count) = 0;
    virtual bool valueExisted(const QVariant& value) = 0;
    virtual int32_t count() = 0;
    virtual bool nullValues(int32_t index) = 0;
    virtual bool invalidValues(int32_t index) = 0;
    virtual int32_t integerValues(int32_t index) = 0;
    virtual int64_t int64Values(int32_t index) = 0;
    virtual uint64_t uint64Values(int32_t index) = 0;
    virtual GUID GUIDValues(int32_t index) = 0;
    virtual double floatValues(int32_t index) = 0;
    virtual KoString stringValues(int32_t index) = 0;
    virtual bool booleanValues(int32_t index) = 0;
    virtual void* pointerValues(int32_t index) = 0;
    // Adds a reference for the caller.
    virtual IUnknown* interfaceValues(int32_t index) = 0;
    virtual QVariant values(int32_t index) = 0;
    virtual bool sorted() = 0;
    virtual void setSorted(bool value) = 0;

protected:
    ~IZANListData() = default;
};

// Translates a node's token while a tree is written back as text.
class IZANTransTokenEvent : public IUnknown {
public:
    // May replace *token, which holds the node's own token.
    virtual void onTransToken(IZANNode* node, KoString* token, void* info) = 0;

protected:
    ~IZANTransTokenEvent() = default;
};

// A node of a syntax tree. Every node holds one value object; the value operations forward to
// it. Returned interface pointers carry a reference for the caller.
class IZANNode : public IUnknown {
public:
    virtual void evaluate() = 0;
    virtual ZANNodeType nodeType() = 0;
    virtual IZANNode* parent() = 0;
    virtual IZANNode* leftChild() = 0;
    virtual void setLeftChild(IZANNode* node) = 0;
    virtual IZANNode* rightChild() = 0;
    virtual void setRightChild(IZANNode* node) = 0;
    virtual IZANData* data() = 0;
    virtual KoString expression(IZANTransTokenEvent* event, void* info) = 0;
    virtual KoString token() = 0;
    virtual int64_t tag() = 0;
    virtual void setTag(int64_t value) = 0;
    virtual unsigned char dataType() = 0;
    virtual KoString asString() = 0;
    virtual void setAsString(const KoString& value) = 0;
    virtual double asFloat() = 0;
    virtual void setAsFloat(double value) = 0;
    virtual int32_t asInteger() = 0;
    virtual void setAsInteger(int32_t value) = 0;
    virtual int64_t asInt64() = 0;
    virtual void setAsInt64(int64_t value) = 0;
    virtual uint64_t asUInt64() = 0;
    virtual void setAsUInt64(uint64_t value) = 0;
    virtual GUID asGUID() = 0;
    virtual void setAsGUID(const GUID& value) = 0;
    virtual bool asBoolean() = 0;
    virtual void setAsBoolean(bool value) = 0;
    virtual void* asPointer() = 0;
    virtual void setAsPointer(void* value) = 0;
    virtual IUnknown* asInterface() = 0;
    virtual void setAsInterface(IUnknown* value) = 0;
    virtual KoVariant asVariant() = 0;
    virtual void setAsVariant(const KoVariant& value) = 0;
    virtual bool isNull() = 0;
    virtual void setIsNull(bool value) = 0;
    virtual bool isInvalid() = 0;
    virtual void setIsInvalid(bool value) = 0;

protected:
    ~IZANNode() = default;
};

class IZANVarNode : public IZANNode {
public:
    virtual KoString varCode() = 0;
    virtual void setVarCode(const KoString& value) = 0;

protected:
    ~IZANVarNode() = default;
};

class IZANBinaryOperatorNode : public IZANNode {
public:
    virtual IZANBinaryOperator* Operator() = 0;
    virtual void setOperator(IZANBinaryOperator* value) = 0;
    virtual IZANNode* leftParam() = 0;
    virtual IZANNode* rightParam() = 0;

protected:
    ~IZANBinaryOperatorNode() = default;
};

class IZANUnaryOperatorNode : public IZANNode {
public:
    virtual IZANUnaryOperator* Operator() = 0;
    virtual void setOperator(IZANUnaryOperator* value) = 0;
    virtual IZANNode* param() = 0;

protected:
    ~IZANUnaryOperatorNode() = default;
};

class IZANFunctionNode : public IZANNode {
public:
    virtual IZANFunction* function() = 0;
    virtual void setFunction(IZANFunction* value) = 0;
    virtual int32_t paramCount() = 0;
    virtual IZANNodeList* params() = 0;
    virtual void setParams(int32_t index, IZANNode* node) = 0;
    virtual bool showResultOnly() = 0;
    virtual void setShowResultOnly(bool value) = 0;

protected:
    ~IZANFunctionNode() = default;
};

// Ordered list of nodes: a function node's parameters. Holds a reference to each entry.
class IZANNodeList : public IUnknown {
public:
    virtual int32_t add(IZANNode* node) = 0;
    virtual void clear() = 0;
    virtual void Delete(int32_t index) = 0;
    virtual void exchange(int32_t i, int32_t j) = 0;
    virtual int32_t indexOf(IZANNode* node) = 0;
    virtual void insert(int32_t index, IZANNode* node) = 0;
    virtual void move(int32_t from, int32_t to) = 0;
    virtual void remove(IZANNode* node) = 0;
    virtual int32_t count() = 0;
    virtual IZANNode* items(int32_t index) = 0;

protected:
    ~IZANNodeList() = default;
};

// Implemented by the host: where in the expression text each node came from.
class IZANNodeMapInfos : public IUnknown {
public:
    virtual void add(IZANNode* node, int32_t position) = 0;
    virtual void clear() = 0;
    virtual int32_t offset(IZANNode* node) = 0;

protected:
    ~IZANNodeMapInfos() = default;
};

// An ordered list of data type ids, for hosts (the engine itself takes none). Indexes are
// 0-based; an index outside the list changes nothing, except that items raises "Index [%s] out
// of bound".
class IZANDataTypeList : public IUnknown {
public:
    // Appends dataType; answers its index (count - 1).
    virtual int32_t add(unsigned char dataType) = 0;
    virtual void clear() = 0;
    virtual void Delete(int32_t index) = 0;
    virtual void exchange(int32_t i, int32_t j) = 0;
    // The first index holding dataType, or -1.
    virtual int32_t indexOf(unsigned char dataType) = 0;
    // Inserts before index (index == count appends).
    virtual void insert(int32_t index, unsigned char dataType) = 0;
    // Takes the entry out at from and puts it back at to.
    virtual void move(int32_t from, int32_t to) = 0;
    // Deletes the first entry holding dataType, if any.
    virtual void remove(unsigned char dataType) = 0;
    virtual int32_t count() = 0;
    virtual unsigned char items(int32_t index) = 0;

protected:
    ~IZANDataTypeList() = default;
};

// Assigns a variable's value during evaluation (implemented by the host).
class IZANQueryVarValueEvent : public IUnknown {
public:
    virtual void onQueryVarValue(IZANVarNode* node, void* info) = 0;

protected:
    ~IZANQueryVarValueEvent() = default;
};

// Answers a variable's data type during binding (implemented by the host); leaving *dataType
// at 0 means the variable does not exist.
class IZANQueryVarDataTypeEvent : public IUnknown {
public:
    virtual void onQueryVarDataType(IZANVarNode* node, unsigned char* dataType, void* info) = 0;

protected:
    ~IZANQueryVarDataTypeEvent() = default;
};

// Receives each node of a visit (implemented by the host).
class IZANVisitNodeEvent : public IUnknown {
public:
    virtual void onVisitNode(IZANNode* node, void* info) = 0;

protected:
    ~IZANVisitNodeEvent() = default;
};

// Metadata every operator and function reports.
class IZANCustomFunction : public IUnknown {
public:
    virtual KoString name() = 0;
    virtual KoString aliasName() = 0;
    virtual KoString catalog() = 0;
    virtual KoString description() = 0;
    virtual ZANFuncType funcType() = 0;
    virtual unsigned char priority() = 0;
    virtual unsigned char resultDataType() = 0;
    virtual bool isAbstract() = 0;
    // Adds a reference for the caller; null before registration.
    virtual IZANDataTypeCenter* dataTypeCenter() = 0;
    virtual void setDataTypeCenter(IZANDataTypeCenter* center) = 0;

protected:
    ~IZANCustomFunction() = default;
};

class IZANFunction : public IZANCustomFunction {
public:
    virtual ZANDataMatchType matchParam(int32_t count, IZANNodeList* params) = 0;
    // Evaluates the parameters, applies the invalid and ANSI-null rules, then computes.
    virtual void executeIncludeParams(int32_t count, IZANNodeList* params, IZANData* result) = 0;
    // Computes from parameters that are already evaluated.
    virtual void executeExcludeParams(int32_t count, IZANNodeList* params, IZANData* result) = 0;
    virtual KoString paramProposal() = 0;

protected:
    ~IZANFunction() = default;
};

class IZANBinaryOperator : public IZANCustomFunction {
public:
    virtual ZANDataMatchType matchParam(IZANNode* left, IZANNode* right) = 0;
    virtual void executeIncludeParams(IZANNode* left, IZANNode* right, IZANData* result) = 0;
    virtual void executeExcludeParams(IZANNode* left, IZANNode* right, IZANData* result) = 0;
    // True when the operator evaluates its operands itself (logical And and Or).
    virtual bool customExecuteParams() = 0;

protected:
    ~IZANBinaryOperator() = default;
};

class IZANUnaryOperator : public IZANCustomFunction {
public:
    virtual ZANDataMatchType matchParam(IZANNode* param) = 0;
    virtual void executeIncludeParams(IZANNode* param, IZANData* result) = 0;
    virtual void executeExcludeParams(IZANNode* param, IZANData* result) = 0;
    virtual bool customExecuteParams() = 0;

protected:
    ~IZANUnaryOperator() = default;
};

// A snapshot list of functions. Holds a reference to each entry.
class IZANFunctionList : public IUnknown {
public:
    virtual int32_t add(IZANFunction* function) = 0;
    virtual void clear() = 0;
    virtual void Delete(int32_t index) = 0;
    virtual void exchange(int32_t i, int32_t j) = 0;
    virtual int32_t indexOf(IZANFunction* function) = 0;
    virtual void insert(int32_t index, IZANFunction* function) = 0;
    virtual void move(int32_t from, int32_t to) = 0;
    virtual void remove(IZANFunction* function) = 0;
    virtual int32_t count() = 0;
    virtual IZANFunction* items(int32_t index) = 0;

protected:
    ~IZANFunctionList() = default;
};

// The engine's registry of operators and functions, and overload resolution.
class IZANFunctionCenter : public IUnknown {
public:
    virtual void Register(IZANCustomFunction* function) = 0;
    virtual void unregister(IZANCustomFunction* function) = 0;
    virtual bool exists(const KoString& name) = 0;
    // funcTypes is a bit set over ZANFuncType; a resultDataType of 0 accepts any.
    virtual IZANCustomFunction* find(const KoString& name, unsigned char funcTypes, unsigned char resultDataType) = 0;
    virtual IZANCustomFunction* find(const KoString& name, const KoString& className) = 0;
    virtual IZANUnaryOperator* findUnaryOperator(const KoString& name, bool leftParam, IZANNode* param) = 0;
    virtual IZANBinaryOperator* findBinaryOperator(const KoString& name, IZANNode* left, IZANNode* right) = 0;
    virtual IZANFunction* findFunction(const KoString& name, int32_t paramCount, IZANNodeList* params) = 0;
    virtual IZANFunctionList* functions() = 0;
    virtual bool ansiNulls() = 0;
    virtual void setAnsiNulls(bool value) = 0;

protected:
    ~IZANFunctionCenter() = default;
};

// Supplies the literal text of a named constant while parsing (implemented by the host): may
// replace *value, which holds the name.
class IZANQueryConstValueEvent : public IUnknown {
public:
    virtual void onQueryConstValue(const KoString& name, KoString* value, void* info) = 0;

protected:
    ~IZANQueryConstValueEvent() = default;
};

// Supplies a function object for a name the function center does not know (implemented by the
// host): may store one in *function, with a reference for the parser.
class IZANQueryFunctionEvent : public IUnknown {
public:
    virtual void onQueryFunction(const KoString& name, void* info, IZANCustomFunction** function) = 0;

protected:
    ~IZANQueryFunctionEvent() = default;
};

// Parses, binds, evaluates, writes back, walks and folds one expression.
class IZANParser : public IUnknown {
public:
    virtual void registerIgnoreCodeDelimiter(char prefix, char suffix) = 0;
    virtual void unregisterIgnoreCodeDelimiter(char prefix) = 0;
    virtual void registerCommentDelimiter(char prefix, char suffix) = 0;
    virtual void unregisterCommentDelimiter() = 0;
    // Parses text (replacing any earlier tree); binds it when varDataTypeEvent is given.
    virtual void setExpression(const KoString& text, IZANQueryVarDataTypeEvent* varDataTypeEvent,
                               IZANQueryConstValueEvent* constValueEvent, void* info, IZANNodeMapInfos* nodeMapInfos,
                               IZANQueryFunctionEvent* queryFunctionEvent) = 0;
    virtual KoString expression(IZANTransTokenEvent* event, void* info) = 0;
    // Binds again when varDataTypeEvent is given (or the tree is unbound), then evaluates.
    virtual void evaluate(IZANQueryVarDataTypeEvent* varDataTypeEvent, void* info, IZANNodeMapInfos* nodeMapInfos) = 0;
    virtual void visitNode(ZANTraverseOrder order, IZANVisitNodeEvent* event, void* info) = 0;
    virtual void simplify() = 0;
    virtual IZANEngine* engine() = 0;
    virtual IZANNode* root() = 0;
    virtual void setRoot(IZANNode* node) = 0;
    // The root's value (a reference for the caller), or null without a tree.
    virtual IZANData* result() = 0;
    // The root's data type, known once the tree is bound; 0 without a tree.
    virtual unsigned char resultDataType() = 0;
    virtual IZANQueryVarValueEvent* onQueryVarValue() = 0;
    virtual void setOnQueryVarValue(IZANQueryVarValueEvent* event) = 0;
    virtual void* onQueryVarValueInfo() = 0;
    virtual void setOnQueryVarValueInfo(void* info) = 0;

protected:
    ~IZANParser() = default;
};

// The engine: reached through _GetZANEngine; owns the data type center and function center.
class IZANEngine : public IUnknown {
public:
    virtual IZANParser* createParser() = 0;
    virtual IZANDataTypeCenter* dataTypeCenter() = 0;
    virtual IZANFunctionCenter* functionCenter() = 0;
    virtual bool ansiNulls() = 0;
    // Also sets the data type center's and the function center's flag.
    virtual void setAnsiNulls(bool value) = 0;
    // A new, unregistered function declared by the host; paramDataTypes is a comma-separated
    // list of decimal data type ids.
    virtual IZANFunction* createCustomFunction(const KoString& name, const KoString& catalog,
                                               const KoString& paramDataTypes, int32_t resultDataType,
                                               bool repeatParams, const KoString& paramProposal) = 0;

protected:
    ~IZANEngine() = default;
};

// Plug-in libraries.
class IZANEngineEx : public IUnknown {
public:
    // Loads a plug-in library (or the first existing library a description file names) and
    // calls its Register; null when nothing could be loaded.
    virtual void* registerPlugin(const KoString& fileName) = 0;
    // Calls the plug-in's UnRegister (or unRegister) and unloads it.
    virtual bool unRegisterPlugin(void* handle) = 0;

protected:
    ~IZANEngineEx() = default;
};

// Limits of what one evaluation may build, set on the engine for everything its parsers
// evaluate. The engine answers this interface besides IZANEngine and IZANEngineEx.
class IZANEngineLimits : public IUnknown {
public:
    // The most items a list built while evaluating may hold (the range To, List, SubList,
    // SortList and the other list functions): 2^24 unless set. Beyond it the range raises
    // "The range of %s items is too large" and the functions "The list of %s items is too
    // large". Lists given as constants or by the host are not limited.
    virtual int64_t maxListItems() = 0;
    // Raises "The list item limit %s is out of range" outside 0 .. 2^31 - 1.
    virtual void setMaxListItems(int64_t count) = 0;

protected:
    ~IZANEngineLimits() = default;
};

// Interface identifiers. Hosts and plug-ins depend on these values.
KO_DECLARE_IID(IZANEngine, 0x0F9AB1BD, 0xA1B4, 0xB64F, 0x5D, 0x89, 0x65, 0x61, 0x9C, 0x4D, 0xD8, 0x97)
KO_DECLARE_IID(IZANEngineEx, 0xE08177F4, 0x8B70, 0xBFD9, 0x4F, 0x90, 0xB3, 0xF1, 0x7F, 0x01, 0x36, 0x8F)
KO_DECLARE_IID(IZANEngineLimits, 0xEB6FDE4A, 0x3103, 0x45CA, 0x89, 0x6C, 0x4D, 0x2A, 0x79, 0x0B, 0xE9, 0x01)
KO_DECLARE_IID(IZANParser, 0xFD118DB3, 0x5C5D, 0xBADE, 0x51, 0xD0, 0x39, 0x63, 0xC5, 0x25, 0xB8, 0x9E)
KO_DECLARE_IID(IZANData, 0xAA077ACD, 0xCF57, 0xB19A, 0x4D, 0x59, 0xAE, 0x5B, 0x0C, 0x70, 0x4C, 0x29)
KO_DECLARE_IID(IZANListData, 0xAECCA1BE, 0x2364, 0xB5A1, 0x7A, 0x3E, 0xA1, 0xC6, 0xD0, 0x9E, 0x9D, 0x05)
KO_DECLARE_IID(IZANDataFactory, 0xB16727BE, 0x475C, 0xBBEA, 0x42, 0xFF, 0x7C, 0x9E, 0xD0, 0x03, 0xCA, 0xEF)
KO_DECLARE_IID(IZANDataTypeCenter, 0xBCBD63D3, 0xCEDD, 0xBA2B, 0x5C, 0x48, 0x85, 0x0A, 0x65, 0x57, 0x3D, 0x94)
KO_DECLARE_IID(IZANNode, 0x376D1561, 0x9730, 0xB7FF, 0x50, 0xA4, 0x78, 0xCF, 0xAC, 0xC6, 0xF2, 0xD4)
KO_DECLARE_IID(IZANVarNode, 0x4D78FA30, 0xC37A, 0xB603, 0x63, 0x4C, 0x25, 0x5B, 0xCE, 0x97, 0xC2, 0x21)
KO_DECLARE_IID(IZANBinaryOperatorNode, 0xAF217F4E, 0x51E7, 0xBCA3, 0x6C, 0xF3, 0x22, 0x0D, 0xB2, 0xFB, 0x91, 0xB4)
KO_DECLARE_IID(IZANUnaryOperatorNode, 0xB92CCD4A, 0x53E4, 0xB747, 0x74, 0x26, 0xB5, 0xBE, 0x7A, 0xE8, 0xA0, 0xC0)
KO_DECLARE_IID(IZANFunctionNode, 0xEDF1CF7C, 0x433B, 0xB425, 0x54, 0x3A, 0x50, 0x3E, 0x5F, 0x60, 0x94, 0xAF)
KO_DECLARE_IID(IZANNodeList, 0xD0CBEFB7, 0x1EA9, 0x3A93, 0xA0, 0x8B, 0xC8, 0x23, 0x32, 0x8A, 0x13, 0xB4)
KO_DECLARE_IID(IZANCustomFunction, 0x65E96D98, 0x4668, 0xBD98, 0x5D, 0x92, 0xE1, 0x42, 0x6D, 0xBA, 0x0A, 0x44)
KO_DECLARE_IID(IZANFunction, 0x4A046D40, 0xD10A, 0xBCB7, 0x69, 0x05, 0xA6, 0xB0, 0x2F, 0xDB, 0x51, 0x14)
KO_DECLARE_IID(IZANBinaryOperator, 0x280150F6, 0x9E34, 0xB881, 0x61, 0x35, 0xDB, 0x23, 0x34, 0xDB, 0x81, 0xF9)
KO_DECLARE_IID(IZANUnaryOperator, 0xF8B4786A, 0xD495, 0xB9FE, 0x7A, 0x92, 0x4E, 0x5B, 0xA1, 0xD1, 0xFB, 0x22)
KO_DECLARE_IID(IZANFunctionCenter, 0xBBE9F44A, 0x2989, 0xB437, 0x50, 0x6C, 0xEC, 0xD4, 0x3B, 0xD8, 0xE8, 0x72)
KO_DECLARE_IID(IZANFunctionList, 0x6E3F066B, 0xB389, 0x014C, 0x7F, 0xB5, 0xA8, 0x85, 0x4F, 0x12, 0x94, 0xF0)
KO_DECLARE_IID(IZANQueryVarDataTypeEvent, 0x6CD8E574, 0x8DB6, 0x1ED1, 0x20, 0x83, 0x08, 0x70, 0xBD, 0x0A, 0x67, 0x87)
KO_DECLARE_IID(IZANQueryVarValueEvent, 0x01B41BC1, 0x8343, 0x5DC3, 0xED, 0xB7, 0xB4, 0xB2, 0xAD, 0xC0, 0x09, 0x0E)
KO_DECLARE_IID(IZANQueryConstValueEvent, 0x8822414B, 0xDAC0, 0x9972, 0x06, 0x8D, 0x7D, 0x78, 0x5B, 0x7A, 0xAE, 0x50)
KO_DECLARE_IID(IZANQueryFunctionEvent, 0x4695E1A5, 0x4E9E, 0x3A31, 0x4E, 0x53, 0x0C, 0x41, 0x3E, 0x32, 0xC4, 0xB7)
KO_DECLARE_IID(IZANTransTokenEvent, 0xBFF0A190, 0x7A48, 0xC4B5, 0x2A, 0x1C, 0x67, 0x52, 0xCA, 0xB0, 0xC0, 0xBF)
KO_DECLARE_IID(IZANVisitNodeEvent, 0xDC7B598D, 0x2987, 0xB16F, 0x1F, 0xD6, 0x8F, 0x15, 0x90, 0x6A, 0x20, 0xCD)
KO_DECLARE_IID(IZANNodeMapInfos, 0x5A3C8E21, 0x7B14, 0x4D62, 0x9F, 0x03, 0x6E, 0x21, 0xC4, 0x8A, 0x17, 0x5D)
KO_DECLARE_IID(IZANDataTypeList, 0x3A609008, 0x7196, 0x4F8F, 0x9E, 0xFF, 0x1D, 0xB4, 0x1B, 0xD5, 0x22, 0xAC)
