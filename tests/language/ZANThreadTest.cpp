// One engine shared by many threads: each thread has parsers of its own, and they parse,
// bind, evaluate, write back and simplify at the same time.
#include "ParserTestSupport.h"

#include "../support/TestSupport.h"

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

// A host whose answer for x waits, while the evaluation that asked lasts, until the other
// thread has tried the parser.
struct WaitingHost : KoNoRefInterfaceObject, IZANQueryVarDataTypeEvent, IZANQueryVarValueEvent {
    KO_FORWARD_IUNKNOWN
    void onQueryVarDataType(IZANVarNode*, unsigned char* dataType, void*) override { *dataType = ZANDataTypes::Float; }
    void onQueryVarValue(IZANVarNode* node, void*) override
    {
        if (waiting.exchange(false)) {
            asked = true;
            while (!tried)
                std::this_thread::yield();
        }
        node->setAsFloat(2);
    }
    std::atomic<bool> waiting{false};
    std::atomic<bool> asked{false};
    std::atomic<bool> tried{false};
};

// One parser used from two threads at once: the use that comes second raises instead of
// reaching the tree the first one is evaluating, whatever it asks for; uses one after the
// other on different threads are fine.
TEST(ThreadTest, OneParserUsedByTwoThreadsAtOnceRaises)
{
    KoComPtr<CZANEngine> engine(new CZANEngine());
    KoComPtr<CZANParser> parser(static_cast<CZANParser*>(engine->createParser()), true);
    WaitingHost host;
    parser->setOnQueryVarValue(&host);
    parser->setExpression(QStringLiteral("x * 3 + 1"), &host, nullptr, nullptr, nullptr, nullptr);
    const QString inUse = QStringLiteral("Parser is in use by another thread");
    host.waiting = true;
    std::thread first([&] { parser->evaluate(nullptr, nullptr, nullptr); });
    while (!host.asked)
        std::this_thread::yield();
    EXPECT_EQ(raisedMessage([&] { parser->evaluate(nullptr, nullptr, nullptr); }), inUse);
    EXPECT_EQ(raisedMessage([&] { parser->setExpression(QStringLiteral("1"), &host, nullptr, nullptr, nullptr, nullptr); }),
              inUse);
    EXPECT_EQ(raisedMessage([&] { parser->evaluateResult(); }), inUse);
    EXPECT_EQ(raisedMessage([&] { KoComPtr<IZANData> result(parser->result(), true); }), inUse);
    host.tried = true;
    first.join();
    KoComPtr<IZANData> result(parser->result(), true);
    EXPECT_EQ(result->asFloat(), 7.0);

    // Both threads at it over and over, the compiled evaluation and the result-only one
    // included: each call ends well or raises that it came second.
    parser->setExpression(QStringLiteral("x * 3 + 1"), &host, nullptr, nullptr, nullptr, nullptr);
    std::atomic<int> wrong{0};
    const auto hammer = [&](bool resultOnly) {
        for (int round = 0; round < 2000; ++round) {
            try {
                if (resultOnly) {
                    parser->evaluateResult();
                } else {
                    parser->evaluate(nullptr, nullptr, nullptr);
                    KoComPtr<IZANData> value(parser->result(), true);
                }
            } catch (const KOLException& e) {
                if (e.message != inUse)
                    ++wrong;
            }
        }
    };
    std::thread second(hammer, true);
    hammer(false);
    second.join();
    EXPECT_EQ(wrong.load(), 0);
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
