// The batch API as a host uses it: columns in, a typed result column out, errors by row.
#include "batch/ZANBatchProgram.h"
#include "frame/ZANEngine.h"

#include <zan/ZANClient.h>

#include "../support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace {

namespace dt = ZANDataTypes;

// Arrow's validity bitmap of flags (true: the row has a value).
std::vector<uint8_t> bitmap(std::initializer_list<bool> flags)
{
    // One bit per row, rounded up to whole bytes: 3 flags take (3 + 7) / 8 = 1 byte, 9 take 2.
    // Bits past the last flag stay 0.
    std::vector<uint8_t> bits((flags.size() + 7) / 8, 0);
    size_t i = 0;
    for (bool flag : flags) {
        // Row 0 is the lowest bit of the first byte: {true, false, true} gives 0x05.
        if (flag)
            bits[i / 8] |= uint8_t(1u << (i % 8));
        ++i;
    }
    return bits;
}

TEST(Batch, ThreeNumericColumnsInFiveLines)
{
    // Row by row the result is 1 * 0.5 + 2 = 2.5, then 2 * 4 + 0 = 8, then 3 * -1 + 10 = 7.
    const std::vector<double> a{1, 2, 3}, b{0.5, 4, -1}, c{2, 0, 10};
    const std::vector<uint8_t> cValid = bitmap({true, false, true});
    ZANColumns columns;
    columns.bind("a", a.data(), 3);
    columns.bind("b", b.data(), 3);
    columns.bind("c", c.data(), 3, cValid.data());
    const ZANBatchResult result = columns.compile("a * b + c").evaluate(columns);
    ASSERT_EQ(result.dataType(), dt::Float);
    ASSERT_EQ(result.rowCount(), 3);
    // A null Float operand of an operator reads as 0, as evaluating the row alone gives.
    EXPECT_EQ(result.floats()[0], 2.5);
    EXPECT_EQ(result.floats()[1], 8.0);
    EXPECT_EQ(result.floats()[2], 7.0);
    EXPECT_EQ(result.validity()[0], 0x07);
    EXPECT_EQ(result.invalidRows()[0], 0);
}

