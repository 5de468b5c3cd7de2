// One engine shared by many threads: each thread has parsers of its own, and they parse,
// bind, evaluate, write back and simplify at the same time.
#include "ParserTestSupport.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Expressions whose overloads depend on operand widths (a race on matching state would bind
// the wrong one) and on several families.
const char* const expressions[] = {
    "2147483647 + 1 + 9223372036854775807",
    "4294967296 * 2 + 1",
    "18446744073709551615 div 3",
    "1 + 2.5 * 3",
    "4294967296 > 1 And 1 < 2",
    "'ab' + 'cd' = 'abcd'",
    "3000000000 - 1",
    "5 In [1, 2, 5]",
    "9223372036854775807 In [1, 9223372036854775807]",
    "\"2019-01-01\" + 1",
    "(7 Xor 8) Or 15",
    "'abc' Like 'A%'",
    "64Not 0",
    "-2147483648 - 1",
};

// The outcome of text on a new parser of engine: its result and its written-back text.
QString outcome(CZANEngine* engine, const char* text, bool simplify)
{
    try {
        KoComPtr<IZANParser> parser(engine->createParser(), true);
        TestVariables none;
        parser->setExpression(QString::fromUtf8(text), &none, nullptr, nullptr, nullptr, nullptr);
        if (simplify)
            parser->simplify();
        parser->evaluate(nullptr, nullptr, nullptr);
        KoComPtr<IZANData> result(parser->result(), true);
        return QStringLiteral("%1 %2 | %3")
            .arg(zanDataTypeName(result->dataType()), result->asString(), parser->expression(nullptr, nullptr));
    } catch (const KOLException& e) {
        return QStringLiteral("error: %1").arg(e.message);
    }
}

TEST(ThreadTest, ParsersOnManyThreadsGiveTheSingleThreadResults)
{
    KoComPtr<CZANEngine> engine(new CZANEngine());
    std::vector<QString> expected;
    for (const char* text : expressions)
        expected.push_back(outcome(engine, text, (expected.size() % 2) == 1));

    constexpr int threads = 16;
    constexpr int rounds = 300;
    std::atomic<int> mismatches{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int round = 0; round < rounds; ++round) {
                const size_t i = size_t(t + round) % std::size(expressions);
                if (outcome(engine, expressions[i], (i % 2) == 1) != expected[i])
                    ++mismatches;
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(expected[0], QStringLiteral("Int64 9223372034707292159 | 2147483647 + 1 + 9223372036854775807"));
}

// A thread whose own objects still hold a tree when it ends: the tree is released after the
// thread's other storage, the release queue's included, is gone.
TEST(ThreadExitTest, TreesHeldByThreadStorageAreReleasedAtTheEnd)
{
    KoComPtr<CZANEngine> engine(new CZANEngine());
    std::thread worker([&engine] {
        thread_local KoComPtr<IZANParser> parser;
        parser = KoComPtr<IZANParser>(engine->createParser(), true);
        TestVariables none;
        parser->setExpression(QStringLiteral("1 + 2 * 3"), &none, nullptr, nullptr, nullptr, nullptr);
        // Releases the first tree, so that the release storage exists and ends before parser.
        parser->setExpression(QStringLiteral("(1 + 2) * 3 + 4"), &none, nullptr, nullptr, nullptr, nullptr);
        parser->evaluate(nullptr, nullptr, nullptr);
        KoComPtr<IZANData> result(parser->result(), true);
        EXPECT_EQ(result->asInteger(), 13);
    });
    worker.join();
}

} // namespace
