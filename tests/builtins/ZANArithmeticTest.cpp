/*
 * Checks the arithmetic operators of the built-in table: which overload two or fewer operands
 * select, what it computes or raises, and how it is registered. Constants made by the data type
 * center go to the function center, which picks an operator from the token and the operands. The
 * operator and its operands then form a small node, and outcome() evaluates that node into text
 * for comparison with a table row. Nothing is parsed, so the expected values depend on binding and
 * evaluation alone. The metadata tests work without the fixture and compare objects made by the
 * table's factories or constructed directly.
 */
#include "builtins/operators/ZANArithmeticOperators.h"
#include "builtins/ZANBuiltinTable.h"
#include "functions/ZANFunctionCenter.h"
#include "tree/ZANConstNode.h"
#include "tree/ZANOperatorNodes.h"
#include "values/ZANDataTypeCenter.h"

#include <zan/common/KoConvert.h>
#include <zan/common/KoI18n.h>

#include "BuiltinTestSupport.h"

#include <cmath>
#include <type_traits>
#include <typeinfo>

namespace {

namespace dt = ZANDataTypes;

// These codes serve twice: as operand types handed to constant(), and as the expected result type
// in the metadata rows.
constexpr unsigned char I = dt::Integer;
constexpr unsigned char I64 = dt::Int64;
constexpr unsigned char U64 = dt::UInt64;
constexpr unsigned char F = dt::Float;
constexpr unsigned char D = dt::DateTime;
constexpr unsigned char B = dt::Blob;
constexpr unsigned char N = dt::Null;

// Operand text that leaves the constant invalid.
constexpr const char* invalidOperand = "<invalid>";

// The class relations are checked while compiling, so moving an operator to another base stops the
// build before a test can run.
static_assert(std::is_base_of_v<CZANCustomRightParamUnaryOperator, CZANMinusInt64Operator>);
static_assert(std::is_base_of_v<CZANCustomLeftParamUnaryOperator, CZANPercentOperator>);
static_assert(std::is_base_of_v<CZANDivideOperator, CZANDivideFOperator>);
static_assert(std::is_base_of_v<CZANArithmeticBinaryOperator, CZANModOperator>);
static_assert(std::is_base_of_v<CZANMathCustomOperator, CZANPowerOperator>);
// The power operator stands outside the shared arithmetic binary base. Behaviour added to that
// base therefore does not reach ^.
static_assert(!std::is_base_of_v<CZANArithmeticBinaryOperator, CZANPowerOperator>);

// An operation on two constants and its outcome (see ArithmeticTest::outcome).
struct BinaryCase {
    // The token is looked up as written; it is one of the operator names or aliases in the
    // built-in table, such as "div" or "+".
    const char* token;
    unsigned char lt;
    // Null makes a null operand and invalidOperand an invalid one; other text is converted to the
    // type beside it.
    const char* ltext;
    unsigned char rt;
    const char* rtext;
    // The exact text outcome() gives: type word and value, the raised message, or "<unbound>" when
    // no overload takes the operands.
    const char* result;
};

// A null operand shows as empty text, so a null Integer times 5 is labelled " * 5".
std::string describe(const BinaryCase& c)
{
    return QStringLiteral("%1 %2 %3").arg(c.ltext, c.token, c.rtext).toStdString();
}

// Trees built by hand and bound the way the parser binds them: a function center over a data
// type center, which registers the built-ins.
class ArithmeticTest : public ::testing::Test {
protected:
    using Node = KoComPtr<CZANCustomNode>;

    // A constant of type from text: null text leaves it null, Blob text gives its bytes.
    Node constant(unsigned char type, const char* text)
    {
        // With null text none of the branches below runs, and the data object stays as the type
        // center created it.
        KoComPtr<CZANCustomData> value(types->createDataObj(type));
        // The marker is compared by content and tested before the type, so an invalid Blob can be
        // made too instead of one holding the marker's bytes.
        if (text && QByteArray(text) == invalidOperand)
            value->setIsInvalid(true);
        else if (text && type == B)
            value->setAsVariant(KoVariant(QByteArray(text)));
        else if (text)
            value->setAsString(QString::fromUtf8(text));
        return Node(new CZANConstNode(value.get()));
    }

