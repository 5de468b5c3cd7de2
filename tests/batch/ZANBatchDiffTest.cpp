// Every overload of the catalogue evaluated as a batch and row by row (BatchDiffSupport.h).
#include "BatchDiffSupport.h"
#include "BatchGenerator.h"

#include "frame/ZANEngine.h"
#include "language/ZANParser.h"

#include <gtest/gtest.h>

namespace {

TEST(BatchDiff, EveryOverloadOfTheCatalogue)
{
    // ZAN_BATCHDIFF_SEED and ZAN_BATCHDIFF_ROUNDS search further by hand.
    const QByteArray seedText = qgetenv("ZAN_BATCHDIFF_SEED");
    const QByteArray roundsText = qgetenv("ZAN_BATCHDIFF_ROUNDS");
    const uint32_t seed = seedText.isEmpty() ? 20270103u : seedText.toUInt();
    const int rounds = roundsText.isEmpty() ? 3 : roundsText.toInt();
    KoComPtr<CZANEngine> engine(new CZANEngine());
    batchdiff::Generator generator(engine.get(), seed);
    batchdiff::Table table(seed, 37);
    batchdiff::RowHost host(table);
    std::set<CZANFunctionBase*> covered;
    int compared = 0;
    int failures = 0;
    for (int round = 0; round < rounds && failures < 10; ++round) {
        for (const batchdiff::Overload& overload : generator.overloads()) {
            const QString text = generator.call(overload, round);
            bool bound = false;
            const QString difference = batchdiff::compare(engine.get(), text, table, &bound);
            if (!difference.isEmpty()) {
                ADD_FAILURE() << difference.toStdString();
                if (++failures >= 10)
                    break;
            }
            if (!bound)
                continue;
            ++compared;
            KoComPtr<IZANParser> parser(engine->createParser(), true);
            parser->setExpression(text, &host, nullptr, nullptr, nullptr, nullptr);
            batchdiff::collectOverloads(static_cast<CZANParser*>(parser.get())->rootObj(), covered);
        }
    }
    // An overload declared as an earlier one of its name is, is never chosen.
    auto shadowed = [&](const batchdiff::Overload& overload) {
        for (const batchdiff::Overload& other : generator.overloads()) {
            if (&other == &overload)
                return false;
            const ZANRow& a = *other.row;
            const ZANRow& b = *overload.row;
            if (QString::fromUtf8(a.name).compare(QString::fromUtf8(b.name), Qt::CaseInsensitive) == 0
                && a.paramCount == b.paramCount && a.minCount == b.minCount && a.rule == b.rule
                && std::equal(a.params, a.params + a.paramCount, b.params))
                return true;
        }
        return false;
    };
    // The list bases of the null-tolerant tests are registered to be listed, never chosen.
    auto neverChosen = [](const batchdiff::Overload& overload) {
        return overload.row->paramCount == 0 && QByteArray(overload.row->name).startsWith("NullOr");
    };
    QStringList missed;
    for (const batchdiff::Overload& overload : generator.overloads()) {
        if (covered.count(overload.function) || shadowed(overload) || neverChosen(overload))
            continue;
        QStringList types;
        for (int i = 0; i < overload.row->paramCount; ++i)
            types << QString::number(overload.row->params[i]);
        missed << QStringLiteral("%1(%2)").arg(QString::fromUtf8(overload.row->name), types.join(QLatin1Char(',')));
    }
    std::printf("compared %d expressions; %zu of %zu overloads bound\n", compared,
                generator.overloads().size() - size_t(missed.size()), generator.overloads().size());
    EXPECT_TRUE(missed.isEmpty()) << missed.join(QStringLiteral(", ")).toStdString();
}

} // namespace

