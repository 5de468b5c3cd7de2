// A list of data type ids that a host can create and pass around as an IZANDataTypeList.
// Written in the header: it rests on the interface and the object base only.
#pragma once

#include "ZANClientClasses.h"
#include "common/KoI18n.h"

#include <algorithm>
#include <vector>

// Reference counted like every engine object: a new list has a count of zero, and its creator
// takes the first reference (zanNewDataTypeList does).
class CZANDataTypeList : public KoInterfaceObject, public IZANDataTypeList {
public:
    KO_FORWARD_IUNKNOWN
    KoResult _QueryInterface(const GUID& iid, void** out) override
    {
        if (iid == IID_IZANDataTypeList)
            return koAnswerInterface(static_cast<IZANDataTypeList*>(this), out);
        return KoInterfaceObject::_QueryInterface(iid, out);
    }

    int32_t add(unsigned char dataType) override
    {
        m_items.push_back(dataType);
        return count() - 1;
    }
    void clear() override { m_items.clear(); }
    void Delete(int32_t index) override
    {
        if (inRange(index))
            m_items.erase(m_items.begin() + index);
    }
    void exchange(int32_t i, int32_t j) override
    {
        if (inRange(i) && inRange(j))
            std::swap(m_items[size_t(i)], m_items[size_t(j)]);
    }
    int32_t indexOf(unsigned char dataType) override
    {
        const auto found = std::find(m_items.begin(), m_items.end(), dataType);
        return found == m_items.end() ? -1 : int32_t(found - m_items.begin());
    }
    void insert(int32_t index, unsigned char dataType) override
    {
        if (index >= 0 && index <= count())
            m_items.insert(m_items.begin() + index, dataType);
    }
    void move(int32_t from, int32_t to) override
    {
        if (from == to || !inRange(from) || !inRange(to))
            return;
        const unsigned char item = m_items[size_t(from)];
        m_items.erase(m_items.begin() + from);
        m_items.insert(m_items.begin() + to, item);
    }
    void remove(unsigned char dataType) override { Delete(indexOf(dataType)); }
    int32_t count() override { return int32_t(m_items.size()); }
    // Raises "Index [%s] out of bound" outside the list: no id stands for a missing entry.
    unsigned char items(int32_t index) override
    {
        if (!inRange(index))
            zanErrorFmt(getVUNi18nStr("Index [%s] out of bound"), int(index));
        return m_items[size_t(index)];
    }

private:
    bool inRange(int32_t index) const { return index >= 0 && size_t(index) < m_items.size(); }

    std::vector<unsigned char> m_items;
};

// A new, empty list held by its value object.
inline ZANDataTypeList zanNewDataTypeList()
{
    return ZANDataTypeList(new CZANDataTypeList());
}
