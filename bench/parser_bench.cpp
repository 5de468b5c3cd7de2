// Parsing and binding an expression, and evaluating a bound one, for a few typical shapes:
// figures for later work to compare against.
#include "frame/ZANEngine.h"
#include "language/ZANParser.h"

#include <benchmark/benchmark.h>

#include <QHash>

namespace {

// Integer variables a, b, c, x0... all valued 3.
struct Host : KoNoRefInterfaceObject, IZANQueryVarDataTypeEvent, IZANQueryVarValueEvent {
    KO_FORWARD_IUNKNOWN
    void onQueryVarDataType(IZANVarNode*, unsigned char* dataType, void*) override { *dataType = ZANDataTypes::Integer; }
    void onQueryVarValue(IZANVarNode* node, void*) override { node->setAsInteger(3); }
};

QString expressionFor(int shape)
{
    switch (shape) {
    case 0:
        return QStringLiteral("a*b + c");
    case 1: {
        QStringList terms;
        for (int i = 0; i < 10; ++i)
            terms << QStringLiteral("x%1").arg(i);
        return terms.join(QStringLiteral(" + "));
    }
    default:
        return QStringLiteral("((a + (b * (c - (a div (b + 1))))) * ((c + 2) mod 5))");
    }
}

const char* shapeNames[] = {"a*b + c", "10-term sum", "nested parentheses"};

void BM_ParseAndBind(benchmark::State& state)
{
    KoComPtr<CZANEngine> engine(new CZANEngine());
    KoComPtr<IZANParser> parser(engine->createParser(), true);
    Host host;
    const QString text = expressionFor(static_cast<int>(state.range(0)));
    for (auto _ : state)
        parser->setExpression(text, &host, nullptr, nullptr, nullptr, nullptr);
    state.SetLabel(shapeNames[state.range(0)]);
}
BENCHMARK(BM_ParseAndBind)->DenseRange(0, 2);

void BM_EvaluateBound(benchmark::State& state)
{
    KoComPtr<CZANEngine> engine(new CZANEngine());
    KoComPtr<IZANParser> parser(engine->createParser(), true);
    Host host;
    parser->setOnQueryVarValue(&host);
    parser->setExpression(expressionFor(static_cast<int>(state.range(0))), &host, nullptr, nullptr, nullptr, nullptr);
    for (auto _ : state)
        parser->evaluate(nullptr, nullptr, nullptr);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(shapeNames[state.range(0)]);
}
BENCHMARK(BM_EvaluateBound)->DenseRange(0, 2);

// A long flat sum: parse and bind time should grow linearly with the number of terms.
void BM_ParseLongSum(benchmark::State& state)
{
    KoComPtr<CZANEngine> engine(new CZANEngine());
    KoComPtr<IZANParser> parser(engine->createParser(), true);
    QString text = QStringLiteral("1");
    for (int64_t i = 0; i < state.range(0); ++i)
        text += QStringLiteral(" + 1");
    for (auto _ : state)
        parser->setExpression(text, nullptr, nullptr, nullptr, nullptr, nullptr);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseLongSum)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

// A run of symbol characters that names no operator: the tokenizer tries only prefixes up to
// the longest operator name, so the time grows linearly with the run.
void BM_ParseSymbolRun(benchmark::State& state)
{
    KoComPtr<CZANEngine> engine(new CZANEngine());
    KoComPtr<IZANParser> parser(engine->createParser(), true);
    const QString text(static_cast<int>(state.range(0)), QLatin1Char('@'));
    for (auto _ : state)
        parser->setExpression(text, nullptr, nullptr, nullptr, nullptr, nullptr);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseSymbolRun)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

// Evaluating a chain of string concatenations: linear in the number of terms.
void BM_EvaluateStringChain(benchmark::State& state)
{
    KoComPtr<CZANEngine> engine(new CZANEngine());
    KoComPtr<IZANParser> parser(engine->createParser(), true);
    QString text = QStringLiteral("'ab'");
    for (int64_t i = 1; i < state.range(0); ++i)
        text += QStringLiteral(" + 'ab'");
    parser->setExpression(text, nullptr, nullptr, nullptr, nullptr, nullptr);
    for (auto _ : state)
        parser->evaluate(nullptr, nullptr, nullptr);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EvaluateStringChain)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
