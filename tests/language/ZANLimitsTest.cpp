// What the engine does at its limits: memory that runs out is an error like any other.
#include "ParserTestSupport.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSpaceCanBeLimited = false; // the sanitizer reserves far more
#else
constexpr bool addressSpaceCanBeLimited = true;
#endif

// In a child process whose address space is limited to bytes: evaluates text and exits 0 when
// it raised a ZANException with message, 1 for another outcome.
int outcomeUnderLimit(const char* text, const char* message, rlim_t bytes)
{
    const pid_t child = fork();
    if (child == 0) {
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_AS, &limit);
        int code = 1;
        try {
            KoComPtr<CZANEngine> engine(new CZANEngine());
            KoComPtr<IZANParser> parser(engine->createParser(), true);
            parser->setExpression(QString::fromUtf8(text), nullptr, nullptr, nullptr, nullptr, nullptr);
            parser->evaluate(nullptr, nullptr, nullptr);
        } catch (const ZANException& e) {
            code = e.message == QString::fromUtf8(message) ? 0 : 1;
        } catch (...) {
        }
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LimitsTest, RunningOutOfMemoryIsAnEngineError)
{
    if (!addressSpaceCanBeLimited)
        GTEST_SKIP() << "the address space cannot be limited under the sanitizer";
    EXPECT_EQ(outcomeUnderLimit("5 In (1 To 16000000)", "Out of memory", rlim_t(400) << 20), 0);
}

} // namespace
