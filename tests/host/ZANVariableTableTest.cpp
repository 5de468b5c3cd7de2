// The variable table: variables defined with values or bound to host storage.
#include <zan/ZANClient.h>

#include "../support/RowCases.h"
#include "../support/TestSupport.h"

namespace {

namespace dt = ZANDataTypes;

class VariableTableTest : public ::testing::Test {
protected:
    // "Type text" of the evaluated expression, or "error: message @position".
    QString run(const QString& text)
    {
        try {
            table.setExpression(parser, text);
            ZANData result = table.evaluate(parser);
            return QStringLiteral("%1 %2").arg(result.dataType()).arg(result.isNull() ? QStringLiteral("null")
                                                                                      : result.asString());
        } catch (const KOLException& e) {
            return QStringLiteral("error: %1 @%2").arg(e.message).arg(e.code);
        }
    }

    // The same description of what evaluate answers.
    template <class Evaluate>
    static QString outcome(Evaluate evaluate)
    {
        try {
            ZANData result = evaluate();
            return QStringLiteral("%1 %2").arg(result.dataType()).arg(result.isNull() ? QStringLiteral("null")
                                                                                      : result.asString());
        } catch (const KOLException& e) {
            return QStringLiteral("error: %1 @%2").arg(e.message).arg(e.code);
        }
    }