    // The binary operator token binds over left and right, holding them; null when none binds.
    Node binary(const char* token, const Node& left, const Node& right)
    {
        // Both operands take part in the lookup because one token has several overloads: "+" on
        // two Integers finds CZANAddIOperator, on an Integer and a Float CZANAddFOperator.
        KoComPtr<IZANBinaryOperator> found(functions->findBinaryOperator(token, left.get(), right.get()), true);
        // No match is an expected outcome here, not a failure. The empty node makes outcome()
        // answer "<unbound>" and boundClass() null.
        if (!found)
            return {};
        // The lookup only selects the operator; the new node does not know the operands until both
        // children are set, which must happen before it is evaluated.
        Node node(new CZANBinaryOperatorNode(CZANCustomBinaryOperator::fromInterface(found.get())));
        node->setLeftChild(left.get());
        node->setRightChild(right.get());
        return node;
    }

    // Binds a one-operand operator. The postfix flag takes part in the lookup, since the same
    // token may exist in only one position: "%" binds after 50 but not before it.
    Node unary(const char* token, bool postfix, const Node& operand)
    {
        KoComPtr<IZANUnaryOperator> found(functions->findUnaryOperator(token, postfix, operand.get()), true);
        if (!found)
            return {};
        CZANCustomUnaryOperator* op = CZANCustomUnaryOperator::fromInterface(found.get());
        // The two node classes are siblings, so one branch is cast to their common base to give
        // the conditional expression a single type.
        Node node(postfix ? static_cast<CZANCustomNode*>(new CZANLeftParamUnaryOperatorNode(op))
                          : new CZANRightParamUnaryOperatorNode(op));
        // The operand hangs on the side where it is written: left of a postfix operator, right of
        // a prefix one. The node class chosen above must agree with this side.
        if (postfix)
            node->setLeftChild(operand.get());
        else
            node->setRightChild(operand.get());
        return node;
    }

    // The node evaluated: "TypeWord value" ("TypeWord null" for a null result; a date-time as
    // its day number), the message raised, or "<unbound>".
    static QString outcome(const Node& node)
    {
        if (!node)
            return "<unbound>";
        QString text;
        // Evaluation and the reading of the result both run inside the guard, so an error from
        // either becomes the outcome instead of ending the test.
        const QString raised = raisedMessage([&] {
            node->evaluate();
            CZANCustomData* value = node->dataObj();
            // Null is tested first, so a null result reads "null" whatever its type. A DateTime is
            // shown as a number to keep fractions visible: 2019-01-01 plus 0.5 gives 43466.5.
            const QString shown = value->isNull()                  ? QStringLiteral("null")
                                  : value->dataType() == D ? floatToStr(value->asFloat())
                                                                   : value->asString();
            // The type word comes from the evaluated data, not from the operator's declared result
            // type.
            text = zanDataTypeName(value->dataType()) + ' ' + shown;
        });
        // raisedMessage() answers "<no exception>" when nothing was thrown; only then has text
        // been filled in.
        return raised == "<no exception>" ? text : raised;
    }

    // The class of the operator node holds; null for none.
    static const std::type_info* boundClass(const Node& node)
    {
        if (!node)
            return nullptr;
        // Binary and unary nodes have separate operator accessors, so the node's class is found
        // out first. A node of another kind, such as a constant, leaves this null.
        CZANFunctionBase* op = nullptr;
        if (auto* b = dynamic_cast<CZANBinaryOperatorNode*>(node.get()))
            op = b->operatorObj();
        else if (auto* u = dynamic_cast<CZANUnaryOperatorNode*>(node.get()))
            op = u->operatorObj();
        // Dereferencing gives the class of the actual object; the type of the pointer would be
        // CZANFunctionBase for them all. The type_info lives as long as the program, so the
        // pointer may outlast the node.
        return op ? &typeid(*op) : nullptr;
    }

    // Whether node holds an operator of class expected (null: that node is null too).
    static bool boundTo(const Node& node, const std::type_info* expected)
    {
        const std::type_info* bound = boundClass(node);
        // The pointer comparison settles the case where both are null. Otherwise the type_info
        // objects are compared by value, because one type is not guaranteed a single type_info
        // address.
        return bound == expected || (bound && expected && *bound == *expected);
    }

