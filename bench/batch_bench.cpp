// Batch evaluation: one bound expression over columns of a million rows (ns per row), with and
// without nulls, on one thread and on four, and the heap an evaluation takes.
#include <zan/ZANClient.h>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int64_t kRows = int64_t(1) << 20;

// The harness's columns: a, b, c doubles; s1, s2 text codes in the Arrow layout.
struct Table {
    explicit Table(int64_t rows, bool nulls = false) : n(rows)
    {
        std::mt19937_64 rng(42);
        const char* origins[] = {"MOW", "LED", "hello", "SVO"};
        const char* countries[] = {"RU", "FI", "world", "DE"};
        a.resize(size_t(rows));
        b.resize(size_t(rows));
        c.resize(size_t(rows));
        off1.push_back(0);
        off2.push_back(0);
        for (int64_t i = 0; i < rows; ++i) {
            a[size_t(i)] = 0.5 + 2.0 * double(rng() >> 11) / 9007199254740992.0;
            b[size_t(i)] = 0.25 + 2.0 * double(rng() >> 11) / 9007199254740992.0;
            c[size_t(i)] = 1.0 + 4.0 * double(rng() >> 11) / 9007199254740992.0;
            s1 += origins[rng() % 4];
            s2 += countries[rng() % 4];
            off1.push_back(int32_t(s1.size()));
            off2.push_back(int32_t(s2.size()));
        }
        if (nulls) {
            // One row in ten null in every column.
            for (auto* bits : {&va, &vb, &vc, &vs1, &vs2}) {
                bits->assign(size_t((rows + 7) / 8), 0);
                for (int64_t i = 0; i < rows; ++i) {
                    if (rng() % 10 != 0)
                        (*bits)[size_t(i / 8)] |= uint8_t(1u << (i % 8));
                }
            }
        }
        const auto valid = [](const std::vector<uint8_t>& bits) { return bits.empty() ? nullptr : bits.data(); };
        columns.bind("a", a.data(), rows, valid(va));
        columns.bind("b", b.data(), rows, valid(vb));
        columns.bind("c", c.data(), rows, valid(vc));
        columns.bind("s1", ZANColumn::utf8(s1.data(), off1.data(), rows, valid(vs1)));
        columns.bind("s2", ZANColumn::utf8(s2.data(), off2.data(), rows, valid(vs2)));
    }
    int64_t n;
    std::vector<double> a, b, c;
    std::string s1, s2;
    std::vector<int32_t> off1, off2;
    std::vector<uint8_t> va, vb, vc, vs1, vs2;
    ZANColumns columns;
};

const Table& table(bool nulls)
{
    static const Table plain(kRows, false);
    static const Table withNulls(kRows, true);
    return nulls ? withNulls : plain;
}

const char* const kExpressions[] = {
    "a*b + c",
    "((s1 = 'MOW') Or (s2 = 'RU')) And ((a >= 1.5) Or (c < 2))",
    "(s1 + s2) = 'helloworld'",
    "(a > b) And (b < c) And (c < 3)",
    "IIF(a > 1.5, Sqrt(a) * b, -c)",
    "s1 In ['MOW', 'LED']",
    "s1 Like 'M%'",
    "UpperCase(s1) + Trim(s2)",
    "(a + b) * (a - b) / 2",
    "Sqrt(a*a + b*b)",
    "a + b + c + a + b + c + a + b + c + a",
};

void setRate(benchmark::State& state, int64_t rows)
{
    state.counters["ns_per_row"] = benchmark::Counter(
        double(rows), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// range(0): the expression; range(1): 1 with nulls in every column (one row in ten).
void BM_Batch(benchmark::State& state)
{
    const Table& t = table(state.range(1) != 0);
    const ZANBatch batch = t.columns.compile(QString::fromUtf8(kExpressions[state.range(0)]));
    ZANBatchResult result(batch.resultDataType(), t.n);
    for (auto _ : state) {
        batch.evaluate(t.columns, 0, t.n, result, ZANBatchErrors::Collect);
        benchmark::DoNotOptimize(result.values());
    }
    state.SetLabel(kExpressions[state.range(0)]);
    setRate(state, t.n);
}
BENCHMARK(BM_Batch)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 1}})->Unit(benchmark::kMillisecond);

// a*b + c over 16 million rows, on range(0) threads (pin to as many cores).
void BM_BatchThreads(benchmark::State& state)
{
    static const Table big(int64_t(1) << 24);
    const ZANBatch batch = big.columns.compile(QStringLiteral("IIF(a > 1.5, Sqrt(a) * b, -c) + a*b + c"));
    // The result's memory is the host's: made once, its pages touched once.
    ZANBatchResult result = batch.evaluateOnThreads(big.columns, int(state.range(0)));
    for (auto _ : state) {
        batch.evaluateOnThreads(big.columns, result, int(state.range(0)));
        benchmark::DoNotOptimize(result.values());
    }
    setRate(state, big.n);
}
BENCHMARK(BM_BatchThreads)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The heap an evaluation takes beyond its result, at range(0) rows: the same at 1 M and 16 M.
void BM_BatchMemory(benchmark::State& state)
{
    const int64_t rows = state.range(0);
    static const Table big(int64_t(1) << 24);
    const ZANBatch batch = big.columns.compile(
        QStringLiteral("Length(IIF((s1 = 'MOW') Or (a > 2), UpperCase(s2) + s1, Trim(s1))) + Round(a * c)"));
    ZANBatchResult result(batch.resultDataType(), rows);
    double peak = 0;
    for (auto _ : state) {
        // A fresh workspace each time is what the first evaluation of a program takes.
        const ZANBatch fresh = big.columns.compile(batch.text());
        const size_t before = mallinfo2().uordblks;
        fresh.evaluate(big.columns, 0, rows, result);
        peak = std::max(peak, double(mallinfo2().uordblks) - double(before));
    }
    state.counters["heap_bytes"] = peak;
}
BENCHMARK(BM_BatchMemory)->Arg(int64_t(1) << 20)->Arg(int64_t(1) << 24)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