namespace {

// Expressions whose batch form takes paths of its own: conversions between the registers'
// types, errors on rows a choice or a short circuit leaves out, values of null rows, the nodes
// an error is recorded at, text in every layout.
const char* const trickyCases[] = {
    // Conversions, and values an Integer keeps beyond 32 bits.
    "Integer(w1) + 0.5", "Float(Integer(w1))", "i1 * i2 + 0.5", "i1 * i2", "IIF(b1, i1 * i2, w1) + 0.5",
    "CastInteger(f1)", "CastString(f1)", "String(i1)", "String(s1) + 'x'", "CastString(s1)", "UInt64(i1)",
    "w1 + u1", "i1 + u1", "Boolean(s1)", "DateTime(f1) + 1", "Int64(s1)",
    // A choice copies an Integer through its 32-bit reading.
    "IIF(b1, i1 * 1000000000, i2) * 1.0", "Case(b1, True, i1 * 1000000000, 0) + 0.5", "Coalesce(i1 * 1000000000, i2) * 1.0",
    // Errors where a choice or a short circuit does and does not evaluate.
    "IIF(i2 <> 0, i1 div i2, 0)", "IIF(b1, i1 div 0, i2)", "IIF(b1, Sqrt(f1), IIF(b2, Ln(f2), -1.0))",
    "b1 And (i1 div i2 > 0)", "b1 Or (1 div i2 = 0)", "(i1 div i2 > 0) And b1", "Not b1 And (i2 mod i1 = 0)",
    "Case(i1, 1, s1, 2, s2, 'x')", "Case(s1, 'mow', 1, 'RU', 2, 3)", "Case(f1, 2.5, 'a', 0.1, 'b', NullString)",
    "Case(d1, \"2019-01-01\", 1, 0)", "Case(i1, i2, i1 div i2, 0)", "Case(b1, True, 1, False, 2, 3)",
    // A null date-time keeps no number of another row.
    "DaysBetween(d1, IIF(b1, d2, NullDateTime))", "CastFloat(IIF(b1, d1, NullDateTime))",
    "GetListItem(IIF(b1, List(s1, s2), List(s2)), 0)", "Count(IIF(b1, List(i1, i2), List(i2)))",
    // Where errors are recorded.
    "1 + Sqrt(f1)", "Sqrt(Sqrt(f1))", "2 * Sqrt(Sqrt(f1))", "Abs(i1 div i2) + 1", "Max(i1, i2 div i1, 3)",
    // Text.
    "s1 + s2", "(s1 + s2) = 'helloworld'", "s1 = 'MOW'", "s1 <> s2", "Length(s1)", "UpperCase(s1) Like 'M%'",
    "UpperCase(s1) + LowerCase(s2)", "Trim(s1) + '|' + TrimLeft(s2) + '|' + TrimRight(s1)", "Length(Trim(s1 + s2))",
    "s1 Like '%b%'", "s1 Like '[a-m]%'", "s1 Like s1", "s1 Like '['", "UpperCase(s1) = 'MOW'",
    "s1 Like s2", "s1 In ['MOW', 'RU']", "s2 In List(s1, 'RU')", "Trim(s1) = ''", "s1 < s2", "Pos('b', s1)",
    "((s1 = 'MOW') Or (s2 = 'RU')) And ((f1 >= 1.5) Or (f2 < 2))", "IsNull(s1)", "IsInvalid(i1 div i2)",
    "IsNull(i1 div i2)", "Coalesce(s1, s2, 'none')", "Coalesce(i1, i2)",
    // Membership in constant lists, with null items and null rows.
    "i1 In [5, NullInteger, 7]", "i1 In [0, 1]", "f1 In [2.5, NullFloat, 0.1]", "f1 In [0.0]", "w1 In [3, 9007199254740993]",
    "b1 In [True, NullBoolean]", "d1 In [\"2019-01-01\", \"2020-02-29\"]", "s1 In ['mow', '', 'ab']", "s1 In ['MOW']",
    "u1 In List(u1, u1)", "i1 In List(i2, 3)",
    // Leaves alone, constants alone.
    "i1", "s1", "d1", "g1", "b1", "u1", "w1", "f1", "1 + 2", "'a' + 'b'", "NullInteger", "Null", "[1, 2]",
    "List(i1, i2)", "g1 = '{6F9619FF8B86D011B42D00C04FC964FF}'", "String(g1)",
    // Numbers.
    "f1 * f2 + f1", "(f1 + f2) * (f1 - f2) / 2", "f1 ^ 2", "Sqrt(f1 * f1 + f2 * f2)", "Sin(f1) * Cos(f2) + f1 ^ 2",
    "f1 / f2", "i1 / i2", "i1 div i2", "w1 div w2", "u1 div u1", "-f1", "f1%", "Round(f1)", "Trunc(f1)",
    "(f1 > f2) And (f2 < 3)", "(f1 > f2) And (f2 < f1) And (f1 < 3)", "f1 = f2", "d1 = d2", "d1 - d2", "d1 + 1.5",
    // Arithmetic run a block at a time: NaNs of both signs meeting, overflow to infinity,
    // divisors that are constants (a power of two, another, zero by the tolerance, null), a
    // column read in place and elsewhere too, an Integer operand.
    "(f1 * f2 + f2 * f1) - (f2 - f1)", "-(f1 - f2) + f1 * f2", "f1 * 1e308 * 10 - f2 * 1e308 * 10",
    "f1 / 3 + f2 / 0.25 - f1 / -0.5", "f1 / 1e-13 + f2", "f2 / NullFloat + f1", "f1 * f2 + f1 + Round(f1)",
    "IIF(f1 > 0, f1 * f2 - f1, f2 + f2)", "i1 * f1 + f2 - i2",
};

TEST(BatchDiff, TrickyCases)
{
    KoComPtr<CZANEngine> engine(new CZANEngine());
    // Texts of every kind, then ASCII alone (which the batch reads as bytes).
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        batchdiff::Table table(seed, 41, seed > 3);
        for (const char* text : trickyCases) {
            const QString difference = batchdiff::compare(engine.get(), QString::fromUtf8(text), table);
            EXPECT_TRUE(difference.isEmpty()) << difference.toStdString();
        }
    }
}