    ZANParser parser = zanLibraryEngine().createParser();
    ZANVariableTable table;
};

TEST_F(VariableTableTest, BoundVariablesAreReadAtEachEvaluation)
{
    double price = 12.5;
    qint64 quantity = 3;
    int64_t big = 9007199254740993;
    int32_t small = 2;
    QString label = QStringLiteral("ab");
    std::string utf8 = "\xc3\xa9t\xc3\xa9";
    bool flag = true;
    double day = 43466;
    table.bind(QStringLiteral("price"), price);
    table.bind(QStringLiteral("quantity"), quantity);
    table.bind(QStringLiteral("big"), big);
    table.bind(QStringLiteral("small"), small);
    table.bind(QStringLiteral("label"), label);
    table.bind(QStringLiteral("utf8"), utf8);
    table.bind(QStringLiteral("flag"), flag);
    table.bind(QStringLiteral("day"), day, dt::DateTime);

    table.setExpression(parser, QStringLiteral("price * quantity"));
    EXPECT_EQ(table.evaluate(parser).asFloat(), 37.5);
    price = 2;
    quantity = 5;
    EXPECT_EQ(table.evaluate(parser).asFloat(), 10.0);

    const struct {
        const char* text;
        QString expected;
    } cases[] = {
        {"big + 1", QStringLiteral("17 9007199254740994")},
        {"small * 3", QStringLiteral("10 6")},
        {"label + 'c'", QStringLiteral("12 abc")},
        {"utf8 + '!'", QString::fromUtf8("12 \xc3\xa9t\xc3\xa9!")},
        {"flag And Not flag", QStringLiteral("13 False")},
        {"day", QStringLiteral("14 2019-01-01")},
        {"PRICE + Quantity", QStringLiteral("11 7")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(QString::fromLatin1(c.text)), c.expected) << c.text;

    // The table keeps what a compiled evaluation needs to read the storage itself.
    const ZANVariable* bound = table.find(QStringLiteral(" Price "));
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->name, QStringLiteral("price"));
    EXPECT_EQ(bound->source, ZANVariableSource::Double);
    EXPECT_EQ(bound->storage, &price);
    EXPECT_EQ(bound->dataType, dt::Float);
    EXPECT_EQ(table.find(QStringLiteral("label"))->source, ZANVariableSource::String);
    EXPECT_EQ(table.find(QStringLiteral("utf8"))->source, ZANVariableSource::Utf8);
    EXPECT_EQ(table.find(QStringLiteral("utf8"))->dataType, dt::String);
    EXPECT_EQ(table.count(), 8);
}

TEST_F(VariableTableTest, DefinedValues)
{
    table.define(QStringLiteral("rate"), dt::Float, 0.2);
    table.define(QStringLiteral("since"), dt::DateTime, QStringLiteral("2019-01-01"));
    table.define(QStringLiteral("n"), dt::Integer, QStringLiteral("41"));
    table.define(QStringLiteral("missing"), dt::Integer);
    EXPECT_EQ(run(QStringLiteral("rate * 10")), QStringLiteral("11 2"));
    EXPECT_EQ(run(QStringLiteral("since + 1")), QStringLiteral("14 2019-01-02"));
    EXPECT_EQ(run(QStringLiteral("n + 1")), QStringLiteral("10 42"));
    EXPECT_EQ(run(QStringLiteral("missing")), QStringLiteral("10 null"));
    table.setValue(QStringLiteral("N"), 1);
    EXPECT_EQ(run(QStringLiteral("n + 1")), QStringLiteral("10 2"));
    table.define(QStringLiteral("n"), dt::String, QStringLiteral("x"));
    EXPECT_EQ(run(QStringLiteral("n + '1'")), QStringLiteral("12 x1"));
    table.define(QStringLiteral("n"), dt::Integer, QStringLiteral("x"));
    EXPECT_EQ(run(QStringLiteral("n")), QStringLiteral("error: 'x' is not a valid integer value @-1"));

    double bound = 1;
    table.bind(QStringLiteral("b"), bound);
    EXPECT_EQ(raisedMessage([&] { table.setValue(QStringLiteral("b"), 2); }),
              QStringLiteral("Variable [b] is bound to the host"));
    EXPECT_EQ(raisedMessage([&] { table.setValue(QStringLiteral("zz"), 2); }),
              QStringLiteral("Variable [zz] is not defined"));
    EXPECT_TRUE(table.remove(QStringLiteral("B")));
    EXPECT_FALSE(table.remove(QStringLiteral("b")));
}

TEST_F(VariableTableTest, ChangesAfterBindingAreSeen)
{
    double first = 1;
    double second = 2;
    table.bind(QStringLiteral("a"), first);
    table.define(QStringLiteral("b"), dt::Float, 10);
    table.setExpression(parser, QStringLiteral("a + b"));
    EXPECT_EQ(table.evaluate(parser).asFloat(), 11.0);
    // Defined again: the bound tree reads the new definition.
    table.bind(QStringLiteral("A"), second);
    table.define(QStringLiteral("b"), dt::Float, 20);
    EXPECT_EQ(table.evaluate(parser).asFloat(), 22.0);
    // A node renamed by the host finds its new variable.
    ZANBinaryOperatorNode plus = parser.root().query<ZANBinaryOperatorNode>();
    plus.rightParam().query<ZANVarNode>().setVarCode(QStringLiteral("a"));
    EXPECT_EQ(table.evaluate(parser).asFloat(), 4.0);
    // Removed: its nodes read null.
    table.remove(QStringLiteral("a"));
    table.evaluate(parser);
    EXPECT_TRUE(plus.leftParam().isNull());
}

TEST_F(VariableTableTest, UnknownVariablesAreReportedWhereTheyStand)
{
    table.define(QStringLiteral("x"), dt::Integer, 1);
    EXPECT_EQ(run(QStringLiteral("x + (2 * y)")), QStringLiteral("error: Variable [y] is not defined @9"));
    table.removeAll();
    EXPECT_EQ(run(QStringLiteral("x")), QStringLiteral("error: Variable [x] is not defined @0"));
}

// A value set again for each row, some rows null or blank: every row's result is the one the
// row gives alone (walked at the first evaluation, by the plan after).
TEST_F(VariableTableTest, NoRowSeesAnotherRowsData)
{
    auto valueOf = [](unsigned char type, const char* text) {
        if (!text)
            return KoVariant();
        if (type == dt::Blob)
            return KoVariant(QByteArray(text));
        return KoVariant(QString::fromUtf8(text));
    };
    for (const RowType& t : rowTypes()) {
        const char* rows[] = {t.first, nullptr, t.second, "", t.first, nullptr, "  "};
        for (const char* reader : t.readers) {
            const QString expression = QString::fromLatin1(reader);
            SCOPED_TRACE(QStringLiteral("type %1: %2").arg(t.type).arg(expression).toStdString());
            table.define(QStringLiteral("v"), t.type, valueOf(t.type, t.first));
            table.setExpression(parser, expression);
            for (const char* row : rows) {
                if (t.type == dt::Blob && row && !*row)
                    continue; // a Blob reads no text
                table.setValue(QStringLiteral("v"), valueOf(t.type, row));
                const QString together = outcome([&] { return table.evaluate(parser); });
                ZANVariableTable alone;
                ZANParser own = zanLibraryEngine().createParser();
                alone.define(QStringLiteral("v"), t.type, valueOf(t.type, row));
                const QString once = outcome([&] {
                    alone.setExpression(own, expression);
                    return alone.evaluate(own);
                });
                EXPECT_EQ(together, once) << (row ? row : "null");
            }
        }
    }
}

} // namespace