    // The constants are temporaries, so after the return they live on only through the node that
    // took them as children.
    Node binary(const char* token, unsigned char lt, const char* ltext, unsigned char rt, const char* rtext)
    {
        return binary(token, constant(lt, ltext), constant(rt, rtext));
    }

    // For cases that need only the outcome; the node is gone on return, so a test that inspects
    // the bound class or the data object must keep its own node.
    QString evaluate(const char* token, unsigned char lt, const char* ltext, unsigned char rt, const char* rtext)
    {
        return outcome(binary(token, lt, ltext, rt, rtext));
    }

    // Must be declared before functions, which is constructed from it: members are initialized in
    // the order of declaration. Each test gets a fresh fixture, so settings changed on either
    // center do not carry over.
    KoComPtr<CZANDataTypeCenter> types{new CZANDataTypeCenter()};
    KoComPtr<CZANFunctionCenter> functions{new CZANFunctionCenter(types, zanBuiltinFactories())};
};

// Binding and result are checked together, since a wrong overload can still give a plausible
// number. "/" on 7 and 2 gives Float 3.5 where "div" gives Integer 3; an Int64 with a UInt64 goes
// to the Float overload.
TEST_F(ArithmeticTest, BinaryOperandsBindTheirOverload)
{
    struct Case {
        BinaryCase op;
        // Null expects that no overload binds; such a row also has "<unbound>" as its result.
        const std::type_info* bound;
    };
    // Date rows count in days: 2019-01-01 is 43466, so adding 1 gives 43467, and 0.5 minus that
    // date gives -43465.5.
    const Case cases[] = {
        {{"+", I, "1", I, "2", "Integer 3"}, &typeid(CZANAddIOperator)},
        {{"+", I, "1", F, "2.5", "Float 3.5"}, &typeid(CZANAddFOperator)},
        {{"+", D, "2019-01-01", I, "1", "DateTime 43467"}, &typeid(CZANAddDOperator)},
        {{"+", D, "2019-01-01", F, "0.5", "DateTime 43466.5"}, &typeid(CZANAddDOperator)},
        {{"-", D, "2019-01-03", D, "2019-01-01", "Float 2"}, &typeid(CZANSubtractD2Operator)},
        {{"-", D, "2019-01-01", I, "1", "DateTime 43465"}, &typeid(CZANSubtractD1Operator)},
        {{"-", F, "0.5", D, "2019-01-01", "Float -43465.5"}, &typeid(CZANSubtractFOperator)},
        {{"/", I, "7", I, "2", "Float 3.5"}, &typeid(CZANDivideFOperator)},
        {{"div", I, "7", I, "2", "Integer 3"}, &typeid(CZANDivideIOperator)},
        {{"+", I64, "5", I64, "6", "Int64 11"}, &typeid(CZANAddInt64Operator)},
        {{"-", I64, "5", I64, "6", "Int64 -1"}, &typeid(CZANSubtractInt64Operator)},
        {{"*", I64, "5", I64, "6", "Int64 30"}, &typeid(CZANMultiplyInt64Operator)},
        {{"div", I64, "-7", I64, "2", "Int64 -3"}, &typeid(CZANDivideInt64Operator)},
        {{"+", U64, "5", U64, "6", "UInt64 11"}, &typeid(CZANAddUInt64Operator)},
        {{"*", U64, "5", U64, "6", "UInt64 30"}, &typeid(CZANMultiplyUInt64Operator)},
        {{"div", U64, "7", U64, "2", "UInt64 3"}, &typeid(CZANDivideUInt64Operator)},
        {{"*", F, "1.5", I, "2", "Float 3"}, &typeid(CZANMultiplyFOperator)},
        {{"mod", I, "7", I, "3", "Integer 1"}, &typeid(CZANModOperator)},
        {{"mod", I64, "-7", I, "2", "Integer -1"}, &typeid(CZANModOperator)},
        {{"^", I, "2", I, "10", "Float 1024"}, &typeid(CZANPowerOperator)},
        {{"+", B, "ab", B, "cd", "Blob abcd"}, &typeid(CZANAddBlobOperator)},
        // A Null operand matches DateTime exactly, so the date overloads registered first win;
        // the 64-bit rules look at raw types and never take it.
        {{"+", N, nullptr, I, "1", "DateTime 1"}, &typeid(CZANAddDOperator)},
        {{"-", N, nullptr, N, nullptr, "Float 0"}, &typeid(CZANSubtractD2Operator)},
        {{"*", N, nullptr, I, "2", "Integer 0"}, &typeid(CZANMultiplyIOperator)},
        {{"mod", N, nullptr, I, "2", "<unbound>"}, nullptr},
        {{"+", B, "ab", I, "1", "<unbound>"}, nullptr},
        // A 64-bit operand would narrow into the Integer overloads; those that take it whole
        // rank first.
        {{"+", I64, "3000000000", I, "1", "Int64 3000000001"}, &typeid(CZANAddInt64Operator)},
        {{"+", I64, "4294967296", I, "1", "Int64 4294967297"}, &typeid(CZANAddInt64Operator)},
        {{"-", I, "1", I64, "4294967296", "Int64 -4294967295"}, &typeid(CZANSubtractInt64Operator)},
        {{"div", I, "1", I64, "4294967296", "Int64 0"}, &typeid(CZANDivideInt64Operator)},
        {{"*", I64, "4294967296", I, "3", "Int64 12884901888"}, &typeid(CZANMultiplyInt64Operator)},
        {{"+", U64, "18446744073709551615", I, "1", "UInt64 0"}, &typeid(CZANAddUInt64Operator)},
        {{"*", U64, "4294967296", I, "2", "Float 8589934592"}, &typeid(CZANMultiplyFOperator)},
        {{"+", I64, "1", U64, "2", "Float 3"}, &typeid(CZANAddFOperator)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.op));
        Node node = binary(c.op.token, c.op.lt, c.op.ltext, c.op.rt, c.op.rtext);
        // Checked without stopping the row, because outcome() copes with an empty node and its
        // text helps to explain a wrong binding.
        EXPECT_TRUE(boundTo(node, c.bound));
        EXPECT_EQ(outcome(node), c.op.result);
    }
}

