// The bitwise operators through the parser, how operand types choose between them and the
// logical operators of the same names, and the metadata of this group of built-ins (logical,
// bitwise, range and concatenation operators).
#include "builtins/operators/ZANBitOperators.h"
#include "builtins/operators/ZANLogicalOperators.h"
#include "builtins/operators/ZANRangeConcatOperators.h"

#include "BuiltinTestSupport.h"

#include <typeinfo>

namespace {

namespace dt = ZANDataTypes;

// An expression and the text its evaluation must give, type word first, so a 64-bit result cannot
// pass for a 32-bit one.
struct Case {
    const char* text;
    const char* expected;
};

// Adds to the parser fixture a look at the operator chosen for the root, which the result text
// alone cannot always show.
class BitTest : public ParserTest {
protected:
    // The class of the operator the root node is bound to, after parsing and binding text.
    const std::type_info* rootOperator(const char* text)
    {
        // Nothing is evaluated here. An expression whose operands fit no overload raises from this
        // call, so callers that expect this have to catch it. The tree stays in the parser, and a
        // test may inspect it afterwards through rootObj().
        parser->setExpression(QString::fromUtf8(text), &variables, nullptr, nullptr, nullptr, nullptr);
        CZANCustomNode* root = parser->rootObj();
        CZANFunctionBase* op = nullptr;
        if (auto* binary = dynamic_cast<CZANBinaryOperatorNode*>(root))
            op = binary->operatorObj();
        else if (auto* unary = dynamic_cast<CZANUnaryOperatorNode*>(root))
            op = unary->operatorObj();
        // Null when the root is not an operator node; otherwise the class of the operator object
        // itself, not of its declared base.
        return op ? &typeid(*op) : nullptr;
    }
};

TEST_F(BitTest, ThirtyTwoBitResults)
{
    // The count is taken modulo 32, negative ones included: 33 shifts by 1, and -1 shifts by 31,
    // which moves the 1 into the sign bit. The && row matters because that alias is listed only on
    // the logical And, yet Integer operands still reach the bitwise one.
    const Case cases[] = {
        {"6 And 3", "Integer 2"},
        {"6 Or 3", "Integer 7"},
        {"6 Xor 3", "Integer 5"},
        {"Not 0", "Integer -1"},
        {"Not 2147483647", "Integer -2147483648"},
        {"6 && 3", "Integer 2"},
        // Counts modulo 32; bits shifted out are lost.
        {"1 Shl 33", "Integer 2"},
        {"1 Shl 32", "Integer 1"},
        {"1 << 31", "Integer -2147483648"},
        {"-1 Shl 31", "Integer -2147483648"},
        {"2147483647 Shl 1", "Integer -2"},
        {"1 Shl -1", "Integer -2147483648"},
        // Shr is arithmetic.
        {"-8 Shr 1", "Integer -4"},
        {"-8 >> 1", "Integer -4"},
        {"-1 Shr 40", "Integer -1"},
        {"-2147483648 Shr 31", "Integer -1"},
        {"2147483647 Shr 30", "Integer 1"},
        {"5 Shr 33", "Integer 2"},
        // A null Integer reads as 0.
        {"Null Shl 1", "Integer 0"},
        {"Not (1 - 1)", "Integer -1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

// The operators with the 64 prefix widen Integer operands before they work, so 1 64Shl 40 keeps a
// bit that a 32-bit shift could not hold.
TEST_F(BitTest, SixtyFourBitResults)
{
    // Counts are taken modulo 64 here: 64 leaves the value as it is, and 200 shifts by 8, turning
    // -1 into -256. The right shift copies the sign bit, so negative values end at -1 and not at
    // 0.
    const Case cases[] = {
        {"1 64Shl 40", "Int64 1099511627776"},
        {"1 64Shl 63", "Int64 -9223372036854775808"},
        {"1 64Shl 64", "Int64 1"},
        {"-1 64Shr 63", "Int64 -1"},
        {"-9223372036854775808 64Shr 63", "Int64 -1"},
        {"9223372036854775807 64Shr 62", "Int64 1"},
        {"-1 64Shl 200", "Int64 -256"},
        {"6 64And 3", "Int64 2"},
        {"4294967296 64Or 1", "Int64 4294967297"},
        {"6 64Xor 3", "Int64 5"},
        {"64Not 0", "Int64 -1"},
        {"64Not -4294967297", "Int64 4294967296"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

// And, Or, Xor and Not each name a logical and a bitwise operator, so only the operand types can
// decide.
TEST_F(BitTest, OperandTypesChooseLogicalOrBitwise)
{
    struct BindCase {
        const char* text;
        const std::type_info* bound; // null: nothing binds
    };
    // Two nulls go to the logical And, but one Integer beside a null is enough for the bitwise
    // one. Shifts have no logical twin, so two nulls bind nothing there, and a Boolean mixed with
    // an Integer fits neither group.
    const BindCase cases[] = {
        {"6 And 3", &typeid(CZANBitAndOperator)},
        {"True And False", &typeid(CZANAndOperator)},
        {"Null And Null", &typeid(CZANAndOperator)},
        {"Null And 1", &typeid(CZANBitAndOperator)},
        {"6 Or 3", &typeid(CZANBitOrOperator)},
        {"6 Xor 3", &typeid(CZANBitXorOperator)},
        {"True Xor False", &typeid(CZANXorOperator)},
        {"Not 1", &typeid(CZANBitNotOperator)},
        {"Not True", &typeid(CZANNotOperator)},
        {"Not Null", &typeid(CZANNotOperator)},
        {"1 64And 2", &typeid(CZAN64BitAndOperator)},
        {"64Not 1", &typeid(CZAN64BitNotOperator)},
        {"1 Shl 2", &typeid(CZANBitShlOperator)},
        {"1 >> 2", &typeid(CZANBitShrOperator)},
        {"Null Shl Null", nullptr},
        {"Null 64Or Null", nullptr},
        {"64Not Null", nullptr},
        {"True And 1", nullptr},
        {"True Shl 1", nullptr},
    };
    for (const BindCase& c : cases) {
        // Reset for each case: when binding raises, the assignment below never happens and the
        // pointer must not keep the class of the previous case.
        const std::type_info* bound = nullptr;
        const QString raised = raisedMessage([&] { bound = rootOperator(c.text); });
        // Where nothing should bind, the message is checked and not just the null pointer, so a
        // syntax error cannot pass for a type mismatch. Only its ending is compared.
        if (c.bound)
            EXPECT_TRUE(bound && *bound == *c.bound) << c.text << ": " << raised.toStdString();
        else
            EXPECT_TRUE(raised.endsWith("parameter does not match")) << c.text << ": " << raised.toStdString();
    }
    // Called only for the tree it leaves in the parser. The bitwise operators share their names
    // with the logical ones, so these flags must follow the bound class and not the name.
    rootOperator("6 And 3");
    EXPECT_FALSE(parser->rootObj()->operatorNodeObj()->isLogicalAndOp());
    rootOperator("6 Or 3");
    EXPECT_FALSE(parser->rootObj()->operatorNodeObj()->isLogicalOrOp());
    rootOperator("True Or False");
    EXPECT_TRUE(parser->rootObj()->operatorNodeObj()->isLogicalOrOp());
}

TEST_F(BitTest, ShiftsGroupToTheLeft)
{
    // Grouping to the right would give 1 Shl 16 = 65536 instead of 4 Shl 3 = 32, so the value
    // alone already tells the two apart.
    EXPECT_EQ(run("1 Shl 2 Shl 3"), "Integer 32");
    EXPECT_EQ(shape(parser->rootObj()), "((1 Shl 2) Shl 3)");
    // From the left this is 64 Shl 1 = 128; from the right it would be 256 Shr 4 = 16.
    EXPECT_EQ(run("256 Shr 2 Shl 1"), "Integer 128");
    EXPECT_EQ(run("1 64Shl 40 64Shr 38"), "Int64 4");
    // 12 And 10 is 8, and Or 1 makes it 9; doing the Or first would give 12 And 11 = 8.
    EXPECT_EQ(run("12 64And 10 64Or 1"), "Int64 9");
    EXPECT_EQ(shape(parser->rootObj()), "((12 64And 10) 64Or 1)");
    // Not binds tighter than any binary operator.
    EXPECT_EQ(run("Not 0 Shl 4"), "Integer -16");
}

// Lists the rows of this group with their place in the built-in list. Names may repeat, as And
// does at 309 and 359, so the position and the class identify a row.
TEST(OperatorRowsTest, EachBuiltinDescribesItself)
{
    constexpr ZANFuncType bin = ftBinaryOperator;
    constexpr ZANFuncType pre = ftRightParamUnaryOperator;
    constexpr unsigned char B = dt::Boolean;
    constexpr unsigned char I = dt::Integer;
    constexpr unsigned char I64 = dt::Int64;
    const char* logical = "Logical Operator";
    const char* math = "Mathematical Operators";
    const std::vector<BuiltinMetadata> rows = {
        {151, &typeid(CZANToOperator), "To", "", bin, 50, dt::IntegerList, "List Operators",
         "List of integer range operators, such as 1 To 3 equals List (1,2,3)"},
        {309, &typeid(CZANAndOperator), "And", "&&", bin, 40, B, logical, "Logical AND operator"},
        {310, &typeid(CZANOrOperator), "Or", "||", bin, 20, B, logical, "Logical OR operator"},
        {311, &typeid(CZANNotOperator), "Not", "!", pre, 80, B, logical, "Logical NOT operator"},
        {312, &typeid(CZANXorOperator), "Xor", "", bin, 20, B, logical, "Logical XOR operator"},
        {359, &typeid(CZANBitAndOperator), "And", "", bin, 40, I, math, "Bitwise AND operator"},
        {360, &typeid(CZANBitOrOperator), "Or", "", bin, 20, I, math, "Bitwise OR operator"},
        {361, &typeid(CZANBitXorOperator), "Xor", "", bin, 20, I, math, "Bitwise XOR operator"},
        {362, &typeid(CZANBitNotOperator), "Not", "", pre, 80, I, math, "Bitwise NOT operator"},
        {363, &typeid(CZANBitShlOperator), "Shl", "<<", bin, 40, I, math, "Bit left shift operator"},
        {364, &typeid(CZANBitShrOperator), "Shr", ">>", bin, 40, I, math, "Bit right shift operator"},
        {365, &typeid(CZAN64BitAndOperator), "64And", "", bin, 40, I64, math, "64-bit Bitwise AND operator"},
        {366, &typeid(CZAN64BitOrOperator), "64Or", "", bin, 20, I64, math, "64-bit Bitwise OR operator"},
        {367, &typeid(CZAN64BitXorOperator), "64Xor", "", bin, 20, I64, math, "64-bit Bitwise XOR operator"},
        {368, &typeid(CZAN64BitNotOperator), "64Not", "", pre, 80, I64, math, "64-bit Bitwise NOT operator"},
        {369, &typeid(CZAN64BitShlOperator), "64Shl", "", bin, 40, I64, math, "64-bit Bit left shift operator"},
        {370, &typeid(CZAN64BitShrOperator), "64Shr", "", bin, 40, I64, math, "64-bit Bit right shift operator"},
        {409, &typeid(CZANConcatOperator), "+", "", bin, 30, dt::String, "String Operator",
         "String concatenation operator, such as str1 + str2"},
    };
    expectMetadata(rows);
    // Only the logical And and Or evaluate their own operands.
    const ZANBuiltinFactoryTable& table = zanBuiltinFactories();
    // Positions count from 1 and the table from 0, hence the subtraction. Each row listed must
    // have a factory, since it is used without a check.
    for (const BuiltinMetadata& r : rows) {
        KoComPtr<CZANFunctionBase> op(table[r.position - 1].factory->createFunction());
        // The prefix Not operators fail this cast and are skipped.
        if (auto* binary = dynamic_cast<CZANCustomBinaryOperator*>(op.get())) {
            // And and Or can be settled by their left operand alone, so they take charge of
            // evaluation themselves. Logical Xor needs both sides and must answer false here, like
            // the bitwise operators.
            EXPECT_EQ(binary->customExecuteParams(), r.position == 309 || r.position == 310);
        }
    }
}

} // namespace
