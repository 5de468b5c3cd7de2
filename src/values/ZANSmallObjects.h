// Memory for the engine's nodes and values, which are made and freed by the thousand while
// expressions are parsed, bound and dropped: freed blocks are kept per thread, by size, for
// the next ones of their size.
#pragma once

#include <cstddef>

// A block of at least size bytes. Blocks of up to a few hundred bytes come from the calling
// thread's store when it holds one of their size; any other from operator new.
void* zanAllocateSmall(std::size_t size);
// Gives back a block of zanAllocateSmall(size), on any thread: the thread keeps it (up to
// 32 MB of blocks, and not while it ends) or frees it.
void zanFreeSmall(void* block, std::size_t size) noexcept;
