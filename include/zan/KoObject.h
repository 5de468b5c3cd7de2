// Object bases of every implementation class and the holder of one counted interface pointer.
#pragma once

#include "KoPlatform.h"

#include <atomic>
#include <memory>

// Reference-counted object base. Slots of its table: 0 QueryInterface, 1 AddRef, 2 Release,
// 3 destructor, 4 _QueryInterface, 5 _AddRef, 6 _Release. A new object has a count of zero:
// its creator adds the first reference. The count is atomic; the object deletes itself when
// _Release brings the count to zero.
class ZAN_API KoInterfaceObject : public IUnknown {
public:
    KoResult QueryInterface(const GUID& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    virtual ~KoInterfaceObject();

    // Answers IUnknown with the object base itself; refuses any other IID with
    // koENoInterface and a null *out.
    virtual KoResult _QueryInterface(const GUID& iid, void** out);
    virtual uint32_t _AddRef();
    virtual uint32_t _Release();

    // The current count; for tests and diagnostics.
    uint32_t refCount() const { return m_refCount.load(std::memory_order_relaxed); }

protected:
    KoInterfaceObject() = default;
    // The count changed by one with a plain load and store instead of a read-modify-write, for
    // an object whose every holder the caller knows to be its own (structures of its own that
    // no other code has seen); never to drop the last reference.
    void addRefUnshared() { m_refCount.store(m_refCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }
    void releaseUnshared() { m_refCount.store(m_refCount.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed); }
    // Whether the count is holders: when the caller holds every one of them, nobody else can
    // change it meanwhile (what a holder dropping its reference wrote before is seen).
    bool countIs(uint32_t holders) const { return m_refCount.load(std::memory_order_acquire) == holders; }
    // Copying an object copies its value, never its count.
    KoInterfaceObject(const KoInterfaceObject&) : IUnknown() {}
    KoInterfaceObject& operator=(const KoInterfaceObject&) { return *this; }

private:
    std::atomic<uint32_t> m_refCount{0};
};

// Uncounted object base: AddRef and Release answer 1 and never delete; the owner governs the
// object's lifetime (host callback objects embedded in host classes).
class ZAN_API KoNoRefInterfaceObject : public IUnknown {
public:
    KoResult QueryInterface(const GUID& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    virtual ~KoNoRefInterfaceObject();

    virtual KoResult _QueryInterface(const GUID& iid, void** out);
    virtual uint32_t _AddRef();
    virtual uint32_t _Release();

protected:
    KoNoRefInterfaceObject() = default;
    KoNoRefInterfaceObject(const KoNoRefInterfaceObject&) : IUnknown() {}
    KoNoRefInterfaceObject& operator=(const KoNoRefInterfaceObject&) { return *this; }
};

// Every interface sub-object of an implementation class forwards IUnknown to the whole
// object, so all interface pointers of one object share one count. Put this in each class
// that adds interfaces to an object base.
#define KO_FORWARD_IUNKNOWN                                                                    \
    KoResult QueryInterface(const GUID& iid, void** out) override                              \
    {                                                                                          \
        return _QueryInterface(iid, out);                                                      \
    }                                                                                          \
    uint32_t AddRef() override                                                                 \
    {                                                                                          \
        return _AddRef();                                                                      \
    }                                                                                          \
    uint32_t Release() override                                                                \
    {                                                                                          \
        return _Release();                                                                     \
    }

// Stores iface in *out with a reference and answers koSOk (koEPointer for a null out); used by
// _QueryInterface overrides.
template <class Interface>
inline KoResult koAnswerInterface(Interface* iface, void** out)
{
    if (!out)
        return koEPointer;
    iface->AddRef();
    *out = iface;
    return koSOk;
}

// Holder of one interface pointer (null allowed).
template <class T>
class KoComPtr {
public:
    KoComPtr() = default;
    // Holds p and adds a reference.
    KoComPtr(T* p) : m_p(p)
    {
        if (m_p)
            m_p->AddRef();
    }
    // Adopts p without adding a reference: takes over the reference an interface call has
    // already added for its caller. The flag is not consulted.
    KoComPtr(T* p, bool) : m_p(p) {}
    KoComPtr(const KoComPtr& other) : m_p(other.m_p)
    {
        if (m_p)
            m_p->AddRef();
    }
    KoComPtr(KoComPtr&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
    ~KoComPtr()
    {
        if (m_p)
            m_p->Release();
    }

    KoComPtr& operator=(const KoComPtr& other)
    {
        if (m_p != other.m_p) {
            T* old = m_p;
            m_p = nullptr;
            if (old)
                old->Release();
            m_p = other.m_p;
            if (m_p)
                m_p->AddRef();
        }
        return *this;
    }
    KoComPtr& operator=(KoComPtr&& other) noexcept
    {
        if (this != std::addressof(other)) {
            T* old = m_p;
            m_p = other.m_p;
            other.m_p = nullptr;
            if (old)
                old->Release();
        }
        return *this;
    }
    KoComPtr& operator=(T* p)
    {
        if (m_p != p) {
            if (p)
                p->AddRef();
            T* old = m_p;
            m_p = p;
            if (old)
                old->Release();
        }
        return *this;
    }

    // Sets the holder to null first, then releases the old pointer.
    void Release()
    {
        T* old = m_p;
        m_p = nullptr;
        if (old)
            old->Release();
    }
    // Releases the held pointer, then holds p without adding a reference.
    void Attach(T* p)
    {
        T* old = m_p;
        m_p = p;
        if (old)
            old->Release();
    }
    // Hands out the held pointer with its reference; the holder becomes null.
    T* Detach()
    {
        T* p = m_p;
        m_p = nullptr;
        return p;
    }
    void AddRef()
    {
        if (m_p)
            m_p->AddRef();
    }

    // Address of the held pointer, for out-parameters; nothing is released.
    T** operator&() { return &m_p; }

    operator T*() const { return m_p; }
    T& operator*() const { return *m_p; }
    T* operator->() const { return m_p; }
    T* get() const { return m_p; }
    bool isNull() const { return m_p == nullptr; }
    bool operator!() const { return m_p == nullptr; }
    bool operator==(T* p) const { return m_p == p; }
    bool operator!=(T* p) const { return m_p != p; }
    bool operator<(T* p) const { return m_p < p; }

    // Asks the held object for interface U; null when it has none (or the holder is empty).
    template <class U>
    KoComPtr<U> query() const
    {
        U* out = nullptr;
        if (m_p)
            m_p->QueryInterface(koIID<U>(), reinterpret_cast<void**>(&out));
        return KoComPtr<U>(out, true);
    }

private:
    T* m_p = nullptr;
};
