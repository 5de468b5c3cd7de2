// Inputs of a million pieces, where work or memory that grows faster than the input would not
// end or would not fit: each operation's result, and the heap it takes (followed where the
// allocator is ours, with a cap that makes a runaway fail at once rather than swap).
#include "frame/ZANEngine.h"
#include "language/ZANParser.h"

#include "../support/TestSupport.h"

#include "CountingAllocator.h"

#include <zan/common/KoDateTime.h>
#include <zan/common/KoText.h>

namespace {

constexpr int kMillion = 1000000;
constexpr int64_t kMiB = int64_t(1) << 20;

class LinearMemoryTest : public ::testing::Test {
protected:
    // The expression parsed (unbound), for simplify to fold.
    void parse(const KoString& text) { parser->setExpression(text, nullptr, nullptr, nullptr, nullptr, nullptr); }

    // The root's value after evaluating, as text.
    KoString evaluated()
    {
        parser->evaluate(nullptr, nullptr, nullptr);
        KoComPtr<IZANData> result(parser->result(), true);
        return result->asString();
    }

    // Expects the peak of watch within limit; not followed under a sanitizer.
    static void expectPeakBelow(const zanperf::HeapWatch& watch, int64_t limit)
    {
        if (zanperf::tracksHeap()) {
            EXPECT_LT(watch.peakGrowth(), limit) << watch.peakGrowth() / kMiB << " MiB";
        }
    }

    KoComPtr<CZANEngine> engine{new CZANEngine()};
    KoComPtr<CZANParser> parser{new CZANParser(engine, engine->dataTypeCenterObj(), engine->functionCenterObj())};
};

KoString stringChain(int terms)
{
    KoString text;
    text.reserve(terms * 7);
    text += QLatin1String("'ab'");
    for (int i = 1; i < terms; ++i)
        text += QLatin1String(" + 'ab'");
    return text;
}

// A million links folded into one constant of 2,000,000 characters: the chain computed once at
// its top, in place, not link by link with a copy of the text so far kept at each.
TEST_F(LinearMemoryTest, SimplifyingAStringChain)
{
    parse(stringChain(kMillion));
    {
        const zanperf::HeapWatch watch(1024 * kMiB);
        ASSERT_NO_THROW(parser->simplify());
        // Binding the unbound chain makes each link a value of its own; the walk's stack; the
        // text, its literal and the literal read back.
        expectPeakBelow(watch, 192 * kMiB);
    }
    CZANCustomNode* root = parser->rootObj();
    ASSERT_EQ(root->nodeType(), ntConst);
    const KoString folded = root->dataObj()->asString();
    EXPECT_EQ(folded.size(), 2 * kMillion);
    EXPECT_EQ(folded.count(QLatin1String("ab")), kMillion);
}

// Evaluating the chain: by the walk, then compiling its plan (kept with the tree, about 150
// bytes a node), then by the plan. The text grows in place, link after link.
TEST_F(LinearMemoryTest, EvaluatingAStringChain)
{
    parser->setPlanUse(ZANPlanUse::Tiered);
    parse(stringChain(kMillion));
    const int64_t limits[] = {96 * kMiB, 400 * kMiB, 16 * kMiB, 16 * kMiB};
    for (int round = 0; round < 4; ++round) {
        const zanperf::HeapWatch watch(1024 * kMiB);
        EXPECT_EQ(evaluated().size(), 2 * kMillion) << round;
        expectPeakBelow(watch, limits[round]);
    }
}

// A million occurrences replaced by a longer text: the result made once at its final size.
TEST_F(LinearMemoryTest, ReplacingAMillionOccurrences)
{
    const KoString text(kMillion, QLatin1Char('a'));
    zanperf::allocations = 0;
    zanperf::counting = true;
    const KoString replaced = stringReplace(text, QStringLiteral("a"), QStringLiteral("bcd"));
    zanperf::counting = false;
    EXPECT_EQ(replaced.size(), 3 * kMillion);
    EXPECT_EQ(replaced.count(QLatin1String("bcd")), kMillion);
    EXPECT_LE(zanperf::allocations, 2);

    // The same through the function, with nested calls each tripling the text.
    parse(QStringLiteral("Length(Replace(Replace(Replace(T, 'a', 'aaa'), 'a', 'aaa'), 'a', 'aaa'))")
              .replace(QLatin1String("T"), QLatin1String("'") + KoString(kMillion / 27, QLatin1Char('a')) + QLatin1String("'")));
    EXPECT_EQ(evaluated(), QString::number(kMillion / 27 * 27));
}

// A format of a million characters in two runs of one letter each (the hours' run also asks
// whether the format has an am/pm mark), written in one pass over it.
TEST_F(LinearMemoryTest, FormattingWithAMillionCharacterFormat)
{
    const KoString format = KoString(kMillion / 2, QLatin1Char('y')) + KoString(kMillion / 2, QLatin1Char('h'));
    const zanperf::HeapWatch watch(1024 * kMiB);
    const KoString written = dateTimeToStr(43466.5, format);
    EXPECT_EQ(written.size(), kMillion);
    EXPECT_EQ(written.count(QLatin1String("2019")), kMillion / 8);
    EXPECT_EQ(written.count(QLatin1String("12")), kMillion / 4);
    expectPeakBelow(watch, 16 * kMiB);
}

} // namespace
