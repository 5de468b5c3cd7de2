#include <zan/KoObject.h>

namespace {

// What both object bases answer: IUnknown itself, and a refusal for any other interface.
KoResult answerUnknown(IUnknown* self, const GUID& iid, void** out)
{
    if (!out)
        return koEPointer;
    if (iid == IID_IUnknown)
        return koAnswerInterface(self, out);
    *out = nullptr;
    return koENoInterface;
}

} // namespace

KoResult KoInterfaceObject::QueryInterface(const GUID& iid, void** out)
{
    return _QueryInterface(iid, out);
}

uint32_t KoInterfaceObject::AddRef()
{
    return _AddRef();
}

uint32_t KoInterfaceObject::Release()
{
    return _Release();
}

KoInterfaceObject::~KoInterfaceObject() = default;

KoResult KoInterfaceObject::_QueryInterface(const GUID& iid, void** out)
{
    return answerUnknown(this, iid, out);
}

uint32_t KoInterfaceObject::_AddRef()
{
    // Nor does the first: an object nobody holds yet is known to its creator alone (who hands
    // it on only once holding it).
    if (m_refCount.load(std::memory_order_relaxed) == 0) {
        m_refCount.store(1, std::memory_order_relaxed);
        return 1;
    }
    return m_refCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t KoInterfaceObject::_Release()
{
    // The last reference needs no read-modify-write: its holder is the only one, so no other
    // thread can add or drop one meanwhile. The acquiring load sees what every earlier holder
    // wrote before its release.
    if (m_refCount.load(std::memory_order_acquire) == 1) {
        m_refCount.store(0, std::memory_order_relaxed);
        delete this;
        return 0;
    }
    const uint32_t count = m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0)
        delete this;
    return count;
}

KoResult KoNoRefInterfaceObject::QueryInterface(const GUID& iid, void** out)
{
    return _QueryInterface(iid, out);
}

uint32_t KoNoRefInterfaceObject::AddRef()
{
    return _AddRef();
}

uint32_t KoNoRefInterfaceObject::Release()
{
    return _Release();
}

KoNoRefInterfaceObject::~KoNoRefInterfaceObject() = default;

KoResult KoNoRefInterfaceObject::_QueryInterface(const GUID& iid, void** out)
{
    return answerUnknown(this, iid, out);
}

uint32_t KoNoRefInterfaceObject::_AddRef()
{
    return 1;
}

uint32_t KoNoRefInterfaceObject::_Release()
{
    return 1;
}
