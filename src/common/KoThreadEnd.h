// Cleanup of per-thread objects at their thread's end, arranged through a pthread key rather
// than the C++ runtime's list of thread-exit destructors: registering with that list allocates
// and, when memory has run out, aborts the process; a key reports the failure instead.
#pragma once

#include <pthread.h>

#include <new>

class KoThreadEnd {
public:
    // cleanup(object) runs at the end of each thread that arranged it for a non-null object.
    explicit KoThreadEnd(void (*cleanup)(void*)) noexcept;
    // The key goes with the library, so that no thread ending later calls into unloaded code
    // (what such threads hold is left to the process).
    ~KoThreadEnd();
    KoThreadEnd(const KoThreadEnd&) = delete;
    KoThreadEnd& operator=(const KoThreadEnd&) = delete;

    // Arranges cleanup(object) at the calling thread's end, in place of any object arranged
    // before; false when that cannot be done (no key, or no memory for the thread's entry).
    bool arrange(void* object) noexcept;
    // The object arranged for the calling thread: null before, and once its cleanup has run.
    void* current() const noexcept;
    // A new, value-initialised T whose cleanup is arranged, or null when there is no memory for
    // it or for the thread's entry.
    template <class T>
    T* make()
    {
        T* made = new (std::nothrow) T();
        if (made && !arrange(made)) {
            delete made;
            return nullptr;
        }
        return made;
    }
    // The calling thread's T: the one arranged before, else a new one as make gives it.
    template <class T>
    T* own()
    {
        if (void* arranged = current())
            return static_cast<T*>(arranged);
        return make<T>();
    }

private:
    pthread_key_t m_key{};
    bool m_made = false;
};
