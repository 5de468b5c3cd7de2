// String functions on texts of 1 KB to 1 MB, evaluated as bound expressions: RegExprReplace,
// Replace and Pos should grow in step with the text, and a catastrophic pattern must end (with
// its error) in bounded time instead of backtracking for ever.
#include "frame/ZANEngine.h"
#include "language/ZANParser.h"

#include <zan/ZANException.h>

#include <benchmark/benchmark.h>

namespace {

const int64_t kilo = 1024;

// One String variable T holding the text.
struct Host : KoNoRefInterfaceObject, IZANQueryVarDataTypeEvent, IZANQueryVarValueEvent {
    KO_FORWARD_IUNKNOWN
    void onQueryVarDataType(IZANVarNode*, unsigned char* dataType, void*) override { *dataType = ZANDataTypes::String; }
    void onQueryVarValue(IZANVarNode* node, void*) override { node->setAsString(text); }
    QString text;
};

// n characters of "lorem 12 ipsum 345 " repeated, then tail.
QString textOf(int64_t n, const QString& tail = QString())
{
    static const QString words = QStringLiteral("lorem 12 ipsum 345 ");
    QString text;
    text.reserve(int(n));
    for (int64_t i = 0; i < n - tail.size(); ++i)
        text += words.at(int(i % words.size()));
    return text + tail;
}

void evaluate(benchmark::State& state, const QString& expression, const QString& text, bool raises = false)
{
    KoComPtr<CZANEngine> engine(new CZANEngine());
    KoComPtr<IZANParser> parser(engine->createParser(), true);
    Host host;
    host.text = text;
    parser->setOnQueryVarValue(&host);
    parser->setExpression(expression, &host, nullptr, nullptr, nullptr, nullptr);
    for (auto _ : state) {
        bool raised = false;
        try {
            parser->evaluate(nullptr, nullptr, nullptr);
        } catch (const KOLException&) {
            raised = true;
        }
        if (raised != raises)
            state.SkipWithError(raises ? "expected an error" : "unexpected error");
    }
    state.SetComplexityN(int64_t(text.size()));
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()) * int64_t(sizeof(QChar)));
    state.SetLabel(expression.toStdString());
}

void BM_RegExprReplaceDigits(benchmark::State& state)
{
    evaluate(state, QStringLiteral("RegExprReplace(T, '(\\d+)', '<$1>')"), textOf(state.range(0)));
}

void BM_RegExprReplaceNoMatch(benchmark::State& state)
{
    evaluate(state, QStringLiteral("RegExprReplace(T, 'x+y', '')"), textOf(state.range(0)));
}

void BM_Replace(benchmark::State& state)
{
    evaluate(state, QStringLiteral("Replace(T, 'ipsum', 'dolor sit')"), textOf(state.range(0)));
}

// Every character a match, replaced by a longer text: the result is made once at its size.
void BM_ReplaceEveryCharacterLonger(benchmark::State& state)
{
    evaluate(state, QStringLiteral("Replace(T, 'a', 'bb')"), QString(int(state.range(0)), QLatin1Char('a')));
}

// A pattern of 1,000 characters that nearly matches at every shift of the text.
void BM_PosNearlyEverywhere(benchmark::State& state)
{
    evaluate(state, QStringLiteral("Pos('b' + Copy(T, 1, 999), T)"), QString(int(state.range(0)), QLatin1Char('a')));
}

// A format of n pattern letters in one run (n / 4 four-digit years): one pass over it.
void BM_FormatDateTimeLongFormat(benchmark::State& state)
{
    evaluate(state, QStringLiteral("FormatDateTime(T, \"2019-01-01 10:30\")"),
             QString(int(state.range(0)), QLatin1Char('y')));
}

// The pattern is found only at the very end, ignoring case.
void BM_PosAtEnd(benchmark::State& state)
{
    evaluate(state, QStringLiteral("Pos('XYZ', T)"), textOf(state.range(0), QStringLiteral("xyz")));
}

// Pinyin initials of a Chinese text: one code look-up per character.
void BM_GetHZPY(benchmark::State& state)
{
    const QString words = QString::fromUtf8("北京上海广州天津深圳abc ");
    QString text;
    for (int64_t i = 0; i < state.range(0); ++i)
        text += words.at(int(i % words.size()));
    evaluate(state, QStringLiteral("GetHZPY(T)"), text);
}

// A run of a followed by one other character: nested quantifiers would try every split of the
// run. The engine gives up at its matching limit and the call raises.
void BM_RegExprCatastrophic(benchmark::State& state)
{
    const QString text = QString(int(state.range(0)), QLatin1Char('a')) + QLatin1Char('!');
    evaluate(state, QStringLiteral("RegExprReplace(T, '(a+)+$', 'x')"), text, true);
}

#define ZAN_STRING_SIZES ->Arg(kilo)->Arg(10 * kilo)->Arg(100 * kilo)->Arg(kilo * kilo)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond)

BENCHMARK(BM_RegExprReplaceDigits) ZAN_STRING_SIZES;
BENCHMARK(BM_RegExprReplaceNoMatch) ZAN_STRING_SIZES;
BENCHMARK(BM_Replace) ZAN_STRING_SIZES;
BENCHMARK(BM_PosAtEnd) ZAN_STRING_SIZES;
BENCHMARK(BM_GetHZPY) ZAN_STRING_SIZES;
#define ZAN_LONG_SIZES ->RangeMultiplier(10)->Range(10 * 1000, 1000 * 1000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond)

BENCHMARK(BM_ReplaceEveryCharacterLonger) ZAN_LONG_SIZES;
BENCHMARK(BM_PosNearlyEverywhere) ZAN_LONG_SIZES;
BENCHMARK(BM_FormatDateTimeLongFormat) ZAN_LONG_SIZES;
BENCHMARK(BM_RegExprCatastrophic)->Arg(30)->Arg(1000)->Arg(100 * kilo)->Arg(kilo * kilo)->Unit(benchmark::kMillisecond);

} // namespace
