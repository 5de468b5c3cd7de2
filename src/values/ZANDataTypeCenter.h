// The engine's registry of data types: one factory per data type id.
#pragma once

#include "common/KoPermanentObject.h"

#include <zan/ZANDataFactory.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <typeinfo>

// Changes whenever any data type center or function center of the process registers or drops
// something (and when a center is made or freed), so that what was derived from how operands
// match overloads can be kept until then.
// (Read inline: binding reads it for every operator and function node.)
extern std::atomic<uint64_t> zanRegistrationEpochValue;
inline uint64_t zanRegistrationEpoch()
{
    return zanRegistrationEpochValue.load(std::memory_order_acquire);
}
void zanNoteRegistration();
// Whether every data type match asked so far in the process is answered by the compatibility
// table alone: false from the first data factory a host registers, or the first function
// given a data type center other than the engine's own kind, on (their answers may depend on
// anything).
extern std::atomic<bool> zanForeignMatchingValue;
inline bool zanMatchingFromTable()
{
    return !zanForeignMatchingValue.load(std::memory_order_relaxed);
}
void zanNoteForeignMatching();

// The most items a list built while evaluating may hold (To, List, SortList, ...) unless the
// host sets another limit on its engine: a short expression must not be able to ask for
// gigabytes. The limit the engine accepts is at most zanLargestMaxListItems, the most items a
// list's 32-bit count can hold.
constexpr int64_t zanDefaultMaxListItems = int64_t(1) << 24;
constexpr int64_t zanLargestMaxListItems = INT32_MAX;

class CZANDataTypeCenter : public KoPermanentObject, public IZANDataTypeCenter {
public:
    static constexpr int slotCount = 256;

    // Creates one factory from every factory class of the process-wide registry and holds a
    // reference to each.
    CZANDataTypeCenter();
    CZANDataTypeCenter(const CZANDataTypeCenter&) = delete;
    CZANDataTypeCenter& operator=(const CZANDataTypeCenter&) = delete;
    ~CZANDataTypeCenter() override;

    KO_FORWARD_IUNKNOWN
    KoResult _QueryInterface(const GUID& iid, void** out) override;

    // IZANDataTypeCenter
    // The factory must derive from CZANCustomDataFactory; the center keeps a reference.
    void Register(IZANDataFactory* factory) override;
    void unregister(unsigned char dataType) override;
    bool exists(unsigned char dataType) override;
    IZANData* createData(unsigned char dataType) override;
    ZANDataMatchType matchDataType(unsigned char fromType, unsigned char toType) override;
    bool ansiNulls() override;
    void setAnsiNulls(bool value) override;

    // createData without the caller's reference: the new value has a count of zero, and the
    // caller adds its own. Null for a type that has no values (id 0).
    CZANCustomData* createDataObj(unsigned char dataType)
    {
        if (Maker make = m_makers[dataType])
            return make(m_ansiNulls);
        return createFactoryData(dataType);
    }
    // The limit of the lists built while evaluating with this center's values; any thread may
    // read it while another sets it.
    int64_t maxListItems() const { return m_maxListItems.load(std::memory_order_relaxed); }
    void setMaxListItems(int64_t count) { m_maxListItems.store(count, std::memory_order_relaxed); }
    // exists and ansiNulls without the virtual calls.
    bool hasFactory(unsigned char dataType) const { return m_dataFactories[dataType] != nullptr; }
    bool ansiNullsValue() const { return m_ansiNulls; }
    // createDataObj with one reference held for the caller.
    CZANCustomData* newDataObj(unsigned char dataType)
    {
        if (Maker make = m_makers[dataType])
            return counted(make(m_ansiNulls));
        CZANCustomData* data = createFactoryData(dataType);
        if (data)
            data->AddRef();
        return data;
    }
    // newDataObj, then the value's ANSI-nulls setting set to ansiNulls.
    CZANCustomData* newDataObj(unsigned char dataType, bool ansiNulls)
    {
        if (Maker make = m_makers[dataType])
            return counted(make(ansiNulls));
        CZANCustomData* data = newDataObj(dataType);
        if (data)
            data->setAnsiNulls(ansiNulls);
        return data;
    }

private:
    using Maker = CZANCustomData* (*)(bool ansiNulls);
    // A value a maker made, with its first reference: the engine's value classes keep the
    // object base's count as it is.
    static CZANCustomData* counted(CZANCustomData* data)
    {
        data->KoInterfaceObject::_AddRef();
        return data;
    }
    // createDataObj through the factory's virtual call.
    CZANCustomData* createFactoryData(unsigned char dataType);
    // Files factory under id, with its maker when it is one of the engine's own.
    void file(unsigned char id, CZANCustomDataFactory* factory);

    // The factory of dataType; raises "Data type [%d] has not been registered" when none.
    CZANCustomDataFactory* registeredFactory(unsigned char dataType) const;

    CZANCustomDataFactory* m_dataFactories[slotCount] = {};
    // How the engine's own factories among them make a value (null for any other factory).
    Maker m_makers[slotCount] = {};
    bool m_ansiNulls = false;
    std::atomic<int64_t> m_maxListItems{zanDefaultMaxListItems};
};

// The list limit of center: its own for the engine's kind of center, the default for another.
inline int64_t zanMaxListItemsOf(IZANDataTypeCenter* center)
{
    if (center && typeid(*center) == typeid(CZANDataTypeCenter))
        return static_cast<CZANDataTypeCenter*>(center)->maxListItems();
    return zanDefaultMaxListItems;
}