TEST(Batch, ResultsOfEveryScalarType)
{
    const std::vector<int32_t> i{1, -2, 7};
    const QString s[] = {QStringLiteral("ab"), QString(), QStringLiteral("x")};
    ZANColumns columns;
    columns.bind("i", i.data(), 3);
    columns.bind("s", s, 3);
    columns.define("d", dt::DateTime, QStringLiteral("2019-01-01"));
    const struct {
        const char* text;
        unsigned char type;
        QString row0;
    } cases[] = {
        {"i * 3", dt::Integer, QStringLiteral("3")},
        {"Int64(i) * 3000000000", dt::Int64, QStringLiteral("3000000000")},
        {"UInt64(i)", dt::UInt64, QStringLiteral("1")},
        {"i / 2", dt::Float, QStringLiteral("0.5")},
        {"s + 'c'", dt::String, QStringLiteral("abc")},
        {"i > 0", dt::Boolean, QStringLiteral("True")},
        {"d + i", dt::DateTime, QStringLiteral("2019-01-02")},
        {"List(i, 2)", dt::IntegerList, QStringLiteral("1, 2")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ZANBatchResult result = columns.compile(QString::fromUtf8(c.text)).evaluate(columns);
        ASSERT_EQ(result.dataType(), c.type);
        EXPECT_EQ(result.value(0).asString(), c.row0);
    }
    // A null text is null; with ANSI nulls off so is the empty one the expression makes.
    const ZANBatchResult texts = columns.compile("s + ''").evaluate(columns);
    EXPECT_FALSE(texts.isNull(0));
    EXPECT_TRUE(texts.isNull(1));
    EXPECT_EQ(texts.strings()[2], QStringLiteral("x"));
    QByteArray bytes;
    std::vector<int64_t> offsets;
    texts.toUtf8(bytes, offsets);
    EXPECT_EQ(bytes, QByteArray("abx"));
    // Row r covers the bytes from offsets[r] up to offsets[r + 1], so three rows need four
    // offsets; the null row 1 runs from 2 to 2 and takes no bytes.
    EXPECT_EQ(offsets, (std::vector<int64_t>{0, 2, 2, 3}));
}

TEST(Batch, ErrorsStopAtTheFirstRowOrAreCollected)
{
    const std::vector<int32_t> a{6, 1, 4, 2}, b{3, 0, 2, 0};
    ZANColumns columns;
    columns.bind("a", a.data(), 4);
    columns.bind("b", b.data(), 4);
    // One compiled batch serves all the evaluations below, with either way of handling errors and
    // with other columns.
    const ZANBatch batch = columns.compile("1 + a div b");
    try {
        batch.evaluate(columns);
        ADD_FAILURE() << "no error";
    } catch (const ZANBatchException& e) {
        // Rows 1 and 3 both divide by zero; without Collect the first of them is the one raised.
        EXPECT_EQ(e.row, 1);
        EXPECT_EQ(e.message, QStringLiteral("Divide by Zero"));
        EXPECT_EQ(e.position, 6); // where div starts, as for an error of the variable table's evaluate
        EXPECT_EQ(e.code, -1);
    }
    const ZANBatchResult result = batch.evaluate(columns, ZANBatchErrors::Collect);
    EXPECT_EQ(result.integers()[0], 3);
    EXPECT_EQ(result.integers()[2], 3);
    EXPECT_TRUE(result.isInvalid(1));
    EXPECT_TRUE(result.isInvalid(3));
    // A row with an error is invalid, not null, though its validity bit is clear too. Validity
    // 0x05 is rows 0 and 2, invalidRows 0x0A rows 1 and 3.
    EXPECT_FALSE(result.isNull(1));
    EXPECT_EQ(result.validity()[0], 0x05);
    EXPECT_EQ(result.invalidRows()[0], 0x0A);
    const QVector<ZANBatchError> errors = result.errors();
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0].row, 1);
    EXPECT_EQ(errors[1].row, 3);
    EXPECT_EQ(errors[1].message, QStringLiteral("Divide by Zero"));
    EXPECT_EQ(errors[1].position, 6);

    // Rows that all raise leave nothing of an earlier evaluation's result (freed by now) in the
    // next one's.
    const std::vector<int32_t> zeros{0, 0};
    ZANColumns failing;
    failing.bind("a", a.data(), 2);
    failing.bind("b", zeros.data(), 2);
    { ZANBatchResult earlier = batch.evaluate(columns, ZANBatchErrors::Collect); }
    // The inner block above has ended the earlier result, so its memory may be handed out again;
    // row 1 must still read 0 rather than a leftover.
    const ZANBatchResult all = batch.evaluate(failing, ZANBatchErrors::Collect);
    EXPECT_EQ(all.invalidRows()[0], 0x03);
    EXPECT_EQ(all.integers()[1], 0);
}

TEST(Batch, ColumnsTheProgramCannotTake)
{
    const std::vector<double> a{1, 2};
    const std::vector<int32_t> n{1, 2};
    ZANColumns columns;
    columns.bind("a", a.data(), 2);
    const ZANBatch batch = columns.compile("a + 1");
    ZANColumns other;
    // Neither the case nor the trailing blank of the name matters here: the column is found as a,
    // so the complaint is about its type.
    other.bind("A ", n.data(), 2);
    EXPECT_EQ(raisedMessage([&] { batch.evaluate(other); }),
              QStringLiteral("Column [a] is not of the data type the expression was compiled for"));
    EXPECT_EQ(raisedMessage([&] { batch.evaluate(ZANColumns()); }), QStringLiteral("Variable [a] is not defined"));
    // One row longer than the columns, to tell the two range checks apart. Rows 1 and 2 fit the
    // result but not the column; two rows from row 2 overrun both, and the result is what gets
    // reported.
    ZANBatchResult result(dt::Float, 3);
    EXPECT_EQ(raisedMessage([&] { batch.evaluate(columns, 1, 2, result); }), QStringLiteral("Column [a] has fewer rows than asked for"));
    EXPECT_EQ(raisedMessage([&] { batch.evaluate(columns, 2, 2, result); }), QStringLiteral("Rows [2, 2] lie outside the result"));
    EXPECT_EQ(raisedMessage([&] { ZANBatch(zanLibraryEngine().get(), QStringLiteral("l"), {{QStringLiteral("l"), dt::IntegerList}}); }),
              QStringLiteral("A column of data type [IntegerList] cannot be evaluated in a batch"));
    try {
        columns.compile("a + b");
        ADD_FAILURE() << "no error";
    } catch (const KOLException& e) {
        EXPECT_EQ(e.message, QStringLiteral("Variable [b] is not defined"));
        EXPECT_EQ(e.code, 4);
    }
}

