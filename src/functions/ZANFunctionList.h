// A list of functions handed out by the function center.
#pragma once

#include <zan/ZANFunctionBase.h>
#include <zan/common/KoObjectList.h>

// Holds one counted reference to each entry; only the engine's own functions are kept.
// Indexes are 0-based; operations given an index outside the list do nothing.
class CZANFunctionList : public KoInterfaceObject, public IZANFunctionList {
public:
    CZANFunctionList();
    CZANFunctionList(const CZANFunctionList&) = delete;
    CZANFunctionList& operator=(const CZANFunctionList&) = delete;
    // Deletes every entry.
    ~CZANFunctionList() override;

    KO_FORWARD_IUNKNOWN
    KoResult _QueryInterface(const GUID& iid, void** out) override;

    // IZANFunctionList
    // -1, keeping nothing, for a function that is not a CZANCustomFunction.
    int32_t add(IZANFunction* function) override;
    // Deletes from the last entry down to the first.
    void clear() override;
    void Delete(int32_t index) override;
    void exchange(int32_t i, int32_t j) override;
    int32_t indexOf(IZANFunction* function) override;
    // Index may be count(), to append.
    void insert(int32_t index, IZANFunction* function) override;
    void move(int32_t from, int32_t to) override;
    void remove(IZANFunction* function) override;
    int32_t count() override;
    // Adds a reference for the caller; null outside the list.
    IZANFunction* items(int32_t index) override;

private:
    KoInterfaceObjectList<CZANCustomFunction> m_items;
};
