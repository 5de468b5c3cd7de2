// Base class of every syntax tree node. Exported so that hosts can work with and extend trees.
#pragma once

#include "ZANCustomData.h"

class CZANOperatorNode;
class CZANFuncNode;

// A node holds one counted reference to its value object and to each child, and a raw pointer
// to its parent. The *Obj accessors are the library's internal tree interface: plain reads and
// stores of raw pointers, no reference counting (children are attached through doSetChildNode).
class ZAN_API CZANCustomNode : public KoInterfaceObject, public IZANNode {
public:
    CZANCustomNode();
    CZANCustomNode(const CZANCustomNode&) = delete;
    CZANCustomNode& operator=(const CZANCustomNode&) = delete;
    ~CZANCustomNode() override;

    // Nodes are made and freed by the thousand: their memory is kept per thread for the next
    // ones of the same size.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    KO_FORWARD_IUNKNOWN
    KoResult _QueryInterface(const GUID& iid, void** out) override;

    // Own operations (slots 7 to 13).
    virtual CZANCustomNode* leftChildObj();
    // Raises "Left sub-node of current node cannot be assigned a value" where there is none.
    virtual void setLeftChildObj(CZANCustomNode* node);
    virtual CZANCustomNode* rightChildObj();
    // Raises "Right sub-node of current node cannot be assigned a value" where there is none.
    virtual void setRightChildObj(CZANCustomNode* node);
    // The value object's interface pointer, no reference added.
    virtual IUnknown* asInterfaceObj();
    // createNewNode, a copy of the value object when the new node has none, and the tag;
    // operator and function nodes add clones of their operands. No reference added.
    virtual CZANCustomNode* clone();
    // A new node of the same kind and identity, without children; no reference added.
    virtual CZANCustomNode* createNewNode() = 0;
    // The node as an operator node or function node, or null: how the tree walks tell the
    // node kinds apart without a type lookup per node.
    virtual CZANOperatorNode* operatorNodeObj();
    virtual CZANFuncNode* funcNodeObj();

    CZANCustomData* dataObj() const { return m_data; }
    // Holds data (one reference) in place of the previous value object.
    void setData(CZANCustomData* data);
    // setData for the engine's own building and binding, which is not a host's edit of a tree.
    void assignData(CZANCustomData* data);
    // assignData of a value object whose reference the caller hands over.
    void adoptData(CZANCustomData* data)
    {
        m_pendingData = 0;
        CZANCustomData* old = m_data;
        m_data = data;
        if (old)
            old->Release();
    }
    // A node the parser makes for an operator or function may leave its value object (of the
    // result type) to be made when first asked for, so that binding, which mostly gives it
    // another overload, makes one value instead of two. Every interface accessor of the value
    // makes it first; the parser makes the rest before it hands over the tree.
    bool hasPendingData() const { return m_pendingData != 0; }
    // Marks the value as pending, to be made with the ANSI-nulls setting given (a node with a
    // pending value holds none).
    void deferData(bool ansiNulls)
    {
        adoptData(nullptr);
        m_pendingData = ansiNulls ? 2 : 1;
    }
    // Makes the pending value object now, of the result type of the node's operator or
    // function; nothing when none is pending.
    void settleData();
    CZANCustomNode* parentObj() const { return m_parent; }
    void setParentObj(CZANCustomNode* parent) { m_parent = parent; }
    // The pairs of parentheses written around the node: up to 65535, more than the deepest
    // nesting the parser accepts (256), which an 8-bit count would write as none.
    int bracketCount() const { return m_bracketCount; }
    // Adds n, stopping at 65535.
    void addBracketCount(int n) { m_bracketCount = static_cast<uint16_t>(qBound(0, m_bracketCount + n, 65535)); }
    // How the engine's own node classes hold their operands, which its tree walks read without
    // virtual calls. Every other class (a host's) is Other and is asked through its virtual
    // operations.
    enum class Shape : uint8_t { Other, Var, Const, Binary, LeftParam, RightParam, Function };
    Shape shape() const { return m_shape; }
    // Where the parser that made the node found it in its text (0-based), or -1.
    int32_t sourcePosition() const { return m_sourcePosition; }
    void setSourcePosition(int32_t position) { m_sourcePosition = position; }
    // text enclosed in bracketCount pairs of parentheses.
    KoString addStrBracketByBracketCount(const KoString& text) const;

    // The engine's own node behind an interface pointer, or null for a foreign one.
    static CZANCustomNode* fromInterface(IZANNode* node);

    // For the parser that built the node, which knows every holder of it when the count says
    // so: a reference dropped without an atomic read-modify-write (never the last one).
    bool heldOnlyBy(uint32_t holders) const { return countIs(holders); }
    void addUnsharedReference() { addRefUnshared(); }
    void dropUnsharedReference() { releaseUnshared(); }