// A row never sees what another row held: a blank or null field between full ones is its own.
TEST(Batch, NoRowSeesAnotherRowsValue)
{
    const QString texts[] = {QStringLiteral("2019-01-01"), QString(), QStringLiteral(""), QStringLiteral("2020-02-29")};
    const std::vector<double> days{43466, 43467, 43468, 43469};
    // Rows 1 and 3 are null although days holds 43467 and 43469 there; those numbers must not show
    // through in any result below.
    const std::vector<uint8_t> valid = bitmap({true, false, true, false});
    ZANColumns columns;
    columns.bind("s", texts, 4);
    columns.bind("d", ZANColumn::dateTimes(days.data(), 4, valid.data()));
    const ZANBatchResult fromText = columns.compile("StrToDateTime(s)").evaluate(columns, ZANBatchErrors::Collect);
    EXPECT_FALSE(fromText.isNull(0));
    EXPECT_TRUE(fromText.isNull(1));
    EXPECT_TRUE(fromText.isNull(2));
    // A null date-time read as a number is 0, whatever the row before it held.
    const ZANBatchResult days2 = columns.compile("CastFloat(IIF(True, d, d))").evaluate(columns);
    EXPECT_EQ(days2.floats()[0], 43466.0);
    EXPECT_TRUE(days2.isNull(1));
    EXPECT_EQ(days2.floats()[1], 0.0);
    // A null d must read as 0 on both sides. Were 43467 read on one side only, row 1 would give a
    // difference other than 0.
    const ZANBatchResult read = columns.compile("DaysBetween(d, d + 0)").evaluate(columns);
    EXPECT_EQ(read.integers()[1], 0);
    EXPECT_EQ(read.integers()[3], 0);
}

TEST(Batch, PositionalColumnsAndSlices)
{
    const std::vector<int64_t> w{1, 2, 3, 4, 5};
    const ZANBatch batch(zanLibraryEngine().get(), "w * w", {{QStringLiteral("w"), dt::Int64}});
    EXPECT_EQ(batch.variables(), QStringList{QStringLiteral("w")});
    const ZANColumn column = ZANColumn::int64s(w.data(), 5);
    ZANBatchResult result(batch.resultDataType(), 5);
    // One column, first row 3, two rows: 4 * 4 and 5 * 5 go to rows 3 and 4 of the result.
    batch.evaluate(&column, 1, 3, 2, result);
    batch.evaluate(&column, 1, 2, 1, result);
    EXPECT_EQ(std::vector<int64_t>(result.int64s(), result.int64s() + 5), (std::vector<int64_t>{0, 0, 9, 16, 25}));
    // Rows 2, 3 and 4 are set: 4 + 8 + 16 = 0x1C. The second call shares this byte with the first
    // and has to keep its bits; rows 0 and 1, never evaluated, stay 0 and null.
    EXPECT_EQ(result.validity()[0], 0x1C);
}

