// The holder every client value class builds on: one counted interface pointer (a KoComPtr),
// and the check that turns a call on an empty holder into an error.
#pragma once

#include "KoObject.h"
#include "ZANException.h"
#include "ZANInterfaces.h"
#include "common/KoI18n.h"

// Raises "Object is not assigned": a member function was called on a value object that holds
// null.
[[noreturn]] inline void zanObjectNotAssigned()
{
    zanError(getVUNi18nStr("Object is not assigned"));
}

// Holds one reference to an I (or null), as KoComPtr does. No virtual functions: a value object
// is exactly one pointer.
template <class I>
class ZANValueObject {
public:
    using Interface = I;

    ZANValueObject() = default;
    // Holds p and adds a reference.
    explicit ZANValueObject(I* p) : m_ptr(p) {}
    // Adopts p: takes over the reference an interface call added for its caller. The flag is
    // not consulted.
    ZANValueObject(I* p, bool adopt) : m_ptr(p, adopt) {}

    // The held pointer, no reference added; null for an empty object.
    I* get() const { return m_ptr.get(); }
    // True when the object holds no pointer.
    bool isNullObject() const { return m_ptr.isNull(); }
    // Releases the held pointer; the object becomes empty.
    void reset() { m_ptr.Release(); }
    // Hands out the held pointer with its reference; the object becomes empty.
    I* detach() { return m_ptr.Detach(); }

    // The value object of another interface of the same object (QueryInterface); empty when
    // the object has no such interface or this one is empty.
    template <class V>
    V query() const
    {
        return V(m_ptr.template query<typename V::Interface>().Detach(), true);
    }

protected:
    // The held pointer for a member call; raises when there is none.
    I* checked() const
    {
        if (!m_ptr)
            zanObjectNotAssigned();
        return m_ptr.get();
    }

private:
    KoComPtr<I> m_ptr;
};

// The value class of an interface derived from Base's interface: it is a Base (so a ZANVarNode
// passes where a ZANNode is asked for) and holds the pointer as that base interface.
template <class I, class Base>
class ZANDerivedValueObject : public Base {
public:
    using Interface = I;

    ZANDerivedValueObject() = default;
    explicit ZANDerivedValueObject(I* p) : Base(p) {}
    ZANDerivedValueObject(I* p, bool adopt) : Base(p, adopt) {}

    I* get() const { return static_cast<I*>(Base::get()); }
    I* detach() { return static_cast<I*>(Base::detach()); }

protected:
    I* checked() const { return static_cast<I*>(Base::checked()); }
};
