#include "ZANFunctionList.h"

#include <algorithm>

CZANFunctionList::CZANFunctionList() = default;

CZANFunctionList::~CZANFunctionList()
{
    clear();
}

KoResult CZANFunctionList::_QueryInterface(const GUID& iid, void** out)
{
    if (iid == IID_IZANFunctionList)
        return koAnswerInterface(static_cast<IZANFunctionList*>(this), out);
    return KoInterfaceObject::_QueryInterface(iid, out);
}

int32_t CZANFunctionList::add(IZANFunction* function)
{
    CZANCustomFunction* own = CZANCustomFunction::fromInterface(function);
    if (!own)
        return -1;
    own->AddRef();
    m_items.push_back(own);
    return size() - 1;
}

void CZANFunctionList::clear()
{
    for (int32_t i = size() - 1; i >= 0; --i)
        Delete(i);
}

void CZANFunctionList::Delete(int32_t index)
{
    if (!inRange(index))
        return;
    CZANCustomFunction* function = m_items[index];
    m_items.erase(m_items.begin() + index);
    function->Release();
}

void CZANFunctionList::exchange(int32_t i, int32_t j)
{
    if (inRange(i) && inRange(j))
        std::swap(m_items[i], m_items[j]);
}

int32_t CZANFunctionList::indexOf(IZANFunction* function)
{
    CZANCustomFunction* own = CZANCustomFunction::fromInterface(function);
    if (!own)
        return -1;
    const auto found = std::find(m_items.begin(), m_items.end(), own);
    return found == m_items.end() ? -1 : static_cast<int32_t>(found - m_items.begin());
}

void CZANFunctionList::insert(int32_t index, IZANFunction* function)
{
    CZANCustomFunction* own = CZANCustomFunction::fromInterface(function);
    if (!own || index < 0 || index > size())
        return;
    own->AddRef();
    m_items.insert(m_items.begin() + index, own);
}

void CZANFunctionList::move(int32_t from, int32_t to)
{
    if (from == to || !inRange(from) || !inRange(to))
        return;
    CZANCustomFunction* function = m_items[from];
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, function);
}

void CZANFunctionList::remove(IZANFunction* function)
{
    Delete(indexOf(function));
}

int32_t CZANFunctionList::count()
{
    return size();
}

IZANFunction* CZANFunctionList::items(int32_t index)
{
    if (!inRange(index))
        return nullptr;
    IZANFunction* result = m_items[index];
    result->AddRef();
    return result;
}
