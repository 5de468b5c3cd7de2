#include "ZANTreeEdits.h"
#include "ZANTreeWalk.h"

#include <zan/ZANNodeList.h>

CZANNodeList::CZANNodeList() = default;

CZANNodeList::~CZANNodeList()
{
    // Goes through clear, so destroying a list is reported as a tree edit too, even when it is
    // empty.
    clear();
}

KoResult CZANNodeList::_QueryInterface(const GUID& iid, void** out)
{
    if (iid == IID_IZANNodeList)
        return koAnswerInterface(static_cast<IZANNodeList*>(this), out);
    return KoInterfaceObject::_QueryInterface(iid, out);
}

CZANNodeList* CZANNodeList::fromInterface(IZANNodeList* list)
{
    return dynamic_cast<CZANNodeList*>(list);
}

void ZANNodeRelease::operator()(CZANCustomNode* node) const
{
    // Drops a node by the same route doSetChildNode uses for a replaced child, not by calling
    // Release on it directly.
    zanReleaseNode(node);
}

void CZANNodeList::noteEdit()
{
    ++m_edits;
    zanNoteTreeEdit(this);
}

int32_t CZANNodeList::add(IZANNode* node)
{
    noteEdit();
    return addObj(CZANCustomNode::fromInterface(node));
}

void CZANNodeList::clear()
{
    noteEdit();
    m_items.clear();
}

void CZANNodeList::Delete(int32_t index)
{
    noteEdit();
    m_items.Delete(index);
}

void CZANNodeList::exchange(int32_t i, int32_t j)
{
    noteEdit();
    m_items.exchange(i, j);
}

int32_t CZANNodeList::indexOf(IZANNode* node)
{
    CZANCustomNode* own = CZANCustomNode::fromInterface(node);
    // A null or foreign node is answered with -1 without searching.
    return own ? indexOfObj(own) : -1;
}

void CZANNodeList::insert(int32_t index, IZANNode* node)
{
    noteEdit();
    insertObj(index, CZANCustomNode::fromInterface(node));
}

void CZANNodeList::move(int32_t from, int32_t to)
{
    noteEdit();
    m_items.move(from, to);
}

void CZANNodeList::remove(IZANNode* node)
{
    noteEdit();
    Delete(indexOf(node));
}

int32_t CZANNodeList::count()
{
    return size();
}

IZANNode* CZANNodeList::items(int32_t index)
{
    CZANCustomNode* node = itemObjs(index);
    if (!node)
        return nullptr;
    // The reference added here belongs to the caller, whereas itemObjs hands out the bare pointer,
    // which is good only while something else holds the node.
    IZANNode* result = node;
    result->AddRef();
    return result;
}

// Reports no tree edit, and neither does insertObj; add and insert do so before calling them.
// removeObj differs, since it goes through Delete, which reports one.
int32_t CZANNodeList::addObj(CZANCustomNode* node)
{
    return m_items.add(node);
}

void CZANNodeList::insertObj(int32_t index, CZANCustomNode* node)
{
    m_items.insert(index, node);
}

int32_t CZANNodeList::indexOfObj(CZANCustomNode* node) const
{
    return m_items.indexOf(node);
}

void CZANNodeList::removeObj(CZANCustomNode* node)
{
    deleteObj(indexOfObj(node));
}

CZANCustomNode* CZANNodeList::itemObjs(int32_t index) const
{
    return m_items.at(index);
}
