// Distinct, IsUnique, SortList and Sum on integer lists of 1,000 to 1,000,000 items, ascending,
// descending, all equal and random: the time should grow as n log n or better for every shape
// (the reported complexity is fitted per function and shape).
#include "frame/ZANEngine.h"
#include "language/ZANParser.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <random>

namespace {

enum Shape { ascending, descending, allEqual, random };

// The call with a list constant of n items of the shape in place of %1.
QString expressionOf(const char* call, int64_t n, Shape shape)
{
    std::mt19937 generator(20190101);
    std::uniform_int_distribution<int64_t> draw(0, n - 1);
    QStringList items;
    items.reserve(int(n));
    for (int64_t i = 0; i < n; ++i) {
        const int64_t value = shape == ascending ? i : shape == descending ? n - i : shape == allEqual ? 7 : draw(generator);
        items << QString::number(value);
    }
    return QString::fromLatin1(call).arg(QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']'));
}

// The list constant is read once; each iteration evaluates the call on it.
void run(benchmark::State& state, const char* call, Shape shape)
{
    KoComPtr<CZANEngine> engine(new CZANEngine());
    KoComPtr<CZANParser> parser(new CZANParser(engine, engine->dataTypeCenterObj(), engine->functionCenterObj()));
    parser->setExpression(expressionOf(call, state.range(0), shape), nullptr, nullptr, nullptr, nullptr, nullptr);
    for (auto _ : state) {
        parser->evaluate(nullptr, nullptr, nullptr);
        KoComPtr<IZANData> result(parser->result(), true);
        benchmark::DoNotOptimize(result.get());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Distinct(benchmark::State& state, Shape shape)
{
    run(state, "Distinct(%1)", shape);
}

void BM_IsUnique(benchmark::State& state, Shape shape)
{
    run(state, "IsUnique(%1)", shape);
}

void BM_SortList(benchmark::State& state, Shape shape)
{
    run(state, "SortList(%1, True)", shape);
}

void BM_Sum(benchmark::State& state, Shape shape)
{
    run(state, "Sum(%1)", shape);
}

#define ZAN_LIST_SIZES(growth) \
    ->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::growth)
#define ZAN_LIST_SHAPES(function, growth)                                        \
    BENCHMARK_CAPTURE(function, ascending, ascending) ZAN_LIST_SIZES(growth);   \
    BENCHMARK_CAPTURE(function, descending, descending) ZAN_LIST_SIZES(growth); \
    BENCHMARK_CAPTURE(function, allEqual, allEqual) ZAN_LIST_SIZES(growth);     \
    BENCHMARK_CAPTURE(function, random, random) ZAN_LIST_SIZES(growth)

ZAN_LIST_SHAPES(BM_Distinct, oNLogN);
ZAN_LIST_SHAPES(BM_IsUnique, oNLogN);
ZAN_LIST_SHAPES(BM_SortList, oNLogN);
// Sum reads each item once.
ZAN_LIST_SHAPES(BM_Sum, oN);

} // namespace
