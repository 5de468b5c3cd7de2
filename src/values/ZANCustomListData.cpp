// The list value base: flags, item vector, copying, removing and sorting.
#include <zan/ZANCustomListData.h>
#include <zan/ZANException.h>
#include <zan/common/KoI18n.h>

#include <algorithm>

CZANCustomListData::CZANCustomListData() = default;

CZANCustomListData::~CZANCustomListData() = default;

KoResult CZANCustomListData::_QueryInterface(const GUID& iid, void** out)
{
    if (iid == IID_IZANListData)
        return koAnswerInterface(static_cast<IZANListData*>(this), out);
    return CZANCustomData::_QueryInterface(iid, out);
}

void CZANCustomListData::assignObj(CZANCustomData* source)
{
    CZANCustomData::assignObj(source);
    auto* list = dynamic_cast<CZANCustomListData*>(source);
    if (!list)
        zanError(getVUNi18nStr("Parameter type to Assign list must be also list"));
    // Clearing first would leave nothing to copy.
    if (list == this)
        return;
    clear();
    copyObjFrom(list, 0, list->count());
}

void CZANCustomListData::copyObjFrom(CZANCustomListData* source, int32_t start, int32_t count)
{
    // The source's size is taken once, so that a list copied into itself ends.
    const int32_t available = source->count();
    if (available == 0 || count == 0)
        return;
    int32_t copied = 0;
    for (int32_t i = std::max(start, 0); i < available && (count < 0 || copied < count); ++i, ++copied)
        doCopyFrom(source, i);
}

void CZANCustomListData::Delete(int32_t index)
{
    if (index >= 0 && index < m_list.size())
        m_list.remove(index);
}

void CZANCustomListData::doCopyFrom(CZANCustomListData*, int32_t) {}

void CZANCustomListData::freeItemMem() {}

CompareResult CZANCustomListData::doSortCompare(void* item1, void* item2)
{
    CompareResult result = crEqual;
    compareNulls(item1, item2, result);
    return result;
}

CompareResult CZANCustomListData::compare(void* item1, void* item2)
{
    return doSortCompare(item1, item2);
}

void CZANCustomListData::clearData()
{
    clear();
}

bool CZANCustomListData::isList()
{
    return true;
}

void CZANCustomListData::clear()
{
    freeItemMem();
    setIsNull(true);
    m_list.clear();
}

// A merge sort (std::stable_sort) over the item pointers: n log n comparisons whatever the
// input, where a quicksort with a middle pivot goes quadratic on inputs as plain as an
// ascending run followed by a descending one. Items that compare equal keep their order.
// The order is compare's: null items first ascending and last descending.
void CZANCustomListData::sort(bool ascending)
{
    if (m_list.size() < 2)
        return;
    const CompareResult before = ascending ? crLess : crGreater;
    std::stable_sort(m_list.begin(), m_list.end(),
                     [this, before](void* a, void* b) { return compare(a, b) == before; });
}

void CZANCustomListData::copyFrom(IZANListData* source, int32_t start, int32_t count)
{
    auto* list = dynamic_cast<CZANCustomListData*>(source);
    if (!list)
        zanError(getVUNi18nStr("Parameter type to Assign list must be also list"));
    copyObjFrom(list, start, count);
}

int32_t CZANCustomListData::count()
{
    return static_cast<int32_t>(m_list.size());
}

bool CZANCustomListData::nullValues(int32_t index)
{
    return itemAt(index) == nullptr;
}

bool CZANCustomListData::invalidValues(int32_t index)
{
    itemAt(index);
    return false;
}

int32_t CZANCustomListData::integerValues(int32_t)
{
    notImplemented("integerValues");
}

int64_t CZANCustomListData::int64Values(int32_t)
{
    notImplemented("int64Values");
}

uint64_t CZANCustomListData::uint64Values(int32_t)
{
    notImplemented("uint64Values");
}

GUID CZANCustomListData::GUIDValues(int32_t)
{
    notImplemented("GUIDValues");
}

double CZANCustomListData::floatValues(int32_t)
{
    notImplemented("floatValues");
}

KoString CZANCustomListData::stringValues(int32_t)
{
    notImplemented("stringValues");
}

bool CZANCustomListData::booleanValues(int32_t)
{
    notImplemented("booleanValues");
}

void* CZANCustomListData::pointerValues(int32_t)
{
    notImplemented("pointerValues");
}

IUnknown* CZANCustomListData::interfaceValues(int32_t)
{
    notImplemented("interfaceValues");
}

QVariant CZANCustomListData::values(int32_t)
{
    notImplemented("values");
}

bool CZANCustomListData::sorted()
{
    return false;
}

void CZANCustomListData::setSorted(bool) {}

void CZANCustomListData::doAdd(void* item)
{
    m_list.append(item);
    setIsAssigned(true);
    setIsNull(false);
    setIsInvalid(false);
}

void* CZANCustomListData::itemAt(int32_t index)
{
    if (index < 0 || index >= m_list.size())
        zanErrorFmt(getVUNi18nStr("Index [%s] out of bound"), int(index));
    return m_list[index];
}

bool CZANCustomListData::compareNulls(const void* item1, const void* item2, CompareResult& result)
{
    if (item1 && item2)
        return false;
    result = item1 == item2 ? crEqual : (item1 ? crGreater : crLess);
    return true;
}
