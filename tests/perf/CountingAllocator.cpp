/*
 * Replaces the process's allocation functions so that tests can count and limit heap use. Each
 * operator new goes through std::malloc and each operator delete through std::free, so where
 * malloc is replaced too, the byte accounting happens in one place. There a request is counted,
 * checked against the cap, passed to the C library and then added to the bytes in use. The count
 * belongs to the calling thread, while bytes, peak and cap are shared by the whole process.
 */
#include "CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

// Qt's containers and strings allocate with malloc, not operator new: without a sanitizer
// (which owns malloc itself) malloc is counted too.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZAN_COUNTS_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZAN_COUNTS_MALLOC 0
#endif
#endif
#ifndef ZAN_COUNTS_MALLOC
#define ZAN_COUNTS_MALLOC 1
#endif

// The replacements must be seen by the shared libraries too (Qt's malloc calls).
#define ZAN_REPLACES __attribute__((visibility("default")))

namespace zanperf {

thread_local bool counting = false;
thread_local long allocations = 0;

namespace {

// Constant-initialized, so they are valid even for allocations made before static constructors
// run.
std::atomic<int64_t> inUse{0};
std::atomic<int64_t> peak{0};
std::atomic<int64_t> cap{0};

void countOne()
{
    if (counting)
        ++allocations;
}

#if ZAN_COUNTS_MALLOC
// Whether size more bytes fit under the cap (an estimate: the block may be a little larger).
bool fits(std::size_t size)
{
    const int64_t limit = cap.load(std::memory_order_relaxed);
    return limit == 0 || inUse.load(std::memory_order_relaxed) + int64_t(size) <= limit;
}

void taken(void* p)
{
    if (!p)
        return;
    // fetch_add returns the total before the addition, so the size is added again: 1000 in use and
    // a block of 40 give 1040.
    const int64_t now = inUse.fetch_add(int64_t(malloc_usable_size(p)), std::memory_order_relaxed)
                        + int64_t(malloc_usable_size(p));
    int64_t seen = peak.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once this total is stored or another thread
    // has recorded one at least as high.
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

void given(void* p)
{
    if (p)
        inUse.fetch_sub(int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
}
#endif

} // namespace

bool tracksHeap()
{
    return ZAN_COUNTS_MALLOC != 0;
}

int64_t heapInUse()
{
    return inUse.load();
}

int64_t heapPeak()
{
    return peak.load();
}

void resetPeak()
{
    peak.store(inUse.load());
}

void setCap(int64_t bytes)
{
    cap.store(bytes);
}

HeapWatch::HeapWatch(int64_t limit) : m_start(heapInUse())
{
    resetPeak();
    // With 5000 bytes in use and a limit of 1000, the cap is 6000, for all threads.
    setCap(m_start + limit);
}

HeapWatch::~HeapWatch()
{
    // Removes the cap altogether instead of restoring an earlier one, so watches must not be
    // nested.
    setCap(0);
}

int64_t HeapWatch::peakGrowth() const
{
    return heapPeak() - m_start;
}

} // namespace zanperf

#if ZAN_COUNTS_MALLOC
extern "C" {
// The C library's own entry points; calling malloc from its replacement would recurse.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void __libc_free(void* p);

ZAN_REPLACES void* malloc(std::size_t size)
{
    zanperf::countOne();
    if (!zanperf::fits(size))
        return nullptr;
    void* p = __libc_malloc(size);
    zanperf::taken(p);
    return p;
}

ZAN_REPLACES void* calloc(std::size_t count, std::size_t size)
{
    zanperf::countOne();
    // Without this, a product that wraps round to a small number would pass the cap check.
    if (size && count > SIZE_MAX / size)
        return nullptr;
    if (!zanperf::fits(count * size))
        return nullptr;
    void* p = __libc_calloc(count, size);
    zanperf::taken(p);
    return p;
}

ZAN_REPLACES void* realloc(void* p, std::size_t size)
{
    zanperf::countOne();
    const std::size_t before = p ? malloc_usable_size(p) : 0;
    // Only the growth is checked: going from 100 usable bytes to 300 asks for 200.
    if (size > before && !zanperf::fits(size - before))
        return nullptr;
    // Must come before the call, which may free the block and make its size unreadable.
    zanperf::given(p);
    void* moved = __libc_realloc(p, size);
    // A failed realloc leaves the block where it was.
    zanperf::taken(moved ? moved : (size ? p : nullptr));
    return moved;
}

ZAN_REPLACES void free(void* p)
{
    zanperf::given(p);
    __libc_free(p);
}
}
#endif

namespace {

// One counted allocation (malloc counts itself when it is replaced).
void* allocate(std::size_t size)
{
    // Counting here as well when malloc is replaced would count each new twice.
    if (!ZAN_COUNTS_MALLOC)
        zanperf::countOne();
    // malloc(0) may return null, which operator new would take for a failure.
    return std::malloc(size ? size : 1);
}

} // namespace

ZAN_REPLACES void* operator new(std::size_t size)
{
    if (void* p = allocate(size))
        return p;
    throw std::bad_alloc();
}

ZAN_REPLACES void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

ZAN_REPLACES void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}

ZAN_REPLACES void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}

ZAN_REPLACES void operator delete(void* p) noexcept
{
    std::free(p);
}

ZAN_REPLACES void operator delete[](void* p) noexcept
{
    std::free(p);
}

ZAN_REPLACES void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

ZAN_REPLACES void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
