// Base class of every list value. Exported so that hosts and plug-ins can derive their own lists.
#pragma once

#include "ZANCustomData.h"
#include "common/KoSort.h"

#include <QMetaType>

// An interface list carries its items in variants as IUnknown pointers (values, add); add also
// takes a qlonglong holding the pointer, the form an Interface value's asVariant gives.
Q_DECLARE_METATYPE(IUnknown*)

// A list value: a value (IZANData) and a list (IZANListData) in one counted object.
//
// The items are a vector of pointers owned by the list: a null pointer is a null item, any
// other pointer one cell of the subclass's item type. Adding any item makes the list assigned,
// valid and not null; clear empties it and makes it null, so an empty list is null unless a host
// cleared the flag itself. Lists keep no sorted state.
class ZAN_API CZANCustomListData : public CZANCustomData, public IZANListData, public CSortCompareEvent {
public:
    CZANCustomListData();
    CZANCustomListData(const CZANCustomListData&) = delete;
    CZANCustomListData& operator=(const CZANCustomListData&) = delete;
    ~CZANCustomListData() override;

    KO_FORWARD_IUNKNOWN
    // Answers IZANListData besides the value base's interfaces.
    KoResult _QueryInterface(const GUID& iid, void** out) override;

    // Copies the flags; then, for a list source, replaces the items by converted copies of the
    // source's; any other source raises "Parameter type to Assign list must be also list".
    void assignObj(CZANCustomData* source) override;

    // Own operations, after those of the value base.
    // Appends count items of source from start on (start below 0 counts as 0, a negative count
    // copies to the end).
    virtual void copyObjFrom(CZANCustomListData* source, int32_t start, int32_t count);
    // Frees the item at index and closes the gap; an index out of range does nothing.
    virtual void Delete(int32_t index);
    // Appends the item at index of source, converted to this list's item type.
    virtual void doCopyFrom(CZANCustomListData* source, int32_t index);
    // Frees every cell; the positions stay, as null items.
    virtual void freeItemMem();
    // Orders two item pointers: nulls first, then by value. This base knows no values, so two
    // non-null items are equal.
    virtual CompareResult doSortCompare(void* item1, void* item2);

    // CSortCompareEvent
    CompareResult compare(void* item1, void* item2) override;

    // IZANData
    void clearData() override;
    bool isList() override;

    // IZANListData. The typed getters of this base raise "Fail to implement method[NAME]"
    // without looking at the index; subclasses answer those of their own item kind.
    void clear() override;
    void sort(bool ascending) override;
    // source must be a list value derived from this class.
    void copyFrom(IZANListData* source, int32_t start, int32_t count) override;
    int32_t count() override;
    bool nullValues(int32_t index) override;
    bool invalidValues(int32_t index) override;
    int32_t integerValues(int32_t index) override;
    int64_t int64Values(int32_t index) override;
    uint64_t uint64Values(int32_t index) override;
    GUID GUIDValues(int32_t index) override;
    double floatValues(int32_t index) override;
    KoString stringValues(int32_t index) override;
    bool booleanValues(int32_t index) override;
    void* pointerValues(int32_t index) override;
    IUnknown* interfaceValues(int32_t index) override;
    QVariant values(int32_t index) override;
    bool sorted() override;
    void setSorted(bool value) override;

    // The item pointers. A host may read and rearrange them, and append a cell of its own made
    // with new of the item type, which the list frees with delete; the cells the engine's list
    // classes make lie in blocks of the list's, which only the list frees.
    KOLVector<void*>& list() { return m_list; }

protected:
    // Appends an item pointer (null for a null item), which the list then owns, and marks the
    // list assigned, not null and valid.
    void doAdd(void* item);
    // The item pointer at index; raises "Index [%s] out of bound" outside 0 .. count() - 1.
    void* itemAt(int32_t index);
    // The order of two items when at least one is null (answers true and sets result): both
    // null equal, a null item before any other.
    static bool compareNulls(const void* item1, const void* item2, CompareResult& result);

private:
    KOLVector<void*> m_list;
};
