// The allocator of the performance tests: the process's malloc and operator new replaced, so
// that a test can count the allocations its thread makes and, without a sanitizer (which owns
// malloc itself), follow the bytes of heap in use, their peak, and refuse allocations beyond a
// cap, so that an operation whose memory grows faster than its input fails at once instead of
// taking the machine's memory.
#pragma once

#include <cstdint>

namespace zanperf {

// Allocations made on this thread while counting is on.
extern thread_local bool counting;
extern thread_local long allocations;

// Whether the bytes below are followed (not under AddressSanitizer, whose malloc is its own).
bool tracksHeap();
// Bytes in use now (by the allocator's usable size of each block), and the most in use since
// the last resetPeak.
int64_t heapInUse();
int64_t heapPeak();
void resetPeak();
// Allocations that would take the bytes in use beyond cap fail (null, or std::bad_alloc from
// operator new); 0: no cap.
void setCap(int64_t cap);

// Follows the peak over a scope with a cap of limit bytes above what was in use at its start.
class HeapWatch {
public:
    explicit HeapWatch(int64_t limit);
    ~HeapWatch();
    HeapWatch(const HeapWatch&) = delete;
    HeapWatch& operator=(const HeapWatch&) = delete;
    // The most bytes in use above the start so far.
    int64_t peakGrowth() const;

private:
    int64_t m_start;
};

} // namespace zanperf
