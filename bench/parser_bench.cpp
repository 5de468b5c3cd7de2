// Parsing and binding an expression, and evaluating a bound one, for a few typical shapes:
// figures for later work to compare against.
#include "frame/ZANEngine.h"
#include "language/ZANParser.h"

#include <zan/ZANEngine.h>
#include <zan/ZANVariableTable.h>

#include <benchmark/benchmark.h>

#include <QHash>

#include <malloc.h>

#include <vector>

namespace {

// A host as an embedding program writes one: Float variables a, b and c, matched by name when
// binding (the slot kept in the node's tag), valued from the host's own numbers.
struct FloatHost : KoNoRefInterfaceObject, IZANQueryVarDataTypeEvent, IZANQueryVarValueEvent {
    KO_FORWARD_IUNKNOWN
    KoResult _QueryInterface(const GUID& iid, void** out) override
    {
        if (iid == IID_IZANQueryVarDataTypeEvent)
            return koAnswerInterface(static_cast<IZANQueryVarDataTypeEvent*>(this), out);
        if (iid == IID_IZANQueryVarValueEvent)
            return koAnswerInterface(static_cast<IZANQueryVarValueEvent*>(this), out);
        return KoNoRefInterfaceObject::_QueryInterface(iid, out);
    }
    double values[3] = {1.5, 2.5, 3.5};
    void onQueryVarDataType(IZANVarNode* node, unsigned char* dataType, void*) override
    {
        const KoString name = node->varCode();
        const int slot = name.size() == 1 ? name.at(0).toLower().unicode() - u'a' : -1;
        node->setTag(slot);
        if (slot >= 0 && slot < 3)
            *dataType = ZANDataTypes::Float;
    }
    void onQueryVarValue(IZANVarNode* node, void*) override
    {
        const int64_t slot = node->tag();
        if (slot >= 0 && slot < 3)
            node->setAsFloat(values[slot]);
    }
};

// What a host pays for an expression it evaluates once: parse, bind and one evaluation,
// through the public interfaces only, with a parser of the process's engine.
void parseBindEvaluateOnce(benchmark::State& state)
{
    IZANEngine* raw = nullptr;
    OleCheck(_GetZANEngine(&raw));
    KoComPtr<IZANEngine> engine(raw, true);
    KoComPtr<IZANParser> parser(engine->createParser(), true);
    FloatHost host;
    parser->setOnQueryVarValue(&host);
    const KoString text = QStringLiteral("a*b + c");
    double sum = 0;
    for (auto _ : state) {
        parser->setExpression(text, &host, nullptr, nullptr, nullptr, nullptr);
        parser->evaluate(nullptr, nullptr, nullptr);
        KoComPtr<IZANData> result(parser->result(), true);
        sum += result->asFloat();
    }
    benchmark::DoNotOptimize(sum);
}

void BM_ParseBindEvaluateOnce(benchmark::State& state)
{
    parseBindEvaluateOnce(state);
}
BENCHMARK(BM_ParseBindEvaluateOnce);

// The same on several threads at once, each with a parser of its own: what the threads share
// (the engine's function objects) must not slow each of them down.
void BM_ParseBindEvaluateOnceThreads(benchmark::State& state)
{
    parseBindEvaluateOnce(state);
}
BENCHMARK(BM_ParseBindEvaluateOnceThreads)->Threads(1)->Threads(4)->UseRealTime();

// New parsers on several threads at once, as a server that parses each request's expression
// writes it: the process's engine asked for, a parser made, the expression parsed, bound and
// evaluated once, everything released. Rounds a second should grow with the threads (run it
// on as many free cores as threads).
void BM_NewParserThreads(benchmark::State& state)
{
    FloatHost host;
    const KoString text = QStringLiteral("a*b + c");
    double sum = 0;
    for (auto _ : state) {
        IZANEngine* raw = nullptr;
        OleCheck(_GetZANEngine(&raw));
        KoComPtr<IZANEngine> engine(raw, true);
        KoComPtr<IZANParser> parser(engine->createParser(), true);
        parser->setOnQueryVarValue(&host);
        parser->setExpression(text, &host, nullptr, nullptr, nullptr, nullptr);
        parser->evaluate(nullptr, nullptr, nullptr);
        KoComPtr<IZANData> result(parser->result(), true);
        sum += result->asFloat();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NewParserThreads)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();

// Bytes of heap in use, as the allocator counts them (its own chunk overhead included), the
// blocks it maps on their own (large vectors) included.
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The text of a sum of terms terms of the variables a, b and c: 2 * terms - 1 nodes.
KoString variableSum(int terms)
{
    KoString text;
    text.reserve(terms * 4);
    text += QLatin1Char('a');
    for (int i = 1; i < terms; ++i) {
        text += QLatin1String(" + ");
        text += QLatin1Char(char('a' + i % 3));
    }
    return text;
}

// Trees of other shapes, built and freed in another order than they were made, so that the
// allocator's free lists are scattered when the measured tree is built.
void scatterHeap(FloatHost& host, CZANEngine* engine)
{
    const KoString texts[] = {
        QStringLiteral("1.5 * 2"),
        QStringLiteral("Abs(a) - b"),
        QStringLiteral("'x' + 'yz'"),
        QStringLiteral("(a > b) And (c < 3)"),
    };
    std::vector<KoComPtr<IZANParser>> parsers;
    for (const KoString& piece : texts) {
        KoString text = piece;
        for (int i = 1; i < 150000; ++i)
            text += QLatin1String(" + ") + piece;
        if (piece.contains(QLatin1String("And")))
            text = QStringLiteral("(") + text.replace(QLatin1String(" + "), QLatin1String(") Or (")) + QStringLiteral(")");
        if (piece.startsWith(QLatin1Char('\'')))
            text = QStringLiteral("Length(") + text + QStringLiteral(")");
        parsers.emplace_back(engine->createParser(), true);
        parsers.back()->setExpression(text, &host, nullptr, nullptr, nullptr, nullptr);
    }
    // Freed out of order: the second and fourth first.
    parsers[1].Release();
    parsers[3].Release();
    parsers[0].Release();
    parsers[2].Release();
}

// A bound million-node tree: the heap it takes per node (counter bytes_per_node) and the time
// of one evaluation per node. Argument 0 builds it on a fresh heap, before anything else in the
// process builds a tree; 1 after other trees were built and freed. Each tree is built once and
// kept for the repeated runs the library makes of a benchmark.
void BM_MillionNodeTree(benchmark::State& state)
{
    struct Built {
        KoComPtr<IZANParser> parser;
        double bytesPerNode = 0;
    };
    static KoComPtr<CZANEngine> engine(new CZANEngine());
    static FloatHost host;
    static Built built[2];
    constexpr int terms = 500000;
    const double nodes = 2.0 * terms - 1;
    const int which = static_cast<int>(state.range(0));
    Built& tree = built[which];
    if (!tree.parser) {
        if (which == 1)
            scatterHeap(host, engine.get());
        const KoString text = variableSum(terms);
        const size_t before = heapInUse();
        tree.parser = KoComPtr<IZANParser>(engine->createParser(), true);
        tree.parser->setOnQueryVarValue(&host);
        tree.parser->setExpression(text, &host, nullptr, nullptr, nullptr, nullptr);
        tree.bytesPerNode = double(heapInUse() - before) / nodes;
        // The steady state: the first evaluation walks the tree, the second compiles its plan.
        tree.parser->evaluate(nullptr, nullptr, nullptr);
        tree.parser->evaluate(nullptr, nullptr, nullptr);
    }
    for (auto _ : state)
        tree.parser->evaluate(nullptr, nullptr, nullptr);
    state.counters["bytes_per_node"] = tree.bytesPerNode;
    state.counters["ns_per_node"] = benchmark::Counter(nodes * double(state.iterations()) * 1e-9,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(which == 1 ? "after other trees" : "first tree");
}
// First in the file, so that the fresh-heap case runs before any other benchmark builds trees.
BENCHMARK(BM_MillionNodeTree)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The heap a bound tree of about a million nodes takes per node, and with its plan, in four
// shapes (argument): a sum of variables, a sum of products, a chain of And over comparisons
// and a sum of function calls; counters tree_bytes_per_node and bytes_per_node (the steady
// state: the tree and the plan its second evaluation compiled), and the time of one
// evaluation per node. Variables are answered by callback, as BM_MillionNodeTree's.
void BM_MillionNodePlan(benchmark::State& state)
{
    struct Built {
        KoComPtr<IZANParser> parser;
        double nodes = 0;
        double treeBytes = 0;
        double bytes = 0;
    };
    static KoComPtr<CZANEngine> engine(new CZANEngine());
    static FloatHost host;
    static Built built[4];
    static const char* const shapes[] = {"sum", "products", "And chain", "calls"};
    // Each term's text, its node count (with the operator joining it to the next) and the
    // operator.
    struct Term {
        const char* text[3];
        int nodes;
        const char* join;
    };
    static const Term terms[] = {
        {{"a", "b", "c"}, 2, " + "},
        {{"a * b", "b * c", "c * a"}, 4, " + "},
        {{"(a > b)", "(b > c)", "(c < a)"}, 4, " And "},
        {{"Sqrt(a)", "Sqrt(b)", "Sqrt(c)"}, 3, " + "},
    };
    const int shape = static_cast<int>(state.range(0));
    Built& tree = built[shape];
    if (!tree.parser) {
        const Term& term = terms[shape];
        const int count = 1000000 / term.nodes;
        KoString text;
        text.reserve(count * 12);
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                text += QLatin1String(term.join);
            text += QLatin1String(term.text[i % 3]);
        }
        tree.nodes = double(count) * term.nodes - 1;
        const size_t before = heapInUse();
        tree.parser = KoComPtr<IZANParser>(engine->createParser(), true);
        tree.parser->setOnQueryVarValue(&host);
        tree.parser->setExpression(text, &host, nullptr, nullptr, nullptr, nullptr);
        tree.treeBytes = double(heapInUse() - before) / tree.nodes;
        tree.parser->evaluate(nullptr, nullptr, nullptr);
        tree.parser->evaluate(nullptr, nullptr, nullptr);
        tree.bytes = double(heapInUse() - before) / tree.nodes;
    }
    for (auto _ : state)
        tree.parser->evaluate(nullptr, nullptr, nullptr);
    state.counters["tree_bytes_per_node"] = tree.treeBytes;
    state.counters["bytes_per_node"] = tree.bytes;
    state.counters["ns_per_node"] = benchmark::Counter(tree.nodes * double(state.iterations()) * 1e-9,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(shapes[shape]);
}
BENCHMARK(BM_MillionNodePlan)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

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

// A logical chain of n comparisons over variables bound to host doubles, all true (so that
// every term is evaluated): joined by And as the language groups them (to the right, argument
// 0) or parenthesised to the left (argument 1), which evaluate alike.
void BM_EvaluateLogicChain(benchmark::State& state)
{
    static const char* const terms[] = {"(a > b)", "(b > c)", "(a > c)", "(c < 3)", "(a >= 1.5)"};
    const int count = static_cast<int>(state.range(0));
    const bool left = state.range(1) == 1;
    QString text = QString::fromLatin1(terms[0]);
    for (int i = 1; i < count; ++i) {
        if (left)
            text = QLatin1Char('(') + text + QLatin1Char(')');
        text += QLatin1String(" And ") + QLatin1String(terms[i % 5]);
    }
    double values[3] = {3, 2, 1};
    ZANVariableTable table;
    table.bind(QStringLiteral("a"), values[0]);
    table.bind(QStringLiteral("b"), values[1]);
    table.bind(QStringLiteral("c"), values[2]);
    KoComPtr<CZANEngine> engine(new CZANEngine());
    KoComPtr<IZANParser> parser(engine->createParser(), true);
    table.setExpression(parser.get(), text);
    for (auto _ : state)
        parser->evaluate(nullptr, nullptr, nullptr);
    state.SetLabel(left ? "parenthesised to the left" : "as written");
}
BENCHMARK(BM_EvaluateLogicChain)->ArgsProduct({{3, 5, 10}, {0, 1}});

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

// A chain of string concatenations 'ab' + 'ab' + ... of n links.
KoString stringChain(int64_t links)
{
    QString text = QStringLiteral("'ab'");
    text.reserve(int(links) * 7);
    for (int64_t i = 1; i < links; ++i)
        text += QStringLiteral(" + 'ab'");
    return text;
}

// Evaluating a chain of string concatenations again and again: linear in the number of terms.
// Argument 1 is the plan a tree evaluated more than once runs (compiled before the first
// measured run, so that a few runs of a million links do not measure the walk and the compiling
// instead); 0 walks the tree every time.
void BM_EvaluateStringChain(benchmark::State& state)
{
    KoComPtr<CZANEngine> engine(new CZANEngine());
    KoComPtr<CZANParser> parser(new CZANParser(engine, engine->dataTypeCenterObj(), engine->functionCenterObj()));
    parser->setPlanUse(state.range(1) ? ZANPlanUse::Tiered : ZANPlanUse::Never);
    parser->setExpression(stringChain(state.range(0)), nullptr, nullptr, nullptr, nullptr, nullptr);
    parser->evaluate(nullptr, nullptr, nullptr);
    parser->evaluate(nullptr, nullptr, nullptr);
    for (auto _ : state)
        parser->evaluate(nullptr, nullptr, nullptr);
    state.SetComplexityN(state.range(0));
    state.SetLabel(state.range(1) ? "plan" : "walk");
}
BENCHMARK(BM_EvaluateStringChain)
    ->ArgsProduct({benchmark::CreateRange(1000, 1000000, 10), {1}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_EvaluateStringChain)
    ->ArgsProduct({benchmark::CreateRange(1000, 1000000, 10), {0}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// Simplifying the chain into one constant (the parse of each run not measured).
void BM_SimplifyStringChain(benchmark::State& state)
{
    KoComPtr<CZANEngine> engine(new CZANEngine());
    KoComPtr<IZANParser> parser(engine->createParser(), true);
    const KoString text = stringChain(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        parser->setExpression(text, nullptr, nullptr, nullptr, nullptr, nullptr);
        state.ResumeTiming();
        parser->simplify();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SimplifyStringChain)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
