// A counted object base whose counting can stop, for the objects every thread holds: once made
// permanent, AddRef and Release change nothing (they answer the count as it stands) and the
// object lives as long as the process. The process's engine and its two centers are such
// objects, so that threads making parsers of it share no writes.
#pragma once

#include <zan/KoObject.h>

class KoPermanentObject : public KoInterfaceObject {
public:
    // Called before the object is handed to other threads.
    void makePermanent() { m_permanent = true; }
    uint32_t _AddRef() override { return m_permanent ? refCount() : KoInterfaceObject::_AddRef(); }
    uint32_t _Release() override { return m_permanent ? refCount() : KoInterfaceObject::_Release(); }

private:
    bool m_permanent = false;
};
