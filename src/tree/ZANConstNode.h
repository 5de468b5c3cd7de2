// Leaf nodes: constants and variables.
#pragma once

#include <zan/ZANCustomNode.h>

// A constant: holds the value object it was built with, written back as a literal.
class CZANConstNode : public CZANCustomNode {
public:
    // Takes a reference to value.
    explicit CZANConstNode(CZANCustomData* value);

    CZANCustomNode* createNewNode() override;
    KoString token() override;
};

// Where a variable node finds the host's value callback: the parser that made the node.
class ZANVarValueSource {
public:
    IZANQueryVarValueEvent* valueEvent() const { return m_valueEvent; }
    void* valueInfo() const { return m_valueInfo; }

protected:
    ~ZANVarValueSource() = default;
    IZANQueryVarValueEvent* m_valueEvent = nullptr;
    void* m_valueInfo = nullptr;
};

// A variable: its value object is given by binding; evaluation asks the host for the value.
class CZANVarNode : public CZANCustomNode, public IZANVarNode {
public:
    // The name is trimmed; source may be null (then the host is never asked).
    CZANVarNode(const KoString& varCode, ZANVarValueSource* source);

    KO_FORWARD_IUNKNOWN
    KoResult _QueryInterface(const GUID& iid, void** out) override;

    CZANCustomNode* createNewNode() override;
    ZANVarValueSource* valueSource() const { return m_source; }
    void setValueSource(ZANVarValueSource* source) { m_source = source; }

    // IZANNode, answered for both interface sub-objects.
    void evaluate() override;
    ZANNodeType nodeType() override;
    KoString token() override;
    ZAN_NODE_FORWARD_VALUE(CZANCustomNode)
    ZAN_NODE_FORWARD_CHILDREN(CZANCustomNode)

    // IZANVarNode
    KoString varCode() override;
    void setVarCode(const KoString& value) override;
    // The name without a copy (a copy of a text counts its holders atomically).
    const KoString& varCodeRef() const { return m_varCode; }

private:
    KoString m_varCode;
    ZANVarValueSource* m_source;
};
