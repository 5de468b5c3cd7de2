// Cost of the value operations every node's evaluation performs.
#include "values/ZANDataTypeCenter.h"

#include <benchmark/benchmark.h>

namespace {

void BM_IntegerSetRead(benchmark::State& state)
{
    // The one-argument holder adds the new center's first reference.
    KoComPtr<CZANDataTypeCenter> center(new CZANDataTypeCenter());
    // Adopts the reference createData already added; taking another would keep the value from ever
    // being freed.
    KoComPtr<IZANData> value(center->createData(ZANDataTypes::Integer), true);
    int32_t n = 0;
    for (auto _ : state) {
        // The number changes on each pass (1, 2, 3), so no pass stores the value already held.
        value->setAsInteger(++n);
        benchmark::DoNotOptimize(value->asInteger());
    }
}
BENCHMARK(BM_IntegerSetRead);

void BM_CreateValue(benchmark::State& state)
{
    KoComPtr<CZANDataTypeCenter> center(new CZANDataTypeCenter());
    const auto type = static_cast<unsigned char>(state.range(0));
    for (auto _ : state) {
        // The holder dies at the end of each pass, so the time covers release as well as creation.
        KoComPtr<IZANData> value(center->createData(type), true);
        benchmark::DoNotOptimize(value.get());
    }
}
// Each Arg is a separate run, read back through state.range(0).
BENCHMARK(BM_CreateValue)->Arg(ZANDataTypes::Integer)->Arg(ZANDataTypes::String)->Arg(ZANDataTypes::Blob);

void BM_MatchDataType(benchmark::State& state)
{
    KoComPtr<CZANDataTypeCenter> center(new CZANDataTypeCenter());
    for (auto _ : state) {
        benchmark::DoNotOptimize(center->matchDataType(ZANDataTypes::UInt64List, ZANDataTypes::DateTimeList));
    }
}
BENCHMARK(BM_MatchDataType);

} // namespace
