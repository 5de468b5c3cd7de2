// zan eval --csv: rows evaluated per second, from the CSV text in memory to the result lines
// written (to /dev/null).
#include "ZanBatch.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

QByteArray rows(int count)
{
    QByteArray csv = "price,qty,name\n";
    for (int i = 0; i < count; ++i)
        csv += QByteArray::number(i % 1000) + ".25," + QByteArray::number(i % 97) + ",\"item " + QByteArray::number(i) + "\"\n";
    return csv;
}

void evalCsv(benchmark::State& state, const char* expression)
{
    const int count = int(state.range(0));
    const QByteArray csv = rows(count);
    FILE* sink = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        // A new host per pass, so declaring the two variables is part of the measured time.
        ZanHost host;
        QString fault;
        host.declare({QStringLiteral("price"), ZANDataTypes::Float, QString()}, &fault);
        host.declare({QStringLiteral("qty"), ZANDataTypes::Integer, QString()}, &fault);
        const int status = zanEvalCsv(host, QString::fromLatin1(expression), csv, ZanEvalOptions(), sink, sink, &fault);
        if (status != 0) {
            state.SkipWithError("the expression failed");
            // Leaves the loop but not the function, so sink is still closed below.
            break;
        }
    }
    std::fclose(sink);
    state.SetItemsProcessed(state.iterations() * count);
    // 100,000 rows in 50 ms give 2,000,000 rows/s.
    state.counters["rows/s"] = benchmark::Counter(double(state.iterations() * count), benchmark::Counter::kIsRate);
}

void BM_CsvArithmetic(benchmark::State& state)
{
    evalCsv(state, "price * qty + 1");
}

void BM_CsvCondition(benchmark::State& state)
{
    // The pattern fits names whose number begins with 1, such as item 1, item 10 and item 150.
    evalCsv(state, "(qty > 50) And (price < 500) Or (name Like 'item 1%')");
}

} // namespace

BENCHMARK(BM_CsvArithmetic)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvCondition)->Arg(100000)->Unit(benchmark::kMillisecond);
