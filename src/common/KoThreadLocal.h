// Per-thread variables of the library. Each one is a pointer declared with KO_THREAD_POINTER, or
// a word with KO_THREAD_WORD: reached with one load from the thread's own storage (the
// initial-exec model, no call), and few enough that the library's thread-local block stays a
// few pointers long. A library opened at run time (dlopen, ctypes, a second engine file) takes
// that block from the small reserve that the dynamic loader keeps for such libraries; the build
// refuses a block larger than zan_tls_limit (src/CMakeLists.txt).
//
// What a thread keeps beyond a pointer is allocated on first use and reached through one: its
// cleanup at the thread's end is arranged with KoThreadEnd. Records that no hot path reads need
// no pointer at all: KoThreadEnd::current finds them through the thread key.
#pragma once

#include "KoThreadEnd.h"

#include <zan/KoCompiler.h>

#include <cstdint>

// A per-thread pointer to Type.
#define KO_THREAD_POINTER(Type, name) KO_THREAD_FAST(Type*, name)
// A per-thread 64-bit word: a count, or a state packed with a pointer, read as often as one.
#define KO_THREAD_WORD(name) KO_THREAD_FAST(uint64_t, name)

// The value of a per-thread pointer that says "none, and make none": its object could not be
// made, or was freed at the thread's end (a use later in that thread's teardown must not make
// another, which nothing would free). The address 1, never an object's: koThreadUsable tells a
// usable pointer from both it and null in the one comparison that a null test costs.
template <class T>
T* koThreadNone() noexcept
{
    return reinterpret_cast<T*>(uintptr_t(1));
}

template <class T>
bool koThreadUsable(const T* pointer) noexcept
{
    return reinterpret_cast<uintptr_t>(pointer) > 1;
}