// Float columns read once by a run of arithmetic, whose bitmaps start at every bit offset
// (the second slice starts at row 5), on either side of each operator; rows without
// infinities and NaNs, which the run computes in its own loops.
TEST(BatchDiff, ArithmeticOverBitmapsAtEveryOffset)
{
    KoComPtr<CZANEngine> engine(new CZANEngine());
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        batchdiff::Table table(seed, 70, {{"f1", ZANDataTypes::Float}, {"f2", ZANDataTypes::Float}, {"f3", ZANDataTypes::Float}});
        table.makeFloatsFinite();
        table.setBitOffset(seed % 8);
        for (const char* text : {"f1 * 2.5 - f2", "f2 / 3 + f1 * f3", "-f1 + f2 * 0.5",
                                 "f3 - (f1 - f2) * f1 + f2 * f3", "(f1 + f2) * (f1 - f3) / 2",
                                 "f3 - f1 * f2"}) {
            const QString difference = batchdiff::compare(engine.get(), QString::fromUtf8(text), table);
            EXPECT_TRUE(difference.isEmpty()) << difference.toStdString();
        }
    }
}

// More rows than a chunk holds, evaluated in slices that start anywhere (within a byte of the
// bitmaps too).
TEST(BatchDiff, RowsOfManyChunks)
{
    KoComPtr<CZANEngine> engine(new CZANEngine());
    batchdiff::Table table(7, 9000);
    for (const char* text : {"IIF(i2 <> 0, i1 div i2, f1)", "s1 + IntToStr(i1)", "(s1 = 'MOW') Or (f1 > 2)",
                             "GetListItem(List(s1, s2), i1 mod 2)", "(f1 + f2) * (f1 - f2) / 2 - f1"}) {
        const QString difference = batchdiff::compare(engine.get(), QString::fromUtf8(text), table);
        EXPECT_TRUE(difference.isEmpty()) << difference.toStdString();
    }
}

} // namespace
