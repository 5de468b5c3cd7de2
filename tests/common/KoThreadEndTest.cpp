// Per-thread objects freed at their thread's end through a key, never through the runtime's
// thread-exit list (whose registration aborts when memory has run out).
#include "common/KoThreadEnd.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

std::atomic<int> cleaned{0};
std::atomic<void*> lastCleaned{nullptr};

void noteCleanup(void* object)
{
    lastCleaned = object;
    ++cleaned;
}

TEST(KoThreadEndTest, EachThreadsObjectIsCleanedUpAtItsEnd)
{
    static KoThreadEnd end(noteCleanup);
    cleaned = 0;
    int objects[4] = {};
    std::vector<std::thread> threads;
    for (int& object : objects)
        threads.emplace_back([&object] { EXPECT_TRUE(end.arrange(&object)); });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(cleaned.load(), 4);

    // The object arranged last takes the place of the earlier one; a thread that arranged
    // nothing (or null) is left alone.
    int first = 0;
    int second = 0;
    std::thread([&] {
        end.arrange(&first);
        end.arrange(&second);
    }).join();
    EXPECT_EQ(cleaned.load(), 5);
    EXPECT_EQ(lastCleaned.load(), &second);
    std::thread([] {}).join();
    std::thread([] { end.arrange(nullptr); }).join();
    EXPECT_EQ(cleaned.load(), 5);
}

} // namespace
