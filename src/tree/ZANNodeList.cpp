#include "ZANTreeWalk.h"

#include <zan/ZANNodeList.h>

CZANNodeList::CZANNodeList() = default;

CZANNodeList::~CZANNodeList()
{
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

int32_t CZANNodeList::add(IZANNode* node)
{
    return addObj(CZANCustomNode::fromInterface(node));
}

void CZANNodeList::clear()
{
    for (int32_t i = size() - 1; i >= 0; --i)
        Delete(i);
}

void CZANNodeList::Delete(int32_t index)
{
    if (index < 0 || index >= size())
        return;
    CZANCustomNode* node = m_items[index];
    m_items.erase(m_items.begin() + index);
    if (node)
        zanReleaseNode(node);
}

void CZANNodeList::exchange(int32_t i, int32_t j)
{
    if (i >= 0 && j >= 0 && i < size() && j < size())
        std::swap(m_items[i], m_items[j]);
}

int32_t CZANNodeList::indexOf(IZANNode* node)
{
    CZANCustomNode* own = CZANCustomNode::fromInterface(node);
    return own ? indexOfObj(own) : -1;
}

void CZANNodeList::insert(int32_t index, IZANNode* node)
{
    insertObj(index, CZANCustomNode::fromInterface(node));
}

void CZANNodeList::move(int32_t from, int32_t to)
{
    if (from == to || from < 0 || to < 0 || from >= size() || to >= size())
        return;
    CZANCustomNode* node = m_items[from];
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, node);
}

void CZANNodeList::remove(IZANNode* node)
{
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
    IZANNode* result = node;
    result->AddRef();
    return result;
}

int32_t CZANNodeList::addObj(CZANCustomNode* node)
{
    if (node)
        node->AddRef();
    m_items.push_back(node);
    return size() - 1;
}

void CZANNodeList::insertObj(int32_t index, CZANCustomNode* node)
{
    if (index < 0 || index > size())
        return;
    if (node)
        node->AddRef();
    m_items.insert(m_items.begin() + index, node);
}

int32_t CZANNodeList::indexOfObj(CZANCustomNode* node) const
{
    for (int32_t i = 0; i < size(); ++i) {
        if (m_items[i] == node)
            return i;
    }
    return -1;
}

void CZANNodeList::removeObj(CZANCustomNode* node)
{
    Delete(indexOfObj(node));
}

CZANCustomNode* CZANNodeList::itemObjs(int32_t index) const
{
    return index >= 0 && index < size() ? m_items[index] : nullptr;
}