TEST(Batch, ThreadsShareOneProgram)
{
    const int64_t rows = 20000;
    std::vector<double> a(static_cast<size_t>(rows));
    // Values run from 0 to 96 and start again, so any 97 neighbouring rows take both branches of
    // the IIF.
    for (int64_t i = 0; i < rows; ++i)
        a[size_t(i)] = double(i % 97);
    ZANColumns columns;
    columns.bind("a", a.data(), rows);
    const ZANBatch batch = columns.compile("IIF(a > 50, a * 2, Sqrt(a)) + Length(FloatToStr(a))");
    const ZANBatchResult alone = batch.evaluate(columns);
    const ZANBatchResult shared = batch.evaluateOnThreads(columns, 4);
    ASSERT_EQ(shared.rowCount(), rows);
    for (int64_t i = 0; i < rows; ++i)
        ASSERT_EQ(shared.floats()[i], alone.floats()[i]) << i;
    // Slices that split bitmap bytes, written from threads of the host's own.
    ZANBatchResult sliced(batch.resultDataType(), rows);
    // 6667 is 833 * 8 + 3, so the slices of the first two threads meet inside byte 833 of the
    // bitmap, and the next boundary, 13334, falls inside byte 1666. Threads writing at once must
    // not lose each other's bits. The last slice takes the remaining 6666 rows.
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] { batch.evaluate(columns, t * 6667, t == 2 ? rows - 2 * 6667 : 6667, sliced); });
    for (std::thread& thread : threads)
        thread.join();
    for (int64_t i = 0; i < rows; ++i)
        ASSERT_FALSE(sliced.isNull(i)) << i;
}

} // namespace

namespace {

// What a node compiles to: its own instructions over registers, or a subtree evaluated row by
// row ("rows") only where nothing else computes it.
TEST(BatchProgram, NodesCompileToTheirInstructions)
{
    KoComPtr<CZANEngine> engine(new CZANEngine());
    // This list gives names and types only. In the listings registers are numbered by the leaves
    // of the text from left to right, literals included: in a * 2 + i, a is r0, 2 is r1 and i is
    // r2, and computed values follow from r3.
    const QVector<QPair<KoString, unsigned char>> variables = {
        {QStringLiteral("a"), dt::Float}, {QStringLiteral("i"), dt::Integer}, {QStringLiteral("s"), dt::String},
        {QStringLiteral("b"), dt::Boolean}};
    // In a listing, the instruction and the node it belongs to come first, then the register it
    // writes, the ones it reads, and after @ the rows it runs on. s0 is every row; a mask writes a
    // narrower selection, such as s1, for instructions that follow.
    const struct {
        const char* text;
        const char* listing;
    } cases[] = {
        {"a * 2 + i", "convert * r4 <- r1 @s0|column * r3 <- r0 r4 @s0|convert + r6 <- r2 @s0|column + r5 <- r3 r6 @s0"},
        {"Sqrt(a)", "mask Sqrt s1 <- r0 @s0|column Sqrt r1 <- r0 @s1"},
        // A right operand that cannot raise is computed on every row; one that can, on the
        // rows the left one leaves open.
        {"b And (a > 1)", "convert > r4 <- r2 @s0|column > r3 <- r1 r4 @s0|logic And r5 <- r0 r3 @s0"},
        {"b Or (i div 2 = 1)", "mask Or s1 <- r0 @s0|column div r4 <- r1 r2 @s1|column = r5 <- r4 r3 @s1|logic Or r6 <- r0 r5 @s0"},
        {"IIF(b, a, i)", "mask IIF s1 <- r0 @s0|mask IIF s2 <- r0 @s0|convert IIF r4 <- r2 @s2|choose IIF r3 <- r0 r1 r4 @s0"},
        {"Case(i, 1, 'x', 'y')", ""},
        {"CastString(a)", "convert CastString r1 <- r0 @s0"},
        {"IsNull(s)", "nullTest IsNull r1 <- r0 @s0"},
        {"s + 'x' = 'yx'", "column + r3 <- r0 r1 @s0|column = r4 <- r3 r2 @s0"},
        {"GetListItem(List(a, 2.5), 1)", "rows GetListItem r3 <- @s0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const zanbatch::Program program(engine.get(), QString::fromUtf8(c.text), variables);
        const QString listing = program.listing().join(QLatin1Char('|'));
        // An empty listing pins no instructions, only that nothing falls back to rows.
        if (*c.listing) {
            EXPECT_EQ(listing, QString::fromUtf8(c.listing));
        } else {
            EXPECT_FALSE(listing.contains(QLatin1String("rows"))) << listing.toStdString();
        }
    }
}

} // namespace