// The sign operators keep the type of Integer, Int64 and Float operands. A UInt64 is negated as a
// Float, so 5 becomes Float -5, and "%" always gives a Float: 50 becomes 0.5.
TEST_F(ArithmeticTest, UnaryOperandsBindTheirOverload)
{
    struct Case {
        const char* token;
        bool postfix;
        unsigned char type;
        const char* text;
        const std::type_info* bound;
        const char* result;
    };
    // Negating the smallest Integer or Int64 wraps back to the same value and raises nothing,
    // because its positive counterpart does not fit the type.
    const Case cases[] = {
        {"+", false, I, "7", &typeid(CZANPlusIOperator), "Integer 7"},
        {"+", false, I64, "3000000000", &typeid(CZANPlusInt64Operator), "Int64 3000000000"},
        {"+", false, F, "2.5", &typeid(CZANPlusFOperator), "Float 2.5"},
        {"-", false, I, "5", &typeid(CZANMinusIOperator), "Integer -5"},
        {"-", false, I, "-2147483648", &typeid(CZANMinusIOperator), "Integer -2147483648"},
        {"-", false, I, nullptr, &typeid(CZANMinusIOperator), "Integer 0"},
        {"-", false, I64, "-9223372036854775808", &typeid(CZANMinusInt64Operator), "Int64 -9223372036854775808"},
        {"-", false, F, "0", &typeid(CZANMinusFOperator), "Float 0"},
        {"-", false, U64, "5", &typeid(CZANMinusFOperator), "Float -5"},
        {"%", true, I, "50", &typeid(CZANPercentOperator), "Float 0.5"},
        {"%", true, F, "12.5", &typeid(CZANPercentOperator), "Float 0.125"},
        {"%", false, I, "50", nullptr, "<unbound>"},
        {"-", false, B, "ab", nullptr, "<unbound>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.token, c.text).toStdString());
        Node node = unary(c.token, c.postfix, constant(c.type, c.text));
        EXPECT_TRUE(boundTo(node, c.bound));
        EXPECT_EQ(outcome(node), c.result);
    }
    // A Float's sign flips for zero too (its text drops the sign).
    Node negatedZero = unary("-", false, constant(F, "0"));
    // Evaluated directly because the sign of zero must be read from the number. Comparing with 0
    // would not do either, since -0.0 equals 0.0; signbit tells them apart.
    negatedZero->evaluate();
    EXPECT_TRUE(std::signbit(negatedZero->dataObj()->asFloat()));
}

// Overflow is treated differently by operator: Integer 2147483647 + 1 wraps to -2147483648, while
// the smallest Integer div -1 raises. A Float divisor as small as 1e-13 counts as zero, a power
// too large for a Float gives inf, and two null Blobs joined stay null.
TEST_F(ArithmeticTest, EdgesOfTheArithmetic)
{
    const BinaryCase cases[] = {
        // Integers wrap in their own width.
        {"+", I, "2147483647", I, "1", "Integer -2147483648"},
        {"-", I, "-2147483648", I, "1", "Integer 2147483647"},
        {"+", I64, "9223372036854775807", I64, "1", "Int64 -9223372036854775808"},
        {"-", I64, "-9223372036854775808", I64, "1", "Int64 9223372036854775807"},
        {"*", I64, "9223372036854775807", I64, "2", "Int64 -2"},
        {"-", U64, "0", U64, "1", "UInt64 18446744073709551615"},
        {"*", U64, "18446744073709551615", U64, "2", "UInt64 18446744073709551614"},
        // Division truncates; the remainder takes the sign of the left operand.
        {"div", I, "10", I, "3", "Integer 3"},
        {"div", I, "-10", I, "3", "Integer -3"},
        {"mod", I, "7", I, "-2", "Integer 1"},
        {"mod", I, "-7", I, "2", "Integer -1"},
        {"div", U64, "18446744073709551615", U64, "2", "UInt64 9223372036854775807"},
        {"div", I, "10", I, "0", "Divide by Zero"},
        {"div", I64, "10", I64, "0", "Divide by Zero"},
        {"div", U64, "10", U64, "0", "Divide by Zero"},
        {"/", I, "10", I, "0", "Divide by Zero"},
        {"/", F, "10.5", F, "0.0", "Divide by Zero"},
        {"/", F, "10.5", F, "1e-13", "Divide by Zero"},
        {"mod", I, "10", I, "0", "Divide by Zero"},
        {"mod", I64, "10", I, "0", "Divide by Zero"},
        // The one quotient without a representation.
        {"div", I, "-2147483648", I, "-1", "The results overflow"},
        {"mod", I, "-2147483648", I, "-1", "The results overflow"},
        {"div", I64, "-9223372036854775808", I64, "-1", "The results overflow"},
        {"mod", I64, "-9223372036854775808", I64, "-1", "The results overflow"},
        {"div", I64, "-9223372036854775808", I64, "1", "Int64 -9223372036854775808"},
        // Null operands read as zero and the result is not null.
        {"*", I, nullptr, I, "5", "Integer 0"},
        {"+", I, nullptr, I, nullptr, "Integer 0"},
        {"+", B, "ab", B, nullptr, "Blob ab"},
        {"+", B, nullptr, B, "cd", "Blob cd"},
        {"+", B, nullptr, B, nullptr, "Blob null"},
        {"^", F, "2", F, "0.5", "Float 1.4142135623730951"},
        {"^", I, "0", I, "0", "Float 1"},
        // A square is the correctly rounded product, where pow gives 7.612080999999999.
        {"^", F, "2.759", F, "2", "Float 7.612081"},
        {"^", F, "-1e200", I, "2", "Float inf"},
        // An invalid operand raises through its accessor.
        {"+", I, "1", I, invalidOperand, "Data value invalid"},
    };
    // Only the outcome is compared here; the choice of overload is covered by the binding test.
    for (const BinaryCase& c : cases)
        EXPECT_EQ(evaluate(c.token, c.lt, c.ltext, c.rt, c.rtext), c.result) << describe(c);
}

TEST_F(ArithmeticTest, FailedOperationLeavesTheResultInvalid)
{
    Node node = binary("div", I, "1", I, "0");
    // The node has to be evaluated before its data is examined. outcome() catches the exception,
    // and the node remains available for the next check.
    EXPECT_EQ(outcome(node), "Divide by Zero");
    EXPECT_TRUE(node->dataObj()->isInvalid());
}

TEST_F(ArithmeticTest, IntegerProductsGrowInSixtyFourBitsUntilTheyOverflow)
{
    // 100000 * 100000 is 10000000000. As Integer text only the low 32 bits show, 10000000000 - 2 *
    // 4294967296 = 1410065408, while asInt64 and asFloat still give the full product.
    Node product = binary("*", I, "100000", I, "100000");
    EXPECT_EQ(outcome(product), "Integer 1410065408");
    EXPECT_EQ(product->dataObj()->asInt64(), 10000000000);
    EXPECT_EQ(product->dataObj()->asFloat(), 1e10);

    // The earlier product becomes the left operand with its 64-bit value intact: 10^10 * 10^5 =
    // 10^15. Working from the visible 1410065408 would give a different number.
    product = binary("*", product, constant(I, "100000"));
    EXPECT_EQ(outcome(product), "Integer -1530494976");
    EXPECT_EQ(product->dataObj()->asInt64(), 1000000000000000);

    // 10^15 * 10^5 = 10^20 exceeds the Int64 maximum of about 9.22 * 10^18, so this step raises
    // instead of wrapping.
    product = binary("*", product, constant(I, "100000"));
    EXPECT_EQ(outcome(product), "The results overflow");

    struct Case {
        const char* left;
        const char* right;
        const char* result;
    };
    // At the edges of the 64-bit range (each factor read through asInt64 of an Integer).
    const Case edges[] = {
        {"-2147483648", "-2147483648", "Integer 0"},
        {"-1", "-2147483648", "Integer -2147483648"},
    };
    // The first product is 2^62, whose low 32 bits are zero, hence "Integer 0". The second is
    // 2^31, which reads as -2147483648 in 32 bits. Neither leaves the 64-bit range, so neither
    // raises.
    for (const Case& c : edges)
        EXPECT_EQ(evaluate("*", I, c.left, I, c.right), c.result) << c.left << " * " << c.right;
}

TEST_F(ArithmeticTest, ProductOverflowTestMatchesTheSixtyFourBitRange)
{
    // Operands made from Integer products so that they carry 64-bit values into the Integer *.
    auto wide = [this](const char* a, const char* b) { return binary("*", I, a, I, b); };
    // Stands for (a1 * a2) * (b1 * b2). The inner products must fit 64 bits themselves, so that an
    // overflow can come only from the outer one.
    struct Case {
        const char* a1;
        const char* a2;
        const char* b1;
        const char* b2;
        bool overflows;
    };
    // X = -2^60 and Y = 2^62 bring each sign case to the edge of the range.
    const Case cases[] = {
        {"-1073741824", "1073741824", "8", "1", false},
        {"-1073741824", "1073741824", "9", "1", true},
        {"8", "1", "-1073741824", "1073741824", false},
        {"9", "1", "-1073741824", "1073741824", true},
        {"-1073741824", "1073741824", "-7", "1", false},
        {"-1073741824", "1073741824", "-8", "1", true},
        {"-2147483648", "-2147483648", "1", "1", false},
        {"-2147483648", "-2147483648", "2", "1", true},
        {"-2147483648", "-2147483648", "-2", "1", false},
        {"-1", "1", "-2147483648", "-2147483648", false},
        {"0", "1", "-2147483648", "-2147483648", false},
    };
    // The limits are -2^63 and 2^63 - 1. X * 8 is exactly -2^63 and fits, X * 9 does not; X * -8
    // is 2^63, one too large, while X * -7 fits. Likewise Y * 2 overflows and Y * -2 fits.
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("(%1*%2) * (%3*%4)").arg(c.a1, c.a2, c.b1, c.b2).toStdString());
        const QString result = outcome(binary("*", wide(c.a1, c.a2), wide(c.b1, c.b2)));
        // Only whether it raises is compared; the Integer text would show just the low 32 bits of
        // these products.
        EXPECT_EQ(result == "The results overflow", c.overflows) << result.toStdString();
    }
    // The smallest value times -1, either way round.
    auto smallest = [&] { return binary("*", wide("-1073741824", "1073741824"), constant(I, "8")); };
    // smallest() is -2^60 * 8 = -2^63. Its negation, 2^63, lies one past the largest Int64, so
    // both orders must raise.
    EXPECT_EQ(outcome(binary("*", smallest(), constant(I, "-1"))), "The results overflow");
    EXPECT_EQ(outcome(binary("*", constant(I, "-1"), smallest())), "The results overflow");
    // Times 1 the value stays at -2^63, which fits; its low 32 bits are zero, so the text is
    // "Integer 0".
    EXPECT_EQ(outcome(binary("*", smallest(), constant(I, "1"))), "Integer 0");
}

