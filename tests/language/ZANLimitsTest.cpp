// What the engine does at its limits: memory that runs out is an error like any other.
#include "ParserTestSupport.h"

#include <cstdio>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace dt = ZANDataTypes;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSpaceCanBeLimited = false; // the sanitizer reserves far more
#else
constexpr bool addressSpaceCanBeLimited = true;
#endif

// The address space the process takes now, in bytes.
rlim_t addressSpaceInUse()
{
    FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (statm) {
        if (std::fscanf(statm, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
}

// In a child process whose address space may grow by only spare bytes: evaluates text and
// exits 0 when it raised a ZANException with message, 1 for another outcome.
int outcomeUnderLimit(const char* text, const char* message, rlim_t spare)
{
    const pid_t child = fork();
    if (child == 0) {
        int code = 1;
        KoComPtr<CZANEngine> engine(new CZANEngine());
        KoComPtr<IZANParser> parser(engine->createParser(), true);
        // A soft limit, lifted again as soon as the engine has answered.
        const rlimit limit{addressSpaceInUse() + spare, RLIM_INFINITY};
        setrlimit(RLIMIT_AS, &limit);
        try {
            parser->setExpression(QString::fromUtf8(text), nullptr, nullptr, nullptr, nullptr, nullptr);
            parser->evaluate(nullptr, nullptr, nullptr);
        } catch (const ZANException& e) {
            const rlimit lifted{RLIM_INFINITY, RLIM_INFINITY};
            setrlimit(RLIMIT_AS, &lifted);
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
    // The list of ten million items needs about 120 MB.
    EXPECT_EQ(outcomeUnderLimit("Sum(1 To 10000000)", "Out of memory", rlim_t(8) << 20), 0);
}

class LimitsCases : public ParserTest {};

// Long chains of every operator kind parse, evaluate and write back in time and memory
// linear in their length (the tree walks and And/Or keep no call stack per term).
TEST_F(LimitsCases, LongChainsOfEveryOperatorKind)
{
    variables.set("i", dt::Integer, "3");
    variables.set("w", dt::Int64, "3");
    variables.set("f", dt::Float, "1.5");
    variables.set("s", dt::String, "ab");
    variables.set("p", dt::Boolean, "True");
    struct Chain {
        const char* term;
        const char* op;
        const char* result;
    };
    const Chain chains[] = {
        {"i", "+", "Integer 300000"},      {"i", "*", "error: The results overflow @-1"},        {"w", "-", "Int64 -299994"},
        {"f", "/", "Float 5e-324"},             {"s", "+", nullptr},            {"p", "And", "Boolean True"},
        {"p", "Or", "Boolean True"},       {"p", "Xor", "Boolean False"},  {"i", "Shl", "Integer 0"},
        {"w", "64And", "Int64 3"},         {"i", "mod", "Integer 0"},
    };
    const int terms = 100000;
    for (const Chain& c : chains) {
        SCOPED_TRACE(c.op);
        QString text = QString::fromLatin1(c.term);
        const QString link = QStringLiteral(" %1 %2").arg(QLatin1String(c.op), QLatin1String(c.term));
        for (int i = 1; i < terms; ++i)
            text += link;
        const QString outcome = run(text);
        if (c.result) {
            EXPECT_EQ(outcome, QString::fromLatin1(c.result));
        } else {
            EXPECT_EQ(outcome.size(), QStringLiteral("String ").size() + 2 * terms);
        }
        EXPECT_EQ(parser->expression(nullptr, nullptr).size(), text.size());
    }
}

// Long literals are one token each.
TEST_F(LimitsCases, LongLiterals)
{
    const QString text(10 << 20, QLatin1Char('a'));
    EXPECT_EQ(run(QLatin1Char('\'') + text + QLatin1Char('\'')).size(), QStringLiteral("String ").size() + text.size());
    QStringList items;
    for (int i = 0; i < 100000; ++i)
        items << QString::number(i);
    const QString list = QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    EXPECT_EQ(run(QStringLiteral("99999 In ") + list), QStringLiteral("Boolean True"));
}

} // namespace
