// The ordered node list of a function node's parameters.
#pragma once

#include "ZANCustomNode.h"
#include "common/KoObjectList.h"

// Drops a node's reference through the tree's iterative release.
struct ZAN_API ZANNodeRelease {
    void operator()(CZANCustomNode* node) const;
};

// Holds one counted reference to each non-null entry. Indexes are 0-based.
class ZAN_API CZANNodeList : public KoInterfaceObject, public IZANNodeList {
public:
    CZANNodeList();
    CZANNodeList(const CZANNodeList&) = delete;
    CZANNodeList& operator=(const CZANNodeList&) = delete;
    // Deletes the entries from the last to the first.
    ~CZANNodeList() override;

    KO_FORWARD_IUNKNOWN
    KoResult _QueryInterface(const GUID& iid, void** out) override;

    // IZANNodeList
    // Appends the engine's node behind node (a foreign node, or null, is a null entry).
    int32_t add(IZANNode* node) override;
    void clear() override;
    void Delete(int32_t index) override;
    void exchange(int32_t i, int32_t j) override;
    int32_t indexOf(IZANNode* node) override;
    void insert(int32_t index, IZANNode* node) override;
    void move(int32_t from, int32_t to) override;
    void remove(IZANNode* node) override;
    int32_t count() override;
    IZANNode* items(int32_t index) override;

    // Internal operations on the engine's own nodes. They do not count as edits.
    int32_t addObj(CZANCustomNode* node);
    void insertObj(int32_t index, CZANCustomNode* node);
    int32_t indexOfObj(CZANCustomNode* node) const;
    void removeObj(CZANCustomNode* node);
    // The raw entry, no reference; null outside the list.
    CZANCustomNode* itemObjs(int32_t index) const;
    int32_t size() const { return m_items.count(); }
    // Removes the entry at index and releases it (nothing outside the list).
    void deleteObj(int32_t index) { m_items.Delete(index); }

    // How often the list was changed through its interface (or noteEdit): a function node
    // compares it with what it was when the node was bound, to find its parameters edited.
    uint32_t edits() const { return m_edits; }
    // Counts a change of the list made for a host (a function node's setParams).
    void noteEdit();

    // The engine's node list behind an interface pointer, or null for a foreign one.
    static CZANNodeList* fromInterface(IZANNodeList* list);

private:
    KoInterfaceObjectList<CZANCustomNode, ZANNodeRelease> m_items;
    uint32_t m_edits = 0;
};