TEST_F(ArithmeticTest, IntegerHoldingAWideProductDividesByItsLowBits)
{
    // 65536 * 65536 is 2^32: zero in the low 32 bits, 4294967296 when read as a Float.
    auto big = [this] { return binary("*", I, "65536", I, "65536"); };
    // "div" and "mod" see the low 32 bits and work on 0, whereas "/" reads the Float and halves
    // 4294967296 to 2147483648.
    EXPECT_EQ(outcome(binary("div", big(), constant(I, "2"))), "Integer 0");
    EXPECT_EQ(outcome(binary("/", big(), constant(I, "2"))), "Float 2147483648");
    EXPECT_EQ(outcome(binary("mod", big(), constant(I, "3"))), "Integer 0");
    // Nonzero as a Float but zero in the operator's own width.
    EXPECT_EQ(outcome(binary("div", constant(I, "5"), big())), "Divide by Zero");
    // The zero test has to use the narrowed divisor. Testing the Float value would let 2^32
    // through and then divide by 0.
    EXPECT_EQ(outcome(binary("mod", constant(I, "5"), big())), "Divide by Zero");
}

TEST_F(ArithmeticTest, AnsiNullsDoNotChangeTheArithmetic)
{
    // The type center and the function center each have the setting, so both are switched, and
    // before the operands are created. The results match those with the mode off: a null still
    // counts as zero.
    types->setAnsiNulls(true);
    functions->setAnsiNulls(true);
    EXPECT_EQ(evaluate("+", I, "1", I, nullptr), "Integer 1");
    EXPECT_EQ(evaluate("+", I, nullptr, I, nullptr), "Integer 0");
    EXPECT_EQ(evaluate("*", I, nullptr, I, "5"), "Integer 0");
    EXPECT_EQ(outcome(unary("-", false, constant(F, nullptr))), "Float 0");
}

