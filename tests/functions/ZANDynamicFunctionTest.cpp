// Functions declared by the host through IZANEngine::createCustomFunction.
#include "functions/ZANDynamicCustomFunction.h"

#include "../language/ParserTestSupport.h"

#include <zan/common/KoI18n.h>

namespace {

namespace dt = ZANDataTypes;

// Fixture that reaches host-declared functions through the engine's public interface. A test makes
// one with create, or with registered when the parser has to find it by name, and matchCall then
// asks such a function directly how it rates a parsed parameter list.
class DynamicFunctionTest : public ParserTest {
protected:
    // The engine hands back a reference that already belongs to the caller. The second constructor
    // argument makes the pointer take it over without adding another, which is why
    // AnswersItsDeclaration can expect a count of exactly 1.
    KoComPtr<IZANFunction> create(const QString& name, const QString& types, int32_t result, bool repeat = false)
    {
        return KoComPtr<IZANFunction>(engine->createCustomFunction(name, QStringLiteral("Host"), types, result, repeat,
                                                                   QStringLiteral("(a, b)")),
                                      true);
    }
    // Also puts the function in the engine's function center, so expressions can call it by name.
    // The returned pointer is the test's own hold on it, separate from whatever the center keeps.
    KoComPtr<IZANFunction> registered(const QString& name, const QString& types, int32_t result, bool repeat = false)
    {
        KoComPtr<IZANFunction> function = create(name, types, result, repeat);
        KoComPtr<IZANFunctionCenter>(engine->functionCenter(), true)->Register(function);
        return function;
    }
    // How function matches the parameters of the call written as text (constants only), F
    // standing for the function's name.
    ZANDataMatchType matchCall(IZANFunction* function, QString call)
    {
        // Only the first character is replaced, so the call text must begin with F. For the
        // function F1, "F(1, 'a')" becomes "F1(1, 'a')".
        call.replace(0, 1, function->name());
        parser->setExpression(call, nullptr, nullptr, nullptr, nullptr, nullptr);
        KoComPtr<IZANNode> root(parser->root(), true);
        // The query yields null when the root is not a function call. EXPECT_FALSE records that
        // without leaving the method, so the early return below is what keeps node from being
        // dereferenced.
        KoComPtr<IZANFunctionNode> node = root.query<IZANFunctionNode>();
        EXPECT_FALSE(node.isNull()) << qPrintable(call);
        if (!node)
            return dmtNoMatch;
        KoComPtr<IZANNodeList> params(node->params(), true);
        // The function is asked directly, so a list that does not fit comes back as dmtNoMatch and
        // can be compared like any other answer.
        return function->matchParam(node->paramCount(), params);
    }
};

// The checks run in a fixed order: empty, length, characters, first character, reserved word.
// Names that break two rules pin it down: "1a-" is reported for its hyphen and not for its leading
// digit, and 256 letters plus a hyphen are reported for their length. Surrounding blanks are
// ignored by the checks, so " false " is reported as [false], and reserved words are compared
// without regard to case.
TEST_F(DynamicFunctionTest, NameCheckRaisesTheFirstFailedTest)
{
    const QString label = QStringLiteral("Function Name");
    // 256 letters are one more than the longest accepted name, which is the 255 letter entry in
    // the accepted list below.
    const QString longName(256, QLatin1Char('a'));
    const struct {
        QString name;
        QString message;
    } cases[] = {
        {QStringLiteral(""), label + QStringLiteral("Cannot be null")},
        {QStringLiteral("  \t "), label + QStringLiteral("Cannot be null")},
        {longName, QStringLiteral("Error [%1], the length of Function Name must less than 255").arg(longName)},
        {longName + QLatin1Char('-'), QStringLiteral("Error [%1-], the length of Function Name must less than 255").arg(longName)},
        {QStringLiteral("Net-Price"), QStringLiteral("Error [Net-Price], Function Name can only contain alpha / numeric / underscore")},
        {QStringLiteral("a b"), QStringLiteral("Error [a b], Function Name can only contain alpha / numeric / underscore")},
        {QStringLiteral("Prix\u00E9"), QStringLiteral("Error [Prix\u00E9], Function Name can only contain alpha / numeric / underscore")},
        {QStringLiteral("1a-"), QStringLiteral("Error [1a-], Function Name can only contain alpha / numeric / underscore")},
        {QStringLiteral("1a"), QStringLiteral("Error [1a], Function Name can only start with alpha / underscore")},
        {QStringLiteral("7"), QStringLiteral("Error [7], Function Name can only start with alpha / underscore")},
        {QStringLiteral("TRUE"), QStringLiteral("Error [TRUE], Function Name conflict with reserved keywords")},
        {QStringLiteral(" false "), QStringLiteral("Error [false], Function Name conflict with reserved keywords")},
    };
    for (const auto& c : cases) {
        try {
            create(c.name, QStringLiteral("10"), dt::Integer);
            ADD_FAILURE() << "no error for " << qPrintable(c.name);
        } catch (const ZANException& e) {
            EXPECT_EQ(e.message, c.message);
            EXPECT_EQ(e.code, -1);
        }
    }
    // Near misses of the refused names: a reserved word with a letter added, a digit after an
    // underscore, blanks at both ends, and exactly 255 letters. The function must answer the name
    // as it was given, so " Net_Price " keeps its blanks although the checks ignored them.
    const QString accepted[] = {QStringLiteral("Truex"), QStringLiteral("_1"), QStringLiteral(" Net_Price "),
                                QString(255, QLatin1Char('b'))};
    for (const QString& name : accepted)
        EXPECT_EQ(create(name, QStringLiteral("10"), dt::Integer)->name(), name);
}

TEST_F(DynamicFunctionTest, NameCheckTranslatesKeysBeforeFilling)
{
    // The catalogue is keyed by the text with its %s marks still in place. A lookup after filling
    // would search for "Error [9x], ..." and miss. "Function Name" is a key of its own, translated
    // before it goes into the second mark.
    setTranslationCatalogue({{QStringLiteral("Function Name"), QStringLiteral("Funktionsname")},
                             {QStringLiteral("Error [%s], %s can only start with alpha / underscore"),
                              QStringLiteral("Fehler: %s, %s beginnt mit einer Ziffer")}});
    const QString message = raisedMessage([&] { create(QStringLiteral("9x"), QStringLiteral("10"), dt::Integer); });
    // The catalogue is emptied before the comparison, so the translated texts are gone whether or
    // not the expectation holds.
    setTranslationCatalogue({});
    EXPECT_EQ(message, QStringLiteral("Fehler: 9x, Funktionsname beginnt mit einer Ziffer"));
}

TEST_F(DynamicFunctionTest, AnswersItsDeclaration)
{
    // Blanks around a number in the type list are accepted, and type ids keep only their low 8
    // bits: 266 is 256 + 10 and becomes 10, just as the result type 267 becomes 11.
    KoComPtr<IZANFunction> f = create(QStringLiteral(" Tax "), QStringLiteral("11, 10,266"), 267);
    EXPECT_EQ(f->name(), QStringLiteral(" Tax "));
    EXPECT_EQ(f->aliasName(), QString());
    EXPECT_EQ(f->description(), QString());
    EXPECT_EQ(f->catalog(), QStringLiteral("Host"));
    EXPECT_EQ(f->paramProposal(), QStringLiteral("(a, b)"));
    EXPECT_EQ(f->funcType(), ftFunction);
    EXPECT_EQ(f->priority(), 255);
    EXPECT_EQ(f->resultDataType(), dt::Float); // 267, low 8 bits
    EXPECT_TRUE(f->isAbstract());
    // fromInterface leads from the interface to the implementing object, and the dynamic_cast then
    // confirms that the engine made the dynamic kind. The assertion has to be fatal because the
    // lines after it use the pointer.
    auto* dynamic = dynamic_cast<CZANDynamicCustomFunction*>(CZANCustomFunction::fromInterface(f.get()));
    ASSERT_NE(dynamic, nullptr);
    EXPECT_EQ(dynamic->paramDataTypes(), (KOLVector<unsigned char>{11, 10, 10}));
    EXPECT_TRUE(dynamic->className().isEmpty());
    // The caller holds the only reference.
    EXPECT_EQ(dynamic->refCount(), 1u);
}

// An empty or blank text declares no parameters, while "0" declares one parameter of type 0. Only
// the comma separates pieces, so "10;11" is a single piece that is not a number, and the gap in
// "10,,11" is an empty piece that is refused too.
TEST_F(DynamicFunctionTest, ParameterListText)
{
    EXPECT_EQ(CZANDynamicCustomFunction::parseDataTypes(QString()), KOLVector<unsigned char>());
    EXPECT_EQ(CZANDynamicCustomFunction::parseDataTypes(QStringLiteral(" ")), KOLVector<unsigned char>());
    EXPECT_EQ(CZANDynamicCustomFunction::parseDataTypes(QStringLiteral("12,10")), (KOLVector<unsigned char>{12, 10}));
    EXPECT_EQ(CZANDynamicCustomFunction::parseDataTypes(QStringLiteral("0")), KOLVector<unsigned char>{0});
    // A piece that is not a number is reported rather than read as some type.
    EXPECT_EQ(raisedMessage([] { CZANDynamicCustomFunction::parseDataTypes(QStringLiteral("10,,11")); }),
              QStringLiteral("'' is not a valid integer value"));
    EXPECT_EQ(raisedMessage([] { CZANDynamicCustomFunction::parseDataTypes(QStringLiteral("10;11")); }),
              QStringLiteral("'10;11' is not a valid integer value"));
}

TEST_F(DynamicFunctionTest, Matching)
{
    KoComPtr<IZANDataTypeCenter> types(engine->dataTypeCenter(), true);
    // The expected ratings of the two conversions are asked from the engine's own center, so the
    // table checks how a function combines ratings and does not fix what each conversion is worth.
    const ZANDataMatchType floatToInteger = types->matchDataType(dt::Float, dt::Integer);
    const ZANDataMatchType integerToFloat = types->matchDataType(dt::Integer, dt::Float);
    // Type 0 accepts a value of whatever type as exact, so F(1, 'a') and F(1, 2.5) rate the same,
    // while the first parameter is still held to type 10.
    KoComPtr<IZANFunction> anyAfterInteger = registered(QStringLiteral("F1"), QStringLiteral("10,0"), dt::Integer);
    // A repeating list repeats as a whole, so the count must be a multiple of its length, zero
    // included: four parameters fit "12,10" twice and three do not. The weakest parameter decides
    // the rating, so the 2.5 in F('a', 1, 'b', 2.5) lowers the whole call to the float to integer
    // rating.
    KoComPtr<IZANFunction> repeating = registered(QStringLiteral("F2"), QStringLiteral("12,10"), dt::String, true);
    KoComPtr<IZANFunction> none = registered(QStringLiteral("F3"), QString(), dt::Integer);
    // Repeating an empty list still gives an empty list, so F() matches and F(1) does not.
    KoComPtr<IZANFunction> noneRepeating = registered(QStringLiteral("F4"), QString(), dt::Integer, true);
    KoComPtr<IZANFunction> floats = registered(QStringLiteral("F5"), QStringLiteral("11"), dt::Float, true);
    const struct {
        IZANFunction* function;
        const char* call;
        ZANDataMatchType expected;
    } cases[] = {
        {anyAfterInteger, "F(1, 'a')", dmtExact},
        {anyAfterInteger, "F(1, 2.5)", dmtExact},
        {anyAfterInteger, "F(1.5, 'a')", floatToInteger},
        {anyAfterInteger, "F(1)", dmtNoMatch},
        {anyAfterInteger, "F(1, 'a', 2)", dmtNoMatch},
        {anyAfterInteger, "F('x', 'a')", dmtNoMatch},
        {repeating, "F('a', 1, 'b', 2)", dmtExact},
        {repeating, "F('a', 1)", dmtExact},
        {repeating, "F('a', 1, 'b')", dmtNoMatch},
        {repeating, "F()", dmtExact},
        {repeating, "F('a', 1, 'b', 2.5)", floatToInteger},
        {repeating, "F('a', 1, 2, 'b')", dmtNoMatch},
        {none, "F()", dmtExact},
        {none, "F(1)", dmtNoMatch},
        {noneRepeating, "F()", dmtExact},
        {noneRepeating, "F(1)", dmtNoMatch},
        {floats, "F(1, 2.5, 3)", integerToFloat},
    };
    for (const auto& c : cases) {
        // An exception is caught per case, so a call that raises an error is reported with its
        // text and the remaining cases still run.
        try {
            EXPECT_EQ(matchCall(c.function, QString::fromLatin1(c.call)), c.expected) << c.call;
        } catch (const KOLException& e) {
            ADD_FAILURE() << c.call << ": " << qPrintable(e.message);
        }
    }
}

TEST_F(DynamicFunctionTest, RegisteredFunctionBindsAndIsNeverEvaluatedOrFolded)
{
    KoComPtr<IZANFunction> cat = registered(QStringLiteral("Pairs"), QStringLiteral("12,10"), dt::String, true);
    KoComPtr<IZANFunction> rate = registered(QStringLiteral("Rate"), QStringLiteral("10,0"), dt::Float);

    // The lower case call finds "Pairs", and the expression written back below carries the
    // declared spelling. The parameters fill the list "12,10" twice.
    parser->setExpression(QStringLiteral("pairs('a', 1, 'b', 2)"), &variables, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(parser->resultDataType(), dt::String);
    // Evaluation leaves the node's value as the host set it.
    KoComPtr<IZANNode>(parser->root(), true)->setAsString(QStringLiteral("from the host"));
    parser->evaluate(nullptr, nullptr, nullptr);
    KoComPtr<IZANData> result(parser->result(), true);
    EXPECT_EQ(result->dataType(), dt::String);
    EXPECT_EQ(result->asString(), QStringLiteral("from the host"));
    EXPECT_EQ(parser->expression(nullptr, nullptr), QStringLiteral("Pairs('a', 1, 'b', 2)"));

    // A call of it stays in the folded tree; the constant part around it folds.
    parser->setExpression(QStringLiteral("Rate(1 + 2, 'x') * (2 + 3)"), &variables, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(parser->resultDataType(), dt::Float);
    // Folding goes into the parameters, so 1 + 2 becomes 3 and the other factor becomes 5. The
    // call itself stays although both its parameters are then constants, because only the host can
    // supply its value.
    parser->simplify();
    EXPECT_EQ(parser->expression(nullptr, nullptr), QStringLiteral("Rate(3, 'x') * 5"));

    // 'x' is a string where type 10 is declared, so binding fails. The second 'x' falls on type 0
    // and would have been accepted.
    EXPECT_EQ(run(QStringLiteral("Rate('x', 'x')")), QStringLiteral("error: Function [Rate] parameter does not match @0"));

}

// A result type must be one the engine can make values of, and this is checked when the function
// is created. The id is cut to 8 bits first, so 256 is refused as 0 and -1 as 255.
TEST_F(DynamicFunctionTest, ResultTypesWithoutValuesAreRefused)
{
    // With the message binding gives for a type nobody registered; the id is the low 8 bits.
    const struct {
        int32_t result;
        int id;
    } cases[] = {{0, 0}, {44, 44}, {16, 16}, {256, 0}, {-1, 255}};
    for (const auto& c : cases) {
        try {
            create(QStringLiteral("Odd"), QStringLiteral("10"), c.result);
            ADD_FAILURE() << "no error for " << c.result;
        } catch (const ZANException& e) {
            EXPECT_EQ(e.message, QStringLiteral("Data type [%1] has not been registered").arg(c.id)) << c.result;
            EXPECT_EQ(e.code, -1);
        }
    }
    // Every registered type is taken, Null included.
    for (int32_t result : {int32_t(dt::Null), int32_t(dt::UInt64List), int32_t(dt::Blob) + 256})
        EXPECT_FALSE(create(QStringLiteral("Odd"), QStringLiteral("10"), result).isNull()) << result;
}

} // namespace
