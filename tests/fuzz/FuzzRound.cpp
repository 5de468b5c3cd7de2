// The whole round on any text, in both ANSI-nulls modes: parse and bind with variables of
// every type, evaluate, visit in the three orders, write back and read again, simplify.
// The checks: nothing crashes, leaks or reports; errors carry positions inside the text;
// written text reads back as the same text and value; simplifying keeps the value, and the
// simplified tree (bound, or unbound with its constant parts folded) writes text that reads
// back as the same tree; the compiled plan leaves what the tree walk leaves, over two
// evaluations (ZAN_FUZZ_LAX=1 leaves the semantic checks out).
#include "FuzzSupport.h"
#include "../support/PlanChoice.h"

#include "frame/ZANEngine.h"
#include "values/ZANDataTypeCenter.h"

#include "../language/PlanObserver.h"

namespace {

namespace dt = ZANDataTypes;

// Variables typed by their first letter, each with one value (null when the name ends in 0).
struct Host : KoNoRefInterfaceObject, IZANQueryVarDataTypeEvent, IZANQueryVarValueEvent, IZANVisitNodeEvent {
    KO_FORWARD_IUNKNOWN
    struct Letter {
        char letter;
        unsigned char type;
        const char* value;
    };
    static constexpr Letter letters[] = {
        {'i', dt::Integer, "7"},         {'w', dt::Int64, "9007199254740993"}, {'u', dt::UInt64, "18446744073709551615"},
        {'f', dt::Float, "2.5"},         {'s', dt::String, "abc"},             {'b', dt::Boolean, "True"},
        {'d', dt::DateTime, "43466.5"},  {'g', dt::GUID, "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"},
        {'l', dt::IntegerList, "1, 2"}, {'t', dt::StringList, "'a', 'b'"},  {'n', dt::Null, ""},
    };
    static const Letter* letterOf(const QString& name)
    {
        const QChar first = name.isEmpty() ? QChar() : name.at(0).toLower();
        for (const Letter& k : letters) {
            if (first == QLatin1Char(k.letter))
                return &k;
        }
        return nullptr;
    }
    void onQueryVarDataType(IZANVarNode* node, unsigned char* dataType, void*) override
    {
        const Letter* letter = letterOf(node->varCode());
        *dataType = letter ? letter->type : 0;
    }
    void onQueryVarValue(IZANVarNode* node, void*) override
    {
        const QString name = node->varCode();
        const Letter* letter = letterOf(name);
        if (!letter || name.endsWith(QLatin1Char('0')) || letter->type == dt::Null)
            node->setIsNull(true);
        else
            node->setAsString(QString::fromLatin1(letter->value));
    }
    void onVisitNode(IZANNode*, void*) override { ++visited; }
    int visited = 0;
};

// The outcome of the parser's last evaluation: its type and text, or empty after an error.
QString describe(IZANParser* parser)
{
    KoComPtr<IZANData> result(parser->result(), true);
    if (!result)
        return QStringLiteral("none");
    if (result->isInvalid())
        return QStringLiteral("invalid");
    if (result->isNull())
        return QStringLiteral("%1 null").arg(result->dataType());
    return QStringLiteral("%1 %2").arg(result->dataType()).arg(result->asString());
}

// Parses, binds and evaluates text; answers the outcome ("error: MESSAGE" when the
// evaluation raised), or a null text when the text does not parse or bind.
QString evaluate(IZANParser* parser, Host& host, const QString& text, bool simplify)
{
    try {
        parser->setExpression(text, &host, nullptr, nullptr, nullptr, nullptr);
        parser->setOnQueryVarValue(&host);
    } catch (const KOLException& e) {
        checkPosition(e, text);
        return QString();
    }
    try {
        if (simplify)
            parser->simplify();
        parser->evaluate(nullptr, nullptr, nullptr);
        return describe(parser);
    } catch (const KOLException& e) {
        checkPosition(e, text);
        return QStringLiteral("error: ") + e.message;
    }
}

// Two evaluations by the compiled plan and by the tree walk alone see the same: the first in
// the engine's ANSI-nulls mode, the second, over the values the first left, in the other.
void comparePlan(CZANEngine* engine, Host& host, const QString& text)
{
    if (plandiff::isNondeterministic(text))
        return;
    const plandiff::Host answers{&host, &host, true};
    plandiff::Side walk(engine, ZANPlanUse::Never, answers);
    plandiff::Side plan(engine, ZANPlanUse::Always, answers);
    if (walk.parse(text) != plan.parse(text))
        fuzzFail("the compiled plan and the tree walk parse differently", text);
    const bool ansiNulls = engine->ansiNulls();
    for (bool mode : {ansiNulls, !ansiNulls}) {
        engine->dataTypeCenterObj()->setAnsiNulls(mode);
        if (walk.evaluate({}) != plan.evaluate({}))
            fuzzFail("the compiled plan and the tree walk evaluate differently", text);
    }
    engine->dataTypeCenterObj()->setAnsiNulls(ansiNulls);
}

// The text an unbound parse of text writes once simplified, or a null text when text does not
// parse or fold.
QString simplifiedUnbound(CZANEngine* engine, const QString& text)
{
    KoComPtr<IZANParser> parser(engine->createParser(), true);
    try {
        parser->setExpression(text, nullptr, nullptr, nullptr, nullptr, nullptr);
        parser->simplify();
        return parser->expression(nullptr, nullptr);
    } catch (const KOLException& e) {
        checkPosition(e, text);
        return QString();
    }
}

// Text written from a tree parses again, unbound, into a tree that writes the same text.
void checkWrittenParses(CZANEngine* engine, const QString& written, const QString& text)
{
    KoComPtr<IZANParser> parser(engine->createParser(), true);
    try {
        parser->setExpression(written, nullptr, nullptr, nullptr, nullptr, nullptr);
    } catch (const KOLException&) {
        fuzzFail("simplified unbound, the written text does not parse", text);
    }
    if (parser->expression(nullptr, nullptr) != written)
        fuzzFail("simplified unbound, the written text is written again differently", text);
}

void round(CZANEngine* engine, const QString& text)
{
    Host host;
    KoComPtr<IZANParser> parser(engine->createParser(), true);
    const QString outcome = evaluate(parser, host, text, false);
    const QString loose = fuzzStrict() ? simplifiedUnbound(engine, text) : QString();
    if (!loose.isNull())
        checkWrittenParses(engine, loose, text);
    // Once per input: the comparison covers both modes itself.
    if (fuzzStrict() && !engine->ansiNulls())
        comparePlan(engine, host, text);
    if (outcome.isNull())
        return;
    for (ZANTraverseOrder order : {toPreOrder, toInOrder, toPostOrder})
        parser->visitNode(order, &host, nullptr);
    const QString written = parser->expression(nullptr, nullptr);

    KoComPtr<IZANParser> again(engine->createParser(), true);
    const QString reread = evaluate(again, host, written, false);
    KoComPtr<IZANParser> folded(engine->createParser(), true);
    const QString simplified = evaluate(folded, host, text, true);
    if (!fuzzStrict())
        return;
    if (again->expression(nullptr, nullptr) != written)
        fuzzFail("written text is written again differently", text);
    // The clock and the random generator answer anew at each evaluation.
    if (plandiff::isNondeterministic(text))
        return;
    if (reread != outcome)
        fuzzFail("written text reads back with another outcome", text);
    if (simplified != outcome)
        fuzzFail("simplifying changes the outcome", text);
    KoComPtr<IZANParser> refolded(engine->createParser(), true);
    if (evaluate(refolded, host, folded->expression(nullptr, nullptr), false) != outcome)
        fuzzFail("simplified, the written text reads back with another outcome", text);
    if (!loose.isNull()) {
        KoComPtr<IZANParser> unbound(engine->createParser(), true);
        if (evaluate(unbound, host, loose, false) != outcome)
            fuzzFail("simplified unbound, the written text reads back with another outcome", text);
    }
}

} // namespace

// The plan use every parser of the run starts with (ZAN_TEST_PLAN, see PlanChoice.h).
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zantest::choosePlanUse();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CZANEngine* const plain = fuzzEngine(false);
    static CZANEngine* const ansi = fuzzEngine(true);
    const QString text = fuzzText(data, size);
    round(plain, text);
    round(ansi, text);
    return 0;
}