TEST_F(ArithmeticTest, ModIsAlsoFiledAsPercent)
{
    // The second argument is a bit mask of function kinds, which separates the two meanings of
    // "%": as a binary operator it is the alias of "mod", as a postfix one the percent operator.
    KoComPtr<IZANCustomFunction> asBinary(functions->find("%", 1u << ftBinaryOperator, 0), true);
    KoComPtr<IZANCustomFunction> asPostfix(functions->find("%", 1u << ftLeftParamUnaryOperator, 0), true);
    // Fatal, because the lines below dereference both results.
    ASSERT_TRUE(asBinary && asPostfix);
    EXPECT_NE(dynamic_cast<CZANModOperator*>(CZANFunctionBase::fromInterface(asBinary.get())), nullptr);
    EXPECT_NE(dynamic_cast<CZANPercentOperator*>(CZANFunctionBase::fromInterface(asPostfix.get())), nullptr);
    // The upper-case token finds the operator registered as "mod", so the lookup ignores case.
    EXPECT_EQ(evaluate("MOD", I, "7", I, "3"), "Integer 1");
}

// Pins position as well as content, because order decides between overloads that match equally
// well: the DateTime "+" at 7 comes before the Integer one at 8 and so wins for a Null operand.
// Inserting a built-in earlier in the table shifts the positions after it, and these rows must
// follow.
TEST(ArithmeticMetadataTest, RowsDescribeEachOverload)
{
    // Shared by rows 1 to 28; the power operator has a catalog of its own. The text is also the
    // key under which the catalog is translated, so a change here has to match the operators and
    // the translation test below.
    const char* arithmetic = "RandomRange Function";
    constexpr ZANFuncType pre = ftRightParamUnaryOperator;
    constexpr ZANFuncType bin = ftBinaryOperator;
    // The last two fields are left out in these rows, so proposal and class name are not checked.
    // Priorities run from 30 for + and - through 50, 60 for ^ and 70 for postfix "%" to 80 for the
    // prefix signs.
    expectMetadata({
        {1, &typeid(CZANPlusIOperator), "+", "", pre, 80, I, arithmetic, "Plus Function"},
        {2, &typeid(CZANPlusInt64Operator), "+", "", pre, 80, I64, arithmetic, "Plus Function"},
        {3, &typeid(CZANPlusFOperator), "+", "", pre, 80, F, arithmetic, "Plus Function"},
        {4, &typeid(CZANMinusIOperator), "-", "", pre, 80, I, arithmetic, "Minus Function"},
        {5, &typeid(CZANMinusInt64Operator), "-", "", pre, 80, I64, arithmetic, "Minus Function"},
        {6, &typeid(CZANMinusFOperator), "-", "", pre, 80, F, arithmetic, "Minus Function"},
        {7, &typeid(CZANAddDOperator), "+", "", bin, 30, D, arithmetic, "Add Function"},
        {8, &typeid(CZANAddIOperator), "+", "", bin, 30, I, arithmetic, "Add Function"},
        {9, &typeid(CZANAddInt64Operator), "+", "", bin, 30, I64, arithmetic, "Add Function"},
        {10, &typeid(CZANAddUInt64Operator), "+", "", bin, 30, U64, arithmetic, "Add Function"},
        {11, &typeid(CZANAddFOperator), "+", "", bin, 30, F, arithmetic, "Add Function"},
        {12, &typeid(CZANAddBlobOperator), "+", "", bin, 30, B, arithmetic, "Add Function"},
        {13, &typeid(CZANSubtractD2Operator), "-", "", bin, 30, F, arithmetic, "Subtract Function"},
        {14, &typeid(CZANSubtractD1Operator), "-", "", bin, 30, D, arithmetic, "Subtract Function"},
        {15, &typeid(CZANSubtractIOperator), "-", "", bin, 30, I, arithmetic, "Subtract Function"},
        {16, &typeid(CZANSubtractInt64Operator), "-", "", bin, 30, I64, arithmetic, "Subtract Function"},
        {17, &typeid(CZANSubtractUInt64Operator), "-", "", bin, 30, U64, arithmetic, "Subtract Function"},
        {18, &typeid(CZANSubtractFOperator), "-", "", bin, 30, F, arithmetic, "Subtract Function"},
        {19, &typeid(CZANMultiplyIOperator), "*", "", bin, 50, I, arithmetic, "Exp Function"},
        {20, &typeid(CZANMultiplyInt64Operator), "*", "", bin, 50, I64, arithmetic, "Exp Function"},
        {21, &typeid(CZANMultiplyUInt64Operator), "*", "", bin, 50, U64, arithmetic, "Exp Function"},
        {22, &typeid(CZANMultiplyFOperator), "*", "", bin, 50, F, arithmetic, "Exp Function"},
        {23, &typeid(CZANDivideIOperator), "div", "", bin, 50, I, arithmetic, "Frac Function"},
        {24, &typeid(CZANDivideInt64Operator), "div", "", bin, 50, I64, arithmetic, "64 bit integer division"},
        {25, &typeid(CZANDivideUInt64Operator), "div", "", bin, 50, U64, arithmetic, "64 bit unsigned integer division"},
        {26, &typeid(CZANDivideFOperator), "/", "", bin, 50, F, arithmetic, "Divide Function"},
        {27, &typeid(CZANModOperator), "mod", "%", bin, 50, I, arithmetic, "Mod Function"},
        {28, &typeid(CZANPercentOperator), "%", "", ftLeftParamUnaryOperator, 70, F, arithmetic, "Percent Function"},
        {358, &typeid(CZANPowerOperator), "^", "", bin, 60, F, "Mathematical Operators", "Exponent (a ^ b a b-th)"},
    });
}

TEST(ArithmeticMetadataTest, CatalogAndDescriptionAreTranslated)
{
    // The source texts act as keys and must match the operators' strings character for character.
    // The catalogue is installed before the objects are made.
    setTranslationCatalogue({{"RandomRange Function", "Arithmetik"}, {"Exponent (a ^ b a b-th)", "Potenz"}});
    KoComPtr<CZANFunctionBase> power(new CZANPowerOperator());
    KoComPtr<CZANFunctionBase> add(new CZANAddIOperator());
    EXPECT_EQ(power->description(), "Potenz");
    EXPECT_EQ(add->catalog(), "Arithmetik");
    // The catalogue has no entry for "+", and the operator's name comes back unchanged.
    EXPECT_EQ(add->name(), "+");
    // The catalogue outlives this test, so it is emptied again; otherwise tests that run later and
    // expect the source texts, such as the metadata rows, would see the translations.
    setTranslationCatalogue({});
}


} // namespace
