#include "ZANSmallObjects.h"

#include "common/KoThreadLocal.h"

#include <zan/KoCompiler.h>

#include <atomic>
#include <cstdint>
#include <new>

#include <pthread.h>

// Under the sanitizers every object has a block of its own from operator new, so that they see
// each use after free and each leak.
#if KO_SANITIZED

void* zanAllocateSmall(std::size_t size)
{
    return ::operator new(size);
}

void zanFreeSmall(void* block, std::size_t) noexcept
{
    ::operator delete(block);
}

#else

namespace {

// Size classes by the chunk the allocator makes for a block: class c serves sizes up to
// 16 * (c + 2) - 8 bytes, which the allocator places in a chunk of 16 * (c + 2) bytes with its
// own 8-byte header, the chunk it would make for a block of any of those sizes asked for itself.
//
// A thread keeps up to keptBytesLimit of blocks, enough for a tree of a 100,000-term sum. When
// it has to give blocks back it gives back all, and the rest of what it frees before it makes
// a block again: had it kept some and given back the rest, the two orders of handing blocks
// out (the allocator's and the store's), mixed over many trees, would scatter each tree made
// next across the heap, and every walk of it would miss the cache the more. A limit below a
// long tree's size does just that to long trees; BM_MillionNodeTree/1, a tree built after
// others were freed, shows it against /0, the first tree of the process.
constexpr std::size_t classCount = 16;
constexpr std::size_t keptBytesLimit = std::size_t(32) << 20;

constexpr std::size_t usableOf(std::size_t sizeClass)
{
    return 16 * (sizeClass + 2) - 8;
}

inline std::size_t classOf(std::size_t size)
{
    return size <= usableOf(0) ? 0 : (size - usableOf(0) + 15) / 16;
}

struct FreeBlock {
    FreeBlock* next;
};

enum class StoreState : unsigned char { kept, closed };

// A thread's store, made when the thread first frees a block; a key's destructor frees what is
// kept and the store when the thread ends.
struct Store {
    FreeBlock* heads[classCount];
    std::size_t keptBytes;
    StoreState state;
    // Set when the store overflowed: until the thread makes a block again, what it frees goes
    // straight back (the rest of a long tree, or further trees dropped one after another).
    bool passing;
};

// What a thread has once its store is gone, or could not be made: nothing is kept (never
// written, so one serves every thread).
Store closedStore = {{}, 0, StoreState::closed, false};

// The thread's store, or null before its first free: reached at every allocation and release.
KO_THREAD_POINTER(Store, t_store) = nullptr;

pthread_key_t storeKey;
std::atomic<bool> storeKeyMade{false};

// Gives every kept block back to the allocator.
void giveBack(Store& own)
{
    for (FreeBlock*& head : own.heads) {
        while (head) {
            FreeBlock* block = head;
            head = block->next;
            ::operator delete(block);
        }
    }
    own.keptBytes = 0;
}

void freeKept(void* kept)
{
    Store* own = static_cast<Store*>(kept);
    // Blocks freed from here on (by later destructors of the ending thread) are not kept.
    t_store = &closedStore;
    giveBack(*own);
    delete own;
}

void makeStoreKey()
{
    storeKeyMade = pthread_key_create(&storeKey, freeKept) == 0;
}

// When the library is unloaded (or the process ends) the key goes with it: no thread that ends
// later calls into unloaded code, and what such threads keep is left to the process.
struct StoreKeyOwner {
    ~StoreKeyOwner()
    {
        if (storeKeyMade.exchange(false))
            pthread_key_delete(storeKey);
    }
} storeKeyOwner;

// The thread's store, made and registered for its thread's end on first use; closedStore when
// it cannot be.
Store* openStore()
{
    if (Store* own = t_store)
        return own;
    static pthread_once_t once = PTHREAD_ONCE_INIT;
    pthread_once(&once, makeStoreKey);
    Store* own = storeKeyMade ? new (std::nothrow) Store{{}, 0, StoreState::kept, false} : nullptr;
    if (own && pthread_setspecific(storeKey, own) != 0) {
        delete own;
        own = nullptr;
    }
    t_store = own ? own : &closedStore;
    return t_store;
}

inline void keep(Store& own, void* block, std::size_t sizeClass)
{
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = own.heads[sizeClass];
    own.heads[sizeClass] = freed;
    own.keptBytes += usableOf(sizeClass);
}

// The rare paths, out of line so that the common ones need no frame of their own.
Q_NEVER_INLINE void* allocateUnkept(std::size_t sizeClass, std::size_t size)
{
    return ::operator new(sizeClass >= classCount ? size : usableOf(sizeClass));
}

Q_NEVER_INLINE void freeUnkept(void* block, std::size_t sizeClass) noexcept
{
    if (sizeClass >= classCount) {
        ::operator delete(block);
        return;
    }
    Store& own = *openStore();
    if (own.state != StoreState::kept || own.passing) {
        ::operator delete(block);
        return;
    }
    // A full store gives everything back, and what follows until the next block is made: the
    // allocator then merges the freed trees, where keeping some blocks and giving back the
    // rest would mix the two orders of handing blocks out and scatter the trees made next.
    if (own.keptBytes + usableOf(sizeClass) > keptBytesLimit) {
        giveBack(own);
        own.passing = true;
        ::operator delete(block);
        return;
    }
    // The thread's first free: its store was made just now.
    keep(own, block, sizeClass);
}

} // namespace

void* zanAllocateSmall(std::size_t size)
{
    const std::size_t sizeClass = classOf(size);
    Store* own = t_store;
    if (sizeClass < classCount && own && own->state == StoreState::kept) {
        own->passing = false;
        if (FreeBlock* block = own->heads[sizeClass]) {
            FreeBlock* next = block->next;
            own->heads[sizeClass] = next;
            own->keptBytes -= usableOf(sizeClass);
            // The list runs through freed memory that is mostly out of the cache by now (the
            // last tree's): fetch the next block while this one is being built, rather than
            // wait for it when the next block is asked for.
            KO_PREFETCH_WRITE(next);
            return block;
        }
    }
    return allocateUnkept(sizeClass, size);
}

void zanFreeSmall(void* block, std::size_t size) noexcept
{
    if (!block)
        return;
    const std::size_t sizeClass = classOf(size);
    Store* own = t_store;
    // The common case: a store that keeps blocks and has room for this one.
    if (sizeClass < classCount && own && own->state == StoreState::kept && !own->passing
        && own->keptBytes + usableOf(sizeClass) <= keptBytesLimit) {
        keep(*own, block, sizeClass);
        return;
    }
    freeUnkept(block, sizeClass);
}

#endif
