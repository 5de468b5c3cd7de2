#include "KoThreadFence.h"

#if defined(__linux__)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

#if defined(__linux__)

bool koCanFenceOtherThreads()
{
    // The expedited private barrier signals only the CPUs that run this process's threads;
    // it must be registered for once.
    static const bool registered =
        syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    return registered;
}

void koFenceOtherThreads()
{
    syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
}

#elif defined(_WIN32)

bool koCanFenceOtherThreads()
{
    return true;
}

void koFenceOtherThreads()
{
    FlushProcessWriteBuffers();
}

#else

bool koCanFenceOtherThreads()
{
    return false;
}

void koFenceOtherThreads() {}

#endif
