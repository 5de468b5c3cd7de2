// Tree operations on chains of binary nodes, from 10,000 to 1,000,000 nodes: each should grow
// linearly with the chain (time per node roughly constant across the sizes).
#include "../tests/tree/TestOperators.h"
#include "tree/ZANConstNode.h"
#include "values/ZANDataTypeCenter.h"

#include <benchmark/benchmark.h>

namespace {

// A chain of length operator nodes over leaves that all hold 1. Each step joins the chain so far
// with one new leaf, so a length of 10,000 gives 10,000 operator nodes and 10,001 leaves.
// rightDeep selects the operand that carries the chain, and so the side on which the tree is deep.
struct Chain {
    explicit Chain(int length, bool rightDeep)
    {
        CZANCustomNode* chain = one();
        for (int i = 0; i < length; ++i)
            chain = rightDeep ? binary(ops.add, one(), chain) : binary(ops.add, chain, one());
        root = KoComPtr<IZANNode>(chain);
    }
    CZANCustomNode* one()
    {
        CZANCustomData* value = center->createDataObj(ZANDataTypes::Integer);
        value->setAsInteger(1);
        return new CZANConstNode(value);
    }
    CZANCustomNode* rootObj() const { return static_cast<CZANCustomNode*>(root.get()); }

    // Declaration order matters: ops is constructed from center, and destruction runs in reverse,
    // so root lets go of the tree before the operators and the center go.
    KoComPtr<CZANDataTypeCenter> center{new CZANDataTypeCenter()};
    TestOperators ops{center};
    KoComPtr<IZANNode> root;
};

void setCounters(benchmark::State& state)
{
    state.SetComplexityN(state.range(0));
    // Nodes per second, inverted to time per node: 10,000 nodes in 1 ms give 100 ns. Leaves are
    // not counted, since range(0) is the number of operator nodes.
    state.counters["ns_per_node"] = benchmark::Counter(
        static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BuildAndRelease(benchmark::State& state)
{
    for (auto _ : state) {
        // Built and destroyed inside the loop, so both are timed, along with a new center and
        // operator set per pass.
        Chain chain(static_cast<int>(state.range(0)), state.range(1) != 0);
        benchmark::DoNotOptimize(chain.root.get());
    }
    setCounters(state);
}

void BM_Evaluate(benchmark::State& state)
{
    Chain chain(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        chain.root->evaluate();
        benchmark::DoNotOptimize(chain.root->asInteger());
    }
    setCounters(state);
}

void BM_Clone(benchmark::State& state)
{
    Chain chain(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        KoComPtr<IZANNode> copy(chain.rootObj()->clone());
        benchmark::DoNotOptimize(copy.get());
    }
    setCounters(state);
}

void BM_WriteBack(benchmark::State& state)
{
    Chain chain(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(chain.root->expression(nullptr, nullptr));
    setCounters(state);
}

void chainSizes(benchmark::internal::Benchmark* b)
{
    // The order inside Args must match the readers: range(0) is the length, range(1) the side.
    for (int rightDeep : {0, 1})
        for (int length : {10000, 100000, 1000000})
            b->Args({length, rightDeep});
    b->ArgNames({"nodes", "rightDeep"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_BuildAndRelease)->Apply(chainSizes);
BENCHMARK(BM_Evaluate)->Apply(chainSizes);
BENCHMARK(BM_Clone)->Apply(chainSizes);
BENCHMARK(BM_WriteBack)->Apply(chainSizes);

} // namespace