    // IZANNode
    void evaluate() override;
    ZANNodeType nodeType() override;
    IZANNode* parent() override;
    IZANNode* leftChild() override;
    void setLeftChild(IZANNode* node) override;
    IZANNode* rightChild() override;
    void setRightChild(IZANNode* node) override;
    IZANData* data() override;
    KoString expression(IZANTransTokenEvent* event, void* info) override;
    KoString token() override;
    int64_t tag() override { return m_tag; }
    void setTag(int64_t value) override;
    unsigned char dataType() override;
    KoString asString() override;
    void setAsString(const KoString& value) override;
    double asFloat() override;
    void setAsFloat(double value) override;
    int32_t asInteger() override;
    void setAsInteger(int32_t value) override;
    int64_t asInt64() override;
    void setAsInt64(int64_t value) override;
    uint64_t asUInt64() override;
    void setAsUInt64(uint64_t value) override;
    GUID asGUID() override;
    void setAsGUID(const GUID& value) override;
    bool asBoolean() override;
    void setAsBoolean(bool value) override;
    void* asPointer() override;
    void setAsPointer(void* value) override;
    IUnknown* asInterface() override;
    void setAsInterface(IUnknown* value) override;
    KoVariant asVariant() override;
    void setAsVariant(const KoVariant& value) override;
    bool isNull() override;
    void setIsNull(bool value) override;
    bool isInvalid() override;
    void setIsInvalid(bool value) override;

protected:
    // Attaches child in slot: releases the node held there, holds child with a reference and
    // makes this node its parent. Nothing happens when slot already holds child.
    void doSetChildNode(CZANCustomNode*& slot, CZANCustomNode* child);
    // The value object; raises "Node has no value" when the node has none.
    CZANCustomData* requireData() const
    {
        // A pending value is a missing one until made.
        if (Q_UNLIKELY(!m_data))
            return settledData();
        return m_data;
    }
    [[noreturn]] static void raiseNoData();
    // requireData's rare case, out of line so that the common one needs no frame: a pending
    // value made, or no value.
    CZANCustomData* settledData() const;

private:
    // The classes that set their shape.
    friend class CZANVarNode;
    friend class CZANConstNode;
    friend class CZANBinaryOperatorNode;
    friend class CZANLeftParamUnaryOperatorNode;
    friend class CZANRightParamUnaryOperatorNode;
    friend class CZANFuncNode;

    uint16_t m_bracketCount = 0;
    // 0, or 1 and 2 for a pending value with ANSI nulls off and on (beside the count).
    uint8_t m_pendingData = 0;
    // In what would be padding.
    Shape m_shape = Shape::Other;
    // Beside the count, in what would be padding.
    int32_t m_sourcePosition = -1;
    CZANCustomNode* m_parent = nullptr;
    CZANCustomData* m_data = nullptr;
    int64_t m_tag = 0;
};

// A node class that adds a refined node interface (IZANVarNode, IZANBinaryOperatorNode, ...)
// inherits IZANNode twice; these macros make the refined interface's IZANNode operations the
// same as Base's. The class itself declares evaluate, nodeType and token.
#define ZAN_NODE_FORWARD_VALUE(Base)                                                            \
    IZANNode* parent() override { return Base::parent(); }                                     \
    IZANData* data() override { return Base::data(); }                                         \
    KoString expression(IZANTransTokenEvent* event, void* info) override                       \
    {                                                                                           \
        return Base::expression(event, info);                                                  \
    }                                                                                           \
    int64_t tag() override { return Base::tag(); }                                             \
    void setTag(int64_t value) override { Base::setTag(value); }                               \
    unsigned char dataType() override { return Base::dataType(); }                             \
    KoString asString() override { return Base::asString(); }                                  \
    void setAsString(const KoString& value) override { Base::setAsString(value); }             \
    double asFloat() override { return Base::asFloat(); }                                      \
    void setAsFloat(double value) override { Base::setAsFloat(value); }                        \
    int32_t asInteger() override { return Base::asInteger(); }                                 \
    void setAsInteger(int32_t value) override { Base::setAsInteger(value); }                   \
    int64_t asInt64() override { return Base::asInt64(); }                                     \
    void setAsInt64(int64_t value) override { Base::setAsInt64(value); }                       \
    uint64_t asUInt64() override { return Base::asUInt64(); }                                  \
    void setAsUInt64(uint64_t value) override { Base::setAsUInt64(value); }                    \
    GUID asGUID() override { return Base::asGUID(); }                                          \
    void setAsGUID(const GUID& value) override { Base::setAsGUID(value); }                     \
    bool asBoolean() override { return Base::asBoolean(); }                                    \
    void setAsBoolean(bool value) override { Base::setAsBoolean(value); }                      \
    void* asPointer() override { return Base::asPointer(); }                                   \
    void setAsPointer(void* value) override { Base::setAsPointer(value); }                     \
    IUnknown* asInterface() override { return Base::asInterface(); }                           \
    void setAsInterface(IUnknown* value) override { Base::setAsInterface(value); }             \
    KoVariant asVariant() override { return Base::asVariant(); }                               \
    void setAsVariant(const KoVariant& value) override { Base::setAsVariant(value); }          \
    bool isNull() override { return Base::isNull(); }                                          \
    void setIsNull(bool value) override { Base::setIsNull(value); }                            \
    bool isInvalid() override { return Base::isInvalid(); }                                    \
    void setIsInvalid(bool value) override { Base::setIsInvalid(value); }

#define ZAN_NODE_FORWARD_CHILDREN(Base)                                                         \
    IZANNode* leftChild() override { return Base::leftChild(); }                               \
    void setLeftChild(IZANNode* node) override { Base::setLeftChild(node); }                   \
    IZANNode* rightChild() override { return Base::rightChild(); }                             \
    void setRightChild(IZANNode* node) override { Base::setRightChild(node); }
