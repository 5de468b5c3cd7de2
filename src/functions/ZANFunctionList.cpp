/*
 * Keeps an ordered list of the engine's functions behind the public list interface. Calls that
 * take a function first turn the interface into the engine's own class through fromInterface, and
 * a null answer there ends the call without touching the list. Storage, order and index checks are
 * left to m_items.
 */
#include "ZANFunctionList.h"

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
    return own ? m_items.add(own) : -1;
}

void CZANFunctionList::clear()
{
    m_items.clear();
}

void CZANFunctionList::Delete(int32_t index)
{
    m_items.Delete(index);
}

void CZANFunctionList::exchange(int32_t i, int32_t j)
{
    m_items.exchange(i, j);
}

int32_t CZANFunctionList::indexOf(IZANFunction* function)
{
    CZANCustomFunction* own = CZANCustomFunction::fromInterface(function);
    return own ? m_items.indexOf(own) : -1;
}

void CZANFunctionList::insert(int32_t index, IZANFunction* function)
{
    if (CZANCustomFunction* own = CZANCustomFunction::fromInterface(function))
        m_items.insert(index, own);
}

void CZANFunctionList::move(int32_t from, int32_t to)
{
    m_items.move(from, to);
}

void CZANFunctionList::remove(IZANFunction* function)
{
    // A function that is not in the list gives -1 from indexOf, and Delete ignores that index.
    Delete(indexOf(function));
}

int32_t CZANFunctionList::count()
{
    return m_items.count();
}

IZANFunction* CZANFunctionList::items(int32_t index)
{
    CZANCustomFunction* function = m_items.at(index);
    if (!function)
        return nullptr;
    IZANFunction* result = function;
    // This reference belongs to the caller, who must release it; the list keeps its own.
    result->AddRef();
    return result;
}
