// Like on texts of 1 KB to 1 MB characters: the time should grow in step with the text, also
// for patterns whose many wildcards would make a backtracking matcher try every placement.
#include "builtins/operators/ZANLikeOperator.h"

#include <benchmark/benchmark.h>

namespace {

const int64_t kilo = 1024;

// n characters of the letters a, b, c in turn, then tail.
QString textOf(int64_t n, const char* tail = "")
{
    QString text;
    text.reserve(int(n));
    const QString tailText = QString::fromLatin1(tail);
    for (int64_t i = 0; i < n - tailText.size(); ++i)
        text += QLatin1Char("abc"[i % 3]);
    return text + tailText;
}

void run(benchmark::State& state, const QString& text, const char* mask, bool expected)
{
    const ZANLikePattern pattern(QString::fromLatin1(mask));
    for (auto _ : state) {
        const bool fits = pattern.matches(text);
        if (fits != expected)
            state.SkipWithError("unexpected answer");
        benchmark::DoNotOptimize(fits);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * state.range(0) * int64_t(sizeof(QChar)));
    state.SetLabel(mask);
}

// Every character fits every wildcard; nothing fits the final b.
void BM_LikeManyWildcardsFail(benchmark::State& state)
{
    run(state, QString(int(state.range(0)), QLatin1Char('a')), "%a%a%a%a%a%b", false);
}

// The substring is missing: the whole text is read.
void BM_LikeSubstringMissing(benchmark::State& state)
{
    run(state, textOf(state.range(0)), "%abd%", false);
}

// The substring is at the very end.
void BM_LikeSubstringAtEnd(benchmark::State& state)
{
    run(state, textOf(state.range(0), "xyz"), "%xyz%", true);
}

// Sets and single characters under several wildcards, failing at the last character.
void BM_LikeSetsFail(benchmark::State& state)
{
    run(state, textOf(state.range(0)), "%[a-b]_%[!x]%c%a_%z", false);
}

#define ZAN_LIKE_SIZES ->Arg(kilo)->Arg(10 * kilo)->Arg(100 * kilo)->Arg(kilo * kilo)->Complexity(benchmark::oN)

BENCHMARK(BM_LikeManyWildcardsFail) ZAN_LIKE_SIZES;
BENCHMARK(BM_LikeSubstringMissing) ZAN_LIKE_SIZES;
BENCHMARK(BM_LikeSubstringAtEnd) ZAN_LIKE_SIZES;
BENCHMARK(BM_LikeSetsFail) ZAN_LIKE_SIZES;

} // namespace
