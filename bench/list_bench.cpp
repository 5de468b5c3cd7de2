// The list functions, the statistics, In and To on lists of 10 to 10,000,000 items, each beside
// a plain C++ loop over the same data (the *_native benchmarks), so that one run gives the
// ratio between the two; and Distinct, IsUnique, SortList and Sum on integer lists of 1,000 to
// 1,000,000 items of four shapes, whose time should grow as n log n or better for every shape
// (the reported complexity is fitted per function and shape).
//
// Each engine benchmark evaluates one bound expression again and again, after three evaluations
// that are not timed; a list it reads is a list constant whose items the host put in once
// (through the list's add).
#include "frame/ZANEngine.h"
#include "language/ZANParser.h"

#include <zan/ZANException.h>
#include <zan/common/KoCompare.h>

#include <benchmark/benchmark.h>

#include <QStringList>
#include <QVector>

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

namespace {

// One engine for the whole program, as a host has.
CZANEngine* engine()
{
    static KoComPtr<CZANEngine> one(new CZANEngine());
    return one.get();
}

// The first constant node whose value is a list.
class FindList : public KoNoRefInterfaceObject, public IZANVisitNodeEvent {
public:
    void onVisitNode(IZANNode* node, void*) override
    {
        if (found || node->nodeType() != ntConst)
            return;
        KoComPtr<IZANData> value(node->data(), true);
        found = value ? value.query<IZANListData>() : KoComPtr<IZANListData>();
    }
    KoResult QueryInterface(const GUID& iid, void** out) override { return KoNoRefInterfaceObject::QueryInterface(iid, out); }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    KoComPtr<IZANListData> found;
};

// A parser with the expression text bound; its first list constant, when items are given,
// holds those items instead of what the text wrote.
class Expression {
public:
    explicit Expression(const QString& text)
        : m_parser(new CZANParser(engine(), engine()->dataTypeCenterObj(), engine()->functionCenterObj()))
    {
        m_parser->setExpression(text, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    template <class T>
    void setItems(const std::vector<T>& items)
    {
        FindList finder;
        m_parser->visitNode(toPreOrder, &finder, nullptr);
        finder.found->clear();
        for (const T& item : items)
            finder.found->add(QVariant(item));
    }
    // Evaluates; answers false (with the benchmark skipped) when the evaluation raised.
    bool evaluate(benchmark::State& state)
    {
        try {
            m_parser->evaluate(nullptr, nullptr, nullptr);
        } catch (const KOLException& e) {
            state.SkipWithError(e.message.toUtf8().constData());
            return false;
        }
        return true;
    }
    IZANData* result() { return m_parser->result(); }

private:
    KoComPtr<CZANParser> m_parser;
};

std::vector<int> randomIntegers(int64_t n)
{
    std::mt19937 generator(20190101);
    std::uniform_int_distribution<int> draw(-1000000000, 1000000000);
    std::vector<int> items(static_cast<size_t>(n));
    for (int& item : items)
        item = draw(generator);
    return items;
}

std::vector<double> randomFloats(int64_t n)
{
    std::mt19937 generator(20190102);
    std::uniform_real_distribution<double> draw(-1e6, 1e6);
    std::vector<double> items(static_cast<size_t>(n));
    for (double& item : items)
        item = draw(generator);
    return items;
}

// Texts of 4 to 16 letters and digits.
std::vector<QString> randomTexts(int64_t n)
{
    std::mt19937 generator(20190103);
    std::uniform_int_distribution<int> length(4, 16);
    std::uniform_int_distribution<int> letter(0, 61);
    const char* alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::vector<QString> items(static_cast<size_t>(n));
    for (QString& item : items) {
        const int size = length(generator);
        item.resize(size);
        for (int i = 0; i < size; ++i)
            item[i] = QLatin1Char(alphabet[letter(generator)]);
    }
    return items;
}

// Runs the expression (its list constant holding items, when given) for the benchmark.
template <class T = int>
void runEngine(benchmark::State& state, const QString& text, const std::vector<T>* items = nullptr)
{
    Expression expression(text);
    if (items)
        expression.setItems(*items);
    // As a bound tree runs: walked once, then compiled, and whatever it keeps made.
    for (int i = 0; i < 3; ++i)
        expression.evaluate(state);
    for (auto _ : state) {
        if (!expression.evaluate(state))
            break;
        benchmark::DoNotOptimize(expression.result());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Runs loop over items for the benchmark; what it answers is kept from the optimiser.
template <class Items, class Loop>
void runNative(benchmark::State& state, const Items& items, Loop loop)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(loop(items));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Sum(1 To n) against filling a vector with 1 .. n and adding it up.

void BM_SumRange(benchmark::State& state)
{
    runEngine(state, QStringLiteral("Sum(1 To %1)").arg(state.range(0)));
}

void BM_SumRange_native(benchmark::State& state)
{
    runNative(state, state.range(0), [](int64_t n) {
        std::vector<int> items(static_cast<size_t>(n));
        std::iota(items.begin(), items.end(), 1);
        return std::accumulate(items.begin(), items.end(), 0u);
    });
}

// The statistics of a list against a loop over a vector of the same items.

void BM_SumList(benchmark::State& state)
{
    const std::vector<int> items = randomIntegers(state.range(0));
    runEngine(state, QStringLiteral("Sum([0])"), &items);
}

void BM_SumList_native(benchmark::State& state)
{
    runNative(state, randomIntegers(state.range(0)),
              [](const std::vector<int>& items) { return std::accumulate(items.begin(), items.end(), 0u); });
}

void BM_MaxList(benchmark::State& state)
{
    const std::vector<int> items = randomIntegers(state.range(0));
    runEngine(state, QStringLiteral("Max([0])"), &items);
}

void BM_MaxList_native(benchmark::State& state)
{
    runNative(state, randomIntegers(state.range(0)),
              [](const std::vector<int>& items) { return *std::max_element(items.begin(), items.end()); });
}

void BM_AverageList(benchmark::State& state)
{
    const std::vector<double> items = randomFloats(state.range(0));
    runEngine(state, QStringLiteral("Average([0.5])"), &items);
}

void BM_AverageList_native(benchmark::State& state)
{
    runNative(state, randomFloats(state.range(0)), [](const std::vector<double>& items) {
        return std::accumulate(items.begin(), items.end(), 0.0) / double(items.size());
    });
}

// SortList against copying the items and std::sort of the copy with the same order.

void BM_SortIntegers(benchmark::State& state)
{
    const std::vector<int> items = randomIntegers(state.range(0));
    runEngine(state, QStringLiteral("SortList([0], True)"), &items);
}

void BM_SortIntegers_native(benchmark::State& state)
{
    runNative(state, randomIntegers(state.range(0)), [](std::vector<int> copy) {
        std::sort(copy.begin(), copy.end());
        return copy;
    });
}

void BM_SortTexts(benchmark::State& state)
{
    const std::vector<QString> items = randomTexts(state.range(0));
    runEngine(state, QStringLiteral("SortList(['a'], True)"), &items);
}

void BM_SortTexts_native(benchmark::State& state)
{
    runNative(state, randomTexts(state.range(0)), [](std::vector<QString> copy) {
        std::sort(copy.begin(), copy.end(), [](const QString& a, const QString& b) { return compareStr(a, b) < 0; });
        return copy;
    });
}

// One item and a slice against indexing and copying a slice of a vector.

void BM_GetListItem(benchmark::State& state)
{
    const std::vector<int> items = randomIntegers(state.range(0));
    runEngine(state, QStringLiteral("GetListItem([0], %1)").arg(state.range(0) / 2), &items);
}

void BM_GetListItem_native(benchmark::State& state)
{
    runNative(state, randomIntegers(state.range(0)), [](const std::vector<int>& items) {
        benchmark::DoNotOptimize(items.data());
        return items[items.size() / 2];
    });
}

void BM_SubList(benchmark::State& state)
{
    const std::vector<int> items = randomIntegers(state.range(0));
    runEngine(state, QStringLiteral("SubList([0], %1, %2)").arg(state.range(0) / 4).arg(state.range(0) / 2), &items);
}

void BM_SubList_native(benchmark::State& state)
{
    runNative(state, randomIntegers(state.range(0)), [](const std::vector<int>& items) {
        const auto from = items.begin() + static_cast<std::ptrdiff_t>(items.size() / 4);
        return std::vector<int>(from, from + static_cast<std::ptrdiff_t>(items.size() / 2));
    });
}

// Membership: in a list constant (an item that is not there) and in a range.

void BM_InList(benchmark::State& state)
{
    const std::vector<int> items = randomIntegers(state.range(0));
    runEngine(state, QStringLiteral("1000000001 In [0]"), &items);
}

void BM_InList_native(benchmark::State& state)
{
    runNative(state, randomIntegers(state.range(0)), [](const std::vector<int>& items) {
        return std::find(items.begin(), items.end(), 1000000001) != items.end();
    });
}

void BM_InRange(benchmark::State& state)
{
    runEngine(state, QStringLiteral("5 In (1 To %1)").arg(state.range(0)));
}

// The memory a range's list takes, per item (heap in use after evaluating 1 To n, less
// before); the time is that of the first evaluation.
void BM_RangeMemory(benchmark::State& state)
{
    const int64_t n = state.range(0);
    double bytes = 0;
    for (auto _ : state) {
        Expression expression(QStringLiteral("1 To %1").arg(n));
        const struct mallinfo2 before = mallinfo2();
        if (!expression.evaluate(state))
            break;
        const struct mallinfo2 after = mallinfo2();
        bytes = double(after.uordblks + after.hblkhd) - double(before.uordblks + before.hblkhd);
        benchmark::DoNotOptimize(expression.result());
    }
    state.counters["bytes_per_item"] = bytes / double(n);
}

#define ZAN_LIST_RANGE ->RangeMultiplier(10)->Range(10, 10000000)->Unit(benchmark::kMicrosecond)
#define ZAN_LIST_PAIR(name)  \
    BENCHMARK(name) ZAN_LIST_RANGE; \
    BENCHMARK(name##_native) ZAN_LIST_RANGE

ZAN_LIST_PAIR(BM_SumRange);
ZAN_LIST_PAIR(BM_SumList);
ZAN_LIST_PAIR(BM_MaxList);
ZAN_LIST_PAIR(BM_AverageList);
ZAN_LIST_PAIR(BM_SortIntegers);
ZAN_LIST_PAIR(BM_GetListItem);
ZAN_LIST_PAIR(BM_SubList);
ZAN_LIST_PAIR(BM_InList);
// Ten million texts would take gigabytes: up to a million.
BENCHMARK(BM_SortTexts)->RangeMultiplier(10)->Range(10, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortTexts_native)->RangeMultiplier(10)->Range(10, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InRange)->Arg(16000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RangeMemory)->Arg(1000000)->Arg(16000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Complexity by shape.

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
    Expression expression(expressionOf(call, state.range(0), shape));
    for (auto _ : state) {
        if (!expression.evaluate(state))
            break;
        benchmark::DoNotOptimize(expression.result());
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
