// zan run as a process: its standard output, standard error and exit status.
#include "../support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// What one run of the tool leaves behind. The status starts at -1, which no test expects, so a
// tool that did not start or that crashed fails the comparison of its status.
struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

// The environment zan runs in: English whatever the machine's locale says (UTF-8 all the
// same), with extra set on top.
QProcessEnvironment zanEnvironment(const QStringList& extra = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // gettext gives these three precedence over LANG, so one left over from the machine would
    // decide the language in place of the LANG set below.
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        environment.remove(QLatin1String(variable));
    // Set before the extra pairs, so that a pair may replace it. A pair such as LANGUAGE=zh_CN
    // alone leaves LANG at C.UTF-8, which is the case of the C locale in the language tests.
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // The name is what stands before the first '='. The value is everything after it, so further
    // '=' signs stay in the value.
    for (const QString& pair : extra)
        environment.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    return environment;
}

// Runs zan with args, feeding input to its standard input.
Outcome runZan(const QStringList& args, const QByteArray& input = {}, const QStringList& environment = {})
{
    QProcess process;
    process.setProcessEnvironment(zanEnvironment(environment));
    process.start(QStringLiteral(ZAN_TOOL), args);
    // Gives the default Outcome, with status -1 and both texts empty.
    if (!process.waitForStarted())
        return {};
    process.write(input);
    // Ends the tool's standard input once the bytes are written. A command that reads its
    // expression from there waits for this end, so without it the run would last until the timeout
    // below.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    Outcome outcome;
    // A crash (a sanitizer's abort included) leaves the status at -1.
    if (process.exitStatus() == QProcess::NormalExit)
        outcome.status = process.exitCode();
    // The streams are kept apart, since the tests check which of the two a message goes to.
    outcome.out = QString::fromUtf8(process.readAllStandardOutput());
    outcome.err = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

// Turns a table row's literals into an argument list. They are read as UTF-8, so the Chinese,
// emoji and combining characters of the caret tests reach the tool unchanged.
QStringList words(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* word : list)
        result << QString::fromUtf8(word);
    return result;
}

// A successful run: the one line it prints, nothing on standard error.
struct Printed {
    // An initializer_list does not own its strings: its array lives as long as the table or the
    // call that the row is written in. Do not keep a copy of a row beyond that.
    std::initializer_list<const char*> args;
    // Without the final line break, which expectPrinted adds. It may hold line breaks of its own,
    // as the tree and functions tables do.
    const char* line;
};

// A run that fails: its status and what it writes where.
struct Failed {
    std::initializer_list<const char*> args;
    int status;
    // Both texts are compared whole, final line break included. With --json the error goes to
    // standard output and err is empty, so a row needs both fields.
    const char* out;
    const char* err;
};

void expectFailed(const Failed& c)
{
    const QStringList args = words(c.args);
    // Puts the command line into the message of a check that fails below, since the tables call
    // this from a loop where the line of the check alone would not tell the row.
    SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
    const Outcome run = runZan(args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, QString::fromUtf8(c.out));
    EXPECT_EQ(run.err, QString::fromUtf8(c.err));
}

void expectPrinted(const Printed& c)
{
    const QStringList args = words(c.args);
    SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
    const Outcome run = runZan(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, QString::fromUtf8(c.line) + QLatin1Char('\n'));
    // A hint or a note on standard error fails the row even when the result is right, so this
    // helper also proves that a command gives no hint.
    EXPECT_EQ(run.err, QString());
}

} // namespace

// Results are written as literals of the language, with their type: quotation marks inside a
// string stay doubled, and a null has its type's name. The row of 100000 * 100000 holds
// 10000000000; its low 32 bits are 10000000000 - 2 * 4294967296 = 1410065408, which is the value
// shown first. With -r the note about the held value is left out.
TEST(ZanEval, PrintsLiteralAndType)
{
    const Printed cases[] = {
        {{"eval", "1 + 2 * 3"}, "7 : Integer"},
        {{"eval", "'it''s'"}, "'it''s' : String"},
        {{"eval", "NullInteger"}, "NullInteger : Integer"},
        {{"eval", "NullString"}, "'' : String"},
        {{"eval", "--ansi-nulls", "NullString"}, "NullString : String"},
        {{"eval", "--ansi-nulls", "''"}, "'' : String"},
        {{"eval", "[1, 2, 3]"}, "[1, 2, 3] : IntegerList"},
        {{"eval", "[]"}, "[] : NullList"},
        {{"eval", "Null"}, "Null : Null"},
        {{"eval", "\"2019-01-01\""}, "\"2019-01-01\" : DateTime"},
        {{"eval", "True"}, "True : Boolean"},
        {{"eval", "'{6f9619ff8b86d011b42d00c04fc964ff}'"}, "'{6F9619FF8B86D011B42D00C04FC964FF}' : GUID"},
        {{"eval", "'NullGUID'"}, "'NullGUID' : GUID"},
        {{"eval", "7 / 2"}, "3.5 : Float"},
        {{"eval", "--", "-1 + 2"}, "1 : Integer"},
        // An expression that starts with '-' is read as one without "--" too.
        {{"eval", "-1 + 2"}, "1 : Integer"},
        {{"eval", "-(2)"}, "-2 : Integer"},
        {{"eval", "--var", "x:Integer=-3", "-x + 1"}, "4 : Integer"},
        {{"eval", "-r", "-1"}, "-1"},
        // An Integer's 64 bits beyond its 32-bit reading are shown.
        {{"eval", "100000 * 100000"}, "1410065408 : Integer (holds 10000000000)"},
        {{"eval", "-r", "100000 * 100000"}, "1410065408"},
    };
    for (const Printed& c : cases)
        expectPrinted(c);
}

// A conditional call: only the chosen value is evaluated, and the result has its own type.
TEST(ZanEval, EvaluatesConditionalCalls)
{
    expectPrinted({{"eval", "IIF(1 > 2, 'a', 'b')"}, "'b' : String"});
    // An evaluated 1 div 0 would end the run with status 5 and an error, so status 0 with an empty
    // standard error shows that the third argument was not computed.
    expectPrinted({{"eval", "IIF(True, 1, 1 div 0)"}, "1 : Integer"});
}

// Covers how the text after --var becomes a value. A null Integer prints as NullInteger when it is
// the result itself, but as an operand of + it counts as 0, so n + 1 gives 1. A null list prints
// as an empty one. A null Interface prints plain Null, with the type still named.
TEST(ZanEval, Variables)
{
    const Printed cases[] = {
        {{"eval", "--var", "x:Integer=5", "x * 2"}, "10 : Integer"},
        {{"eval", "--var=x:Integer=5", "--var", "y:Integer=3", "x - y"}, "2 : Integer"},
        {{"eval", "--var", "s:String=it's", "s"}, "'it''s' : String"},
        // Split at the first ':' and the first '=' after it: the rest is the text.
        {{"eval", "--var", "s:String=a:b=c", "s"}, "'a:b=c' : String"},
        {{"eval", "--var", "s:String=", "s"}, "'' : String"},
        {{"eval", "--var", "f:Float=2.5", "f + 1"}, "3.5 : Float"},
        {{"eval", "--var", "d:DateTime=2019-01-01 12:30:00", "d"}, "\"2019-01-01 12:30:00\" : DateTime"},
        {{"eval", "--var", "b:Boolean=true", "b"}, "True : Boolean"},
        {{"eval", "--var", "g:GUID={6F9619FF-8B86-D011-B42D-00C04FC964FF}", "g"},
         "'{6F9619FF8B86D011B42D00C04FC964FF}' : GUID"},
        {{"eval", "--var", "big:Int64=9007199254740993", "big"}, "9007199254740993 : Int64"},
        {{"eval", "--var", "xs:IntegerList=1, NullInteger, 3", "xs"}, "[1, NullInteger, 3] : IntegerList"},
        {{"eval", "--var", "ss:StringList='a', 'b'", "ss"}, "['a', 'b'] : StringList"},
        {{"eval", "--var", "bytes:Blob=it's", "bytes"}, "'it''s' : Blob"},
        // Without =TEXT the value is null.
        {{"eval", "--var", "n:Integer", "n"}, "NullInteger : Integer"},
        {{"eval", "--var", "n:Integer", "n + 1"}, "1 : Integer"},
        {{"eval", "--var", "xs:IntegerList", "xs"}, "[] : IntegerList"},
        {{"eval", "--var", "i:Interface", "i"}, "Null : Interface"},
        // Type words and names in any letter case; a later --var replaces an earlier one.
        {{"eval", "--var", "Total:iNtEgEr=4", "--var", "total:Integer=6", "TOTAL"}, "6 : Integer"},
    };
    for (const Printed& c : cases)
        expectPrinted(c);
}

// The whole line is compared, so the order of the keys is part of what is fixed. A date-time's
// value is a day number: 43466.5 is noon of 2019-01-01, day 0 being 1899-12-30. JSON has no number
// for NaN or the infinities, so they are written as strings, and a Blob's value is base64 while
// its text stays readable. In a list a null item becomes null in value and its typed name in text.
TEST(ZanEval, Json)
{
    const Printed cases[] = {
        {{"eval", "--json", "1 + 2 * 3"}, R"({"type":"Integer","typeId":10,"null":false,"invalid":false,"value":7,"text":"7"})"},
        {{"eval", "--json", "'say \"hi\"'"},
         R"({"type":"String","typeId":12,"null":false,"invalid":false,"value":"say \"hi\"","text":"say \"hi\""})"},
        {{"eval", "--json", "NullInteger"}, R"({"type":"Integer","typeId":10,"null":true,"invalid":false,"value":null,"text":""})"},
        {{"eval", "--json", "Null"}, R"({"type":"Null","typeId":1,"null":true,"invalid":false,"value":null,"text":""})"},
        {{"eval", "--json", "[1, NullInteger, 3]"},
         R"({"type":"IntegerList","typeId":20,"null":false,"invalid":false,"value":[1,null,3],"text":"1, NullInteger, 3"})"},
        {{"eval", "--json", "\"2019-01-01 12:00:00\""},
         R"({"type":"DateTime","typeId":14,"null":false,"invalid":false,"value":43466.5,"text":"2019-01-01 12:00:00"})"},
        {{"eval", "--json", "False"}, R"({"type":"Boolean","typeId":13,"null":false,"invalid":false,"value":false,"text":"False"})"},
        {{"eval", "--json", "'{6F9619FF8B86D011B42D00C04FC964FF}'"},
         R"({"type":"GUID","typeId":19,"null":false,"invalid":false,"value":"{6F9619FF-8B86-D011-B42D-00C04FC964FF}","text":"{6F9619FF-8B86-D011-B42D-00C04FC964FF}"})"},
        // 64-bit integers keep every digit, beyond what a double holds.
        {{"eval", "--json", "--var", "x:Int64=9007199254740993", "x"},
         R"({"type":"Int64","typeId":17,"null":false,"invalid":false,"value":9007199254740993,"text":"9007199254740993"})"},
        {{"eval", "--json", "--var", "x:UInt64=18446744073709551615", "x"},
         R"({"type":"UInt64","typeId":70,"null":false,"invalid":false,"value":18446744073709551615,"text":"18446744073709551615"})"},
        {{"eval", "--json", "--var", "x:Int64List=-9223372036854775808, NullInt64", "x"},
         R"({"type":"Int64List","typeId":27,"null":false,"invalid":false,"value":[-9223372036854775808,null],"text":"-9223372036854775808, NullInt64"})"},
        {{"eval", "--json", "--var", "x:Float=nan", "x"}, R"({"type":"Float","typeId":11,"null":false,"invalid":false,"value":"NaN","text":"nan"})"},
        {{"eval", "--json", "--var", "x:Float=-inf", "x"},
         R"({"type":"Float","typeId":11,"null":false,"invalid":false,"value":"-Infinity","text":"-inf"})"},
        {{"eval", "--json", "--var", "x:Float=0.1", "x"}, R"({"type":"Float","typeId":11,"null":false,"invalid":false,"value":0.1,"text":"0.1"})"},
        {{"eval", "--json", "--var", "x:Blob=hello", "x"}, R"({"type":"Blob","typeId":18,"null":false,"invalid":false,"value":"aGVsbG8=","text":"hello"})"},
        {{"eval", "--json", "--var", "x:StringList='a', 'b'", "x"},
         R"({"type":"StringList","typeId":22,"null":false,"invalid":false,"value":["a","b"],"text":"'a', 'b'"})"},
        {{"eval", "--json", "--var", "x:DateTimeList=\"2019-01-01\", NullDateTime", "x"},
         R"({"type":"DateTimeList","typeId":24,"null":false,"invalid":false,"value":[43466,null],"text":"\"2019-01-01\", NullDateTime"})"},
        {{"eval", "--json", "--var", "x:GUIDList={6F9619FF-8B86-D011-B42D-00C04FC964FF}", "x"},
         R"({"type":"GUIDList","typeId":29,"null":false,"invalid":false,"value":["{6F9619FF-8B86-D011-B42D-00C04FC964FF}"],"text":"{6F9619FF-8B86-D011-B42D-00C04FC964FF}"})"},
        {{"eval", "--json", "--var", "x:BooleanList=True, NullBoolean", "x"},
         R"({"type":"BooleanList","typeId":23,"null":false,"invalid":false,"value":[true,null],"text":"True, NullBoolean"})"},
        {{"eval", "--json", "--var", "x:IntegerList", "x"}, R"({"type":"IntegerList","typeId":20,"null":true,"invalid":false,"value":null,"text":""})"},
    };
    for (const Printed& c : cases)
        expectPrinted(c);
}

TEST(ZanEval, ReadsStandardInput)
{
    // A line break inside the expression counts as a blank, so both lines form one expression: 4 *
    // (2 + 1) = 12.
    Outcome run = runZan(words({"eval", "--var", "x:Integer=4", "-"}), "x *\n  (2 + 1)\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, QStringLiteral("12 : Integer\n"));

    // The caret points into the line that holds the position.
    run = runZan(words({"eval", "-"}), "1 +\n\t2 *\n");
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, QString());
    // The missing operand is reported just past the '*'. The caret's line repeats the tab of the
    // line above and then has three blanks for "2 *", so the two line up whatever width the
    // terminal gives a tab.
    EXPECT_EQ(run.err, QStringLiteral("error: Invalid expression. Operand is expected\n\t2 *\n\t   ^\n"));
}

// Status 3 stands for an expression that does not parse or bind, status 5 for one that fails while
// it is computed. Positions count from 0: "1 +" has three characters, so its missing operand is at
// 3, just past the end. For an undefined name the marker is as long as the name: quantiy has seven
// letters, so a caret and six tildes.
TEST(ZanEval, Errors)
{
    const Failed cases[] = {
        {{"eval", "1 +"}, 3, "", "error: Invalid expression. Operand is expected\n1 +\n   ^\n"},
        {{"eval", "x + 1"}, 3, "", "error: Variable [x] is not defined\nx + 1\n^\n"},
        // The caret underlines the whole name, and names near it follow.
        {{"eval", "--var", "x:Integer=1", "x + yy"}, 3, "", "error: Variable [yy] is not defined\nx + yy\n    ^~\n"},
        {{"eval", "--var", "quantity:Integer=1", "quantiy * 2"}, 3, "",
         "error: Variable [quantiy] is not defined\nquantiy * 2\n^~~~~~~\nhint: Did you mean quantity?\n"},
        {{"eval", "--json", "1 +"}, 3, R"({"error":"Invalid expression. Operand is expected","position":3})"
                                    "\n", ""},
        {{"eval", "--json", "x + 1"}, 3,
         R"({"error":"Variable [x] is not defined","position":0,"kind":"undefinedVariable","length":1,"suggestions":[],"operandTypes":[],"overloads":[],"hints":[]})"
         "\n", ""},
        // Runtime errors have a status of their own.
        {{"eval", "1 div 0"}, 5, "", "error: Divide by Zero\n1 div 0\n  ^\n"},
    };
    for (const Failed& c : cases)
        expectFailed(c);
}

// Each row must be refused before anything is evaluated. Some differ little from accepted ones:
// --json is an option of eval but not of zan itself, "-x" alone is taken for an option where "-x +
// 1" is an expression, and Null is a type a result can have but not one a variable can be declared
// with.
TEST(ZanUsage, BadUsageExitsTwo)
{
    const std::initializer_list<const char*> cases[] = {
        {},
        {"frobnicate"},
        {"--json", "eval", "1"},
        {"eval"},
        {"eval", "1", "2"},
        {"eval", " "},
        {"eval", "--bogus", "1"},
        {"eval", "-x"},
        {"eval", "--var"},
        {"eval", "--var", "x", "1"},
        {"eval", "--var", ":Integer=1", "1"},
        {"eval", "--var", "x:Word=1", "1"},
        {"eval", "--var", "x:Null", "1"},
    };
    for (const auto& c : cases) {
        const QStringList args = words(c);
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const Outcome run = runZan(args);
        EXPECT_EQ(run.status, 2);
        // Standard output stays empty on bad usage, so a program reading the results through a
        // pipe does not take the usage text for one.
        EXPECT_EQ(run.out, QString());
        // Looks for the usage line alone, because the reason given with it differs from row to
        // row.
        EXPECT_TRUE(run.err.contains(QStringLiteral("Usage: zan"))) << run.err.toStdString();
    }
}

TEST(ZanUsage, HelpAndVersion)
{
    // Both help texts are checked against the same words, so the top-level help has to describe
    // eval's options, the form of --var and the type words as well.
    for (const QStringList& args : {words({"--help"}), words({"eval", "--help"})}) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const Outcome run = runZan(args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, QString());
        for (const char* word : {"Usage: zan", "eval", "--json", "--ansi-nulls", "--var", "NAME:TYPE[=TEXT]", "EXPR",
                                 "UInt64List"})
            EXPECT_TRUE(run.out.contains(QLatin1String(word))) << word;
    }
    const Outcome run = runZan(words({"--version"}));
    EXPECT_EQ(run.status, 0);
    // The version number itself is left open, so a new version does not need a change here.
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("zan "))) << run.out.toStdString();
}

// Formatting writes the parsed tree back with its own spacing, not the user's. A literal keeps
// what tells its type, such as the .0 of a Float. With --simplify the constant parts are folded,
// and the ANSI-nulls mode changes what may fold: p And True becomes p with the mode off and stays
// as written with it on. 1 div 0 is kept in a product, yet disappears behind False And, where its
// value cannot matter.
TEST(ZanFormat, WritesTheTreeBack)
{
    const Printed cases[] = {
        // Without --simplify nothing is bound: variables need no declaring.
        {{"format", "(a+b)*c"}, "(a + b) * c"},
        {{"format", "a+-b"}, "a + -b"},
        {{"format", "50 %"}, "50%"},
        {{"format", "Not(x)"}, "Not (x)"},
        {{"format", "'it''s'+x"}, "'it''s' + x"},
        {{"format", "--simplify", "1 + 2 * 3"}, "7"},
        {{"format", "--simplify", "--var", "a:Integer", "(2 + 3) * a"}, "5 * a"},
        {{"format", "--simplify", "--var", "p:Boolean", "p Or True"}, "True"},
        {{"format", "--simplify", "--var", "p:Boolean", "p And True"}, "p"},
        {{"format", "--simplify", "--ansi-nulls", "--var", "p:Boolean", "p And True"}, "p And True"},
        {{"format", "--simplify", "--ansi-nulls", "--var", "p:Boolean", "p Or NullBoolean"}, "p Or NullBoolean"},
        // A part whose computing raises stays as written: evaluation may never reach it.
        {{"format", "--simplify", "2 * (1 div 0)"}, "2 * (1 div 0)"},
        {{"format", "--simplify", "False And (1 div 0 = 0)"}, "False"},
        // Variables without --var are left as written around the folded constants.
        {{"format", "--simplify", "a + 2*3"}, "a + 6"},
        {{"format", "--simplify", "Length(s) * (1 + 1)"}, "Length(s) * 2"},
        // Written so that it reads back as the same type and value.
        {{"format", "1.0 + [1.0, 2.5]"}, "1.0 + [1.0, 2.5]"},
        {{"format", "+ 1"}, "+ 1"},
        {{"format", "--", "- - 2147483648"}, "- - 2147483648"},
    };
    for (const Printed& c : cases)
        expectPrinted(c);

    // Line breaks and indentation of the input are not kept: the result is one line.
    const Outcome run = runZan(words({"format", "-"}), "a *\n  (b+1)\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, QStringLiteral("a * (b + 1)\n"));
}

// A node is written before its children, which are indented two blanks more and stand in operand
// order. The type after the colon is the result of the overload that was bound, which may differ
// from the operands': 50% is a Float over an Integer constant. The expected texts leave out the
// last line break, which expectPrinted adds.
TEST(ZanTree, PrintsTheBoundTree)
{
    const Printed cases[] = {
        {{"tree", "--var", "a:Integer", "a + 2 * 3"},
         "binary + : Integer\n  var a : Integer\n  binary * : Integer\n    const 2 : Integer\n    const 3 : Integer"},
        {{"tree", "--simplify", "--var", "a:Integer", "a + 2 * 3"}, "binary + : Integer\n  var a : Integer\n  const 6 : Integer"},
        // The overload binding chose: an Integer and a Float add as Floats.
        {{"tree", "1 + 2.5"}, "binary + : Float\n  const 1 : Integer\n  const 2.5 : Float"},
        {{"tree", "--var", "p:Boolean", "Not p"}, "prefix Not : Boolean\n  var p : Boolean"},
        {{"tree", "50%"}, "postfix % : Float\n  const 50 : Integer"},
        {{"tree", "'a b'"}, "const 'a b' : String"},
    };
    for (const Printed& c : cases)
        expectPrinted(c);
}

TEST(ZanFunctions, ListsOperatorsAndFunctions)
{
    Outcome run = runZan(words({"functions"}));
    EXPECT_EQ(run.status, 0);
    // Drops the empty piece after the last line break.
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Stops the test here if nothing was listed, since first() below needs an element.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("NAME"))) << lines.first().toStdString();
    for (const char* word : {"KIND", "PRIORITY", "RESULT", "ALIAS", "CATALOG", "PARAMETERS", "DESCRIPTION"})
        EXPECT_TRUE(lines.first().contains(QLatin1String(word))) << word;

    // Every overload of a name or alias, operators included.
    run = runZan(words({"functions", "+"}));
    EXPECT_EQ(run.status, 0);
    // The line break anchors the pattern at the start of a row, so a + in another column does not
    // count. " +" allows for the padding, whose width depends on the widest entry of the rows
    // listed.
    EXPECT_TRUE(run.out.contains(QRegularExpression(QStringLiteral("\\n\\+ +prefix +80 +\\+ Integer +Integer "))));
    EXPECT_TRUE(run.out.contains(QRegularExpression(QStringLiteral("\\n\\+ +binary +30 +Float \\+ Float +Float "))));
    // Asking for one name must not list its neighbours: no row may start with the minus sign.
    EXPECT_FALSE(run.out.contains(QStringLiteral("\n-")));

    run = runZan(words({"functions", "--json", "%"}));
    EXPECT_EQ(run.status, 0);
    const QJsonArray listed = QJsonDocument::fromJson(run.out.toUtf8()).array();
    // An empty array also results when the output is not valid JSON, so the raw text is shown.
    ASSERT_FALSE(listed.isEmpty()) << run.out.toStdString();
    QStringList found;
    for (const QJsonValue& each : listed) {
        const QJsonObject object = each.toObject();
        // Flattens an entry to name/alias/kind/priority/result, so that one string comparison
        // checks five fields together. A % that comes in as a name or alias is followed by a
        // slash, so the later arg calls do not take it for a marker.
        found << QStringLiteral("%1/%2/%3/%4/%5")
                     .arg(object.value("name").toString(), object.value("alias").toString(),
                          object.value("kind").toString())
                     .arg(object.value("priority").toInt())
                     .arg(object.value("resultType").toString());
        // Only the presence of these keys is checked, not their values.
        for (const char* key : {"catalog", "parameters", "description", "resultTypeId", "abstract"})
            EXPECT_TRUE(object.contains(QLatin1String(key))) << key;
    }
    // The postfix per cent, and the remainder whose alias is %.
    EXPECT_TRUE(found.contains(QStringLiteral("%//postfix/70/Float"))) << found.join(QLatin1Char(' ')).toStdString();
    // mod is found here through its alias: the argument was %, which is not its name.
    EXPECT_TRUE(found.contains(QStringLiteral("mod/%/binary/50/Integer"))) << found.join(QLatin1Char(' ')).toStdString();

    // Catalogs by the name they show, English without --lang.
    run = runZan(words({"functions", "--catalog", "logical operators"}));
    EXPECT_EQ(run.status, 0);
    // Asking in small letters must still find the catalog. The row of And is checked up to its
    // alias &&, and the next check makes sure that + , which is not a logical operator, is left
    // out.
    EXPECT_TRUE(run.out.contains(QRegularExpression(QStringLiteral("\\nAnd +binary +40 +Boolean And Boolean +Boolean +&& "))));
    EXPECT_FALSE(run.out.contains(QRegularExpression(QStringLiteral("\\n\\+ "))));
}

// The commands share their error texts and statuses. 1 div 0 is reported at 2, where div starts,
// also when --simplify tried to fold it first. Status 1 stands for a name or catalog that
// functions does not find. In JSON such an error has position -1, as there is no expression it
// could point into.
TEST(ZanCommands, ErrorsAndUsage)
{
    const Failed cases[] = {
        {{"format", "1 +"}, 3, "", "error: Invalid expression. Operand is expected\n1 +\n   ^\n"},
        {{"tree", "x"}, 3, "", "error: Variable [x] is not defined\nx\n^\n"},
        // An evaluation error points at the node that raised it.
        {{"eval", "--simplify", "1 div 0"}, 5, "", "error: Divide by Zero\n1 div 0\n  ^\n"},
        {{"eval", "--json", "--simplify", "1 div 0"}, 5, "{\"error\":\"Divide by Zero\",\"position\":2}\n", ""},
        {{"eval", "'abc' Like '[a'"}, 5, "", "error: '[a'' is an invalid mask at (3)\n'abc' Like '[a'\n      ^\n"},
        {{"functions", "nothing"}, 1, "", "error: No operator or function named 'nothing' is registered\n"},
        {{"functions", "--json", "--catalog", "nothing"}, 1,
         "{\"error\":\"No operator or function is registered in catalog 'nothing'\",\"position\":-1}\n", ""},
    };
    for (const Failed& c : cases)
        expectFailed(c);
    // Missing, surplus and unknown arguments for the other commands: format takes no --json, and
    // its --var needs a type as eval's does.
    for (const auto& args : {words({"format"}), words({"tree", "1", "2"}), words({"functions", "a", "b"}),
                             words({"format", "--json", "1"}), words({"format", "--var", "x", "1"})}) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const Outcome run = runZan(args);
        EXPECT_EQ(run.status, 2);
        // The first argument is the command, so the usage shown must be that command's own and not
        // the general one.
        EXPECT_TRUE(run.err.contains(QStringLiteral("Usage: zan ") + args.first())) << run.err.toStdString();
    }
}

// Folding first must not change a result. In a * (2 + 1) the parentheses become 3 and the variable
// still supplies 4, which gives 12. The row with a null p and ANSI nulls on must keep its null: an
// operand dropped as if it were False would show here.
TEST(ZanEval, SimplifyFoldsFirst)
{
    const Printed cases[] = {
        {{"eval", "--simplify", "1 + 2 * 3"}, "7 : Integer"},
        {{"eval", "--simplify", "--var", "a:Integer=4", "a * (2 + 1)"}, "12 : Integer"},
        {{"eval", "--simplify", "--ansi-nulls", "--var", "p:Boolean", "p Or NullBoolean"}, "NullBoolean : Boolean"},
        {{"eval", "--simplify", "--var", "p:Boolean=False", "p Or False"}, "False : Boolean"},
    };
    for (const Printed& c : cases)
        expectPrinted(c);
}

namespace {

// Runs zan with input on standard input and checks all three outcomes.
void expectRun(const QStringList& args, const QByteArray& input, int status, const QString& out, const QString& err)
{
    // The trace names the arguments but not the input, so runs that differ in their input alone
    // are told apart by the line of the call.
    SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
    const Outcome run = runZan(args, input);
    EXPECT_EQ(run.status, status);
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(run.err, err);
}

// Writes the bytes as they are, with no translation of line ends, so that CRLF files and unclosed
// quotation marks reach the tool exactly as the test spells them. The file goes when dir is
// destroyed, so dir must outlive the runs that read it.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

} // namespace

// Raw output is for other programs: no type, no outer quotation marks, no brackets around a list.
// The strings inside a list keep their quotation marks, since the items could not be told apart
// without them. A null prints an empty line rather than nothing, so there is still one line for
// one result.
TEST(ZanEval, RawPrintsTheTextAlone)
{
    const Printed cases[] = {
        {{"eval", "-r", "'it''s'"}, "it's"},
        {{"eval", "--raw", "1 + 2"}, "3"},
        {{"eval", "-r", "7 / 2"}, "3.5"},
        {{"eval", "-r", "['a', 'b']"}, "'a', 'b'"},
        {{"eval", "-r", "\"2019-01-01 12:30:00\""}, "2019-01-01 12:30:00"},
        {{"eval", "-r", "NullInteger"}, ""},
        {{"eval", "-r", "--var", "i:Interface", "i"}, ""},
    };
    for (const Printed& c : cases)
        expectPrinted(c);
}

// --max-list-items sets the engine's list limit for the expression commands (2^24 items without
// it); a range past it is an evaluation error at the range, a limit the engine does not take bad
// usage.
TEST(ZanEval, ListLimitIsAnOption)
{
    // The limit is inclusive: three items pass with a limit of 3, and the row with four below
    // fails.
    expectPrinted({{"eval", "--max-list-items", "3", "1 To 3"}, "[1, 2, 3] : IntegerList"});
    // Even a limit of 0 allows this, so a range that In merely tests is not counted as a list of
    // nine items.
    expectPrinted({{"eval", "--max-list-items", "0", "5 In (1 To 9)"}, "True : Boolean"});
    expectFailed({{"eval", "--max-list-items", "3", "1 To 4"}, 5, "", "error: The range of 4 items is too large\n1 To 4\n  ^\n"});
    // 16777217 is 2^24 + 1, the first count past the limit that holds without the option. The
    // caret stands under To, at offset 8, and not under Count.
    expectFailed({{"eval", "Count(1 To 16777217)"}, 5, "",
                  "error: The range of 16777217 items is too large\nCount(1 To 16777217)\n        ^\n"});
    // One value below the range, one just above it (2147483647 is the largest accepted) and one
    // that is no number. The second must be refused rather than wrap round to a negative limit.
    for (const char* refused : {"-1", "2147483648", "many"}) {
        const Outcome run = runZan(words({"eval", "--max-list-items", refused, "1"}));
        EXPECT_EQ(run.status, 2) << refused;
        EXPECT_TRUE(run.err.startsWith(
            QStringLiteral("zan eval: --max-list-items: '%1' is not a number of items from 0 to 2147483647\n")
                .arg(QLatin1String(refused))))
            << run.err.toStdString();
    }
}

TEST(ZanEval, VariablesAreReadBeforeEvaluation)
{
    // A value that does not read is bad usage naming the variable, even when it is never used.
    const Failed cases[] = {
        {{"eval", "--var", "b:Boolean=yes", "1"}, 2, "", "zan eval: --var b: 'yes' is not a valid boolean value\n"},
        {{"eval", "--var", "x:Integer=abc", "x"}, 2, "", "zan eval: --var x: 'abc' is not a valid integer value\n"},
        {{"eval", "--var", "xs:IntegerList=[1, a]", "xs"}, 2, "", "zan eval: --var xs: 'a' is not a valid integer value\n"},
        {{"eval", "--var", "g:GUID=nope", "g"}, 2, "", "zan eval: --var g: 'nope' is not a valid GUID value\n"},
    };
    // Not expectFailed, because standard error is checked by its start alone: what follows the
    // message is left open.
    for (const Failed& c : cases) {
        const QStringList args = words(c.args);
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const Outcome run = runZan(args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, QString());
        EXPECT_TRUE(run.err.startsWith(QString::fromUtf8(c.err))) << run.err.toStdString();
    }
    // The brackets around a list's text are optional, and blanks around them are ignored. They are
    // read that way for list types alone: a String given as [1] keeps them as characters.
    const Printed lists[] = {
        {{"eval", "--var", "xs:IntegerList=[1, 2, 3]", "xs"}, "[1, 2, 3] : IntegerList"},
        {{"eval", "--var", "xs:StringList=  ['a', 'b'] ", "xs"}, "['a', 'b'] : StringList"},
        {{"eval", "--var", "xs:IntegerList=[]", "xs"}, "[] : IntegerList"},
        {{"eval", "--var", "s:String=[1]", "s"}, "'[1]' : String"},
    };
    for (const Printed& c : lists)
        expectPrinted(c);
}

TEST(ZanUsage, JsonUsageErrorsAndNulBytes)
{
    // With --json a usage error is an object on standard output too, so a program has one stream
    // and one format to read. Standard error stays empty.
    const Outcome run = runZan(words({"eval", "--json", "--bogus", "1"}));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, QString());
    const QJsonObject error = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_EQ(error.value("error").toString(),
              QStringLiteral("zan eval: Unknown option 'bogus'. (an argument that starts with - goes after --)"));
    // There is no expression to point into, hence -1.
    EXPECT_EQ(error.value("position").toInt(), -1);
    EXPECT_TRUE(error.value("usage").toString().startsWith(QStringLiteral("Usage: zan eval"))) << run.out.toStdString();

    // Text after a NUL byte would be dropped silently: such input is refused.
    for (const QStringList& args : {words({"eval", "-"}), words({"eval", "--lines"}), words({"format", "-"})}) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        // The length must be given: built from the literal alone, the array would end at the NUL
        // and the tool would see a plain "1". The five bytes are 1, NUL, +, a blank and 2.
        const Outcome nul = runZan(args, QByteArray("1\0+ 2", 5));
        EXPECT_EQ(nul.status, 2);
        EXPECT_EQ(nul.out, QString());
        EXPECT_TRUE(nul.err.contains(QStringLiteral("standard input contains a NUL byte"))) << nul.err.toStdString();
    }
    // Options that contradict each other or lack a partner: two output forms at once, --lines
    // together with an expression, --csv with no expression or with a file of expressions, and an
    // argument for repl, which takes none.
    for (const QStringList& args : {words({"eval", "--json", "--raw", "1"}), words({"eval", "--lines", "1"}),
                                    words({"eval", "--csv", "x.csv"}), words({"eval", "--csv", "x.csv", "-f", "y", "1"}),
                                    words({"repl", "1"})}) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(runZan(args).status, 2);
    }
}

TEST(ZanEval, LinesEvaluateEachLine)
{
    // Blank lines are skipped; an error takes its line's place and the rest still runs.
    const QByteArray input = "1 + 2\n\n  \nx\r\n'a' + 'b'\n1 +";
    expectRun(words({"eval", "--lines"}), input, 3, QStringLiteral("3 : Integer\nerror: Variable [x] is not defined\n'ab' : String\n"
                                                                   "error: Invalid expression. Operand is expected\n"),
              QStringLiteral("line 4: error: Variable [x] is not defined\nx\n^\n"
                             "line 6: error: Invalid expression. Operand is expected\n1 +\n   ^\n"));
    // In JSON the error object itself holds the line number, so nothing is repeated on standard
    // error. The first line gives 2 * 3 = 6 and the second divides by 0, hence status 5.
    expectRun(words({"eval", "--lines", "--json", "--var", "x:Integer=2"}), "x * 3\nx div 0\n", 5,
              QStringLiteral("{\"type\":\"Integer\",\"typeId\":10,\"null\":false,\"invalid\":false,\"value\":6,\"text\":\"6\"}\n"
                             "{\"error\":\"Divide by Zero\",\"position\":2,\"line\":2}\n"),
              QString());
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("exprs.txt"), "'it''s'\n[1, 2]\n");
    // A file given with -f is evaluated line by line, as --lines does with standard input.
    expectRun({QStringLiteral("eval"), QStringLiteral("-r"), QStringLiteral("-f"), path}, {}, 0,
              QStringLiteral("it's\n1, 2\n"), QString());
    // The wording for a file that cannot be read is taken from a second run rather than written
    // out here. What this fixes is status 2, an empty standard output and a message that is the
    // same both times.
    expectRun({QStringLiteral("eval"), QStringLiteral("-f"), dir.filePath(QStringLiteral("missing"))}, {}, 2, QString(),
              runZan({QStringLiteral("eval"), QStringLiteral("-f"), dir.filePath(QStringLiteral("missing"))}).err);
}

TEST(ZanEval, CsvEvaluatesEachRow)
{
    QTemporaryDir dir;
    // Quoted fields (a comma, a doubled quotation mark, a line break inside), CRLF line ends,
    // an undeclared column read as a String, a blank line skipped.
    const QString path = writeFile(dir, QStringLiteral("rows.csv"),
                                   "price,qty,name\r\n2.5,4,\"a, b\"\r\n\r\n1,x,\"say \"\"hi\"\"\"\r\n\"3\",2,\"two\nlines\"\r\n4,1\r\n");
    // Declares price and qty but not name, so that the type of one column is inferred and
    // reported. Both runs below add their expression to these arguments.
    const QStringList declared{QStringLiteral("eval"), QStringLiteral("--var"), QStringLiteral("price:Float"),
                               QStringLiteral("--var"), QStringLiteral("qty:Integer"), QStringLiteral("--csv"), path};
    expectRun(declared + QStringList{QStringLiteral("price * qty")}, {}, 5,
              QStringLiteral("10.0 : Float\nerror: qty: 'x' is not a valid integer value\n6.0 : Float\n"
                             "error: the row has 2 fields where the header has 3\n"),
              QStringLiteral("zan eval: column types inferred: name String\n"
                             "row 2 (line 4): error: qty: 'x' is not a valid integer value\n"
                             "row 4 (line 7): error: the row has 2 fields where the header has 3\n"));
    const QStringList names = runZan(declared + QStringList{QStringLiteral("--json"), QStringLiteral("name")})
                                  .out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Four rows, four lines: JSON escapes the line break inside the third name, so splitting the
    // output at line breaks is sound.
    ASSERT_EQ(names.size(), 4);
    EXPECT_EQ(QJsonDocument::fromJson(names.at(0).toUtf8()).object().value("value").toString(), QStringLiteral("a, b"));
    EXPECT_TRUE(QJsonDocument::fromJson(names.at(1).toUtf8()).object().contains("error")); // qty is still read
    EXPECT_EQ(QJsonDocument::fromJson(names.at(2).toUtf8()).object().value("value").toString(), QStringLiteral("two\nlines"));

    const QString plain = writeFile(dir, QStringLiteral("plain.csv"), "a,b\n1,2\n3,\n");
    // Both rows give 3 in different ways: 1 + 2, and 3 plus a blank field, which is a null Integer
    // and counts as 0 in the sum. With both columns declared there is no note about inferred
    // types.
    expectRun({QStringLiteral("eval"), QStringLiteral("--json"), QStringLiteral("--var"), QStringLiteral("a:Integer"),
               QStringLiteral("--var"), QStringLiteral("b:Integer"), QStringLiteral("--csv"), plain, QStringLiteral("a + b")},
              {}, 0,
              QStringLiteral("{\"type\":\"Integer\",\"typeId\":10,\"null\":false,\"invalid\":false,\"value\":3,\"text\":\"3\"}\n"
                             "{\"type\":\"Integer\",\"typeId\":10,\"null\":false,\"invalid\":false,\"value\":3,\"text\":\"3\"}\n"),
              QString());
    // An expression that does not bind fails once, before any row.
    expectRun({QStringLiteral("eval"), QStringLiteral("--csv"), plain, QStringLiteral("a + c")}, {}, 3, QString(),
              QStringLiteral("zan eval: column types inferred: a Integer, b Integer\n"
                             "error: Variable [c] is not defined\na + c\n    ^\n"));
    const QString twice = writeFile(dir, QStringLiteral("twice.csv"), "a,A\n1,2\n");
    // Names are the same in any letter case, so the columns a and A would be one variable. The
    // file is refused as bad usage.
    EXPECT_EQ(runZan({QStringLiteral("eval"), QStringLiteral("--csv"), twice, QStringLiteral("a")}).status, 2);
    // A quoted field that never closes is reported where it opens; the rows before it are read.
    const QString open = writeFile(dir, QStringLiteral("open.csv"), "a\n1\n2,\"3\n4\n");
    // The first row gives 1 * 2 = 2 before the fault is met. The quotation mark is the third
    // character of the third line, which is where the report points, although the field runs on to
    // the end of the file.
    expectRun({QStringLiteral("eval"), QStringLiteral("-r"), QStringLiteral("--csv"), open, QStringLiteral("a * 2")}, {}, 5,
              QStringLiteral("2\n"),
              QStringLiteral("zan eval: column types inferred: a Integer\n"
                             "zan eval: line 3, column 3: a quoted field opens here and never closes\n"));
}

// The columns' types come from their fields (numbers add, where texts would join); the output
// may carry the input columns, as CSV or JSON lines.
TEST(ZanEval, CsvColumnTypesAndOutputs)
{
    // In the table written below, w needs an Int64 because 3000000000 does not fit in 32 bits, b
    // mixes letter cases, and d mixes dates with and without a time. The blank fields of the last
    // rows do not count against a column's type.
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("t.csv"),
                                   "i,w,f,b,d,s\n1,3000000000,2.5,true,2019-01-01,x\n-2,,0.5,False,2020-02-29 12:00:00,\"y,z\"\n"
                                   ",1,,,,\n");
    // Computes with each inferred type and joins the results with '|'. Had i and w been read as
    // texts, i + w would give 13000000000 in the first row instead of 3000000001. Adding a day to
    // 2020-02-29 gives 2020-03-01, and Not of a blank Boolean is True, since the null reads as
    // False.
    const Outcome typed = runZan({QStringLiteral("eval"), QStringLiteral("-r"), QStringLiteral("--csv"), path,
                                  QStringLiteral("String(i + w) + '|' + FloatToStr(f * 2) + '|' + String(Not b) + '|' "
                                                 "+ String(d + 1) + '|' + s")});
    EXPECT_EQ(typed.status, 0) << typed.err.toStdString();
    EXPECT_EQ(typed.err, QStringLiteral("zan eval: column types inferred: i Integer, w Int64, f Float, b Boolean, "
                                        "d DateTime, s String\n"));
    // A null operand of an operator reads as zero, as a row alone gives: 0 + 1, day 0 + 1.
    EXPECT_EQ(typed.out, QStringLiteral("3000000001|5|False|2019-01-02|x\n"
                                        "-2|1|True|2020-03-01 12:00:00|y,z\n1|0|True|1899-12-31|\n"));
    // --var still declares a column's type.
    expectRun({QStringLiteral("eval"), QStringLiteral("-r"), QStringLiteral("--var"), QStringLiteral("i:String"),
               QStringLiteral("--var"), QStringLiteral("f:String"), QStringLiteral("--output"), QStringLiteral("csv"),
               QStringLiteral("--keep"), QStringLiteral("s,I"), QStringLiteral("--csv"), path, QStringLiteral("i + f")},
              {}, 0, QStringLiteral("s,i,result\nx,1,12.5\n\"y,z\",-2,-20.5\n,,\n"),
              QStringLiteral("zan eval: column types inferred: w Int64, b Boolean, d DateTime, s String\n"));
    // Errors in JSON lines take the place of result, while the kept columns remain, so the failing
    // row can still be recognized. 3000000000 div 1 stays whole; in the second row w is blank, so
    // 0 div -2 is 0; in the third i is blank, so the divisor is 0. A blank Integer is kept as
    // null, a blank String as an empty text.
    const Outcome lines = runZan({QStringLiteral("eval"), QStringLiteral("--output"), QStringLiteral("jsonl"),
                                  QStringLiteral("--keep"), QStringLiteral("i,s"), QStringLiteral("--csv"), path,
                                  QStringLiteral("w div i")});
    EXPECT_EQ(lines.status, 5);
    EXPECT_EQ(lines.out, QStringLiteral("{\"i\":1,\"s\":\"x\",\"result\":3000000000}\n"
                                        "{\"i\":-2,\"s\":\"y,z\",\"result\":0}\n"
                                        "{\"i\":null,\"s\":\"\",\"error\":\"Divide by Zero\"}\n"));
    EXPECT_TRUE(lines.err.contains(QStringLiteral("row 3 (line 4): error: Divide by Zero"))) << lines.err.toStdString();
    // An output form that does not exist, and a column to keep that the file does not have.
    for (const auto& bad : {words({"--output", "xml"}), words({"--keep", "nothing", "--output", "csv"})}) {
        SCOPED_TRACE(bad.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(runZan(QStringList{QStringLiteral("eval")} + bad + QStringList{QStringLiteral("--csv"), path,
                                                                               QStringLiteral("i")})
                      .status,
                  2);
    }
}

// The caret is placed by columns on the screen, not by characters. In '中文' + x the string takes 1
// + 4 + 1 columns and " + " three more, so nine blanks stand before the caret although only seven
// characters do. With the combining accent the string has four code points but three columns,
// which gives six blanks.
TEST(ZanEval, CaretByDisplayWidth)
{
    const Failed cases[] = {
        // Wide characters take two columns, a combining mark none.
        {{"eval", "'中文' + x"}, 3, "", "error: Variable [x] is not defined\n'中文' + x\n         ^\n"},
        {{"eval", "'😀' + x"}, 3, "", "error: Variable [x] is not defined\n'😀' + x\n       ^\n"},
        {{"eval", "'e\xcc\x81' + x"}, 3, "", "error: Variable [x] is not defined\n'e\xcc\x81' + x\n      ^\n"},
        {{"eval", "'ｘ' + x"}, 3, "", "error: Variable [x] is not defined\n'ｘ' + x\n       ^\n"},
    };
    for (const Failed& c : cases)
        expectFailed(c);

    // A long line is shown as a window of about 80 columns around the caret.
    const QString expression = QStringLiteral("'%1' + x + '%2'").arg(QString(200, QLatin1Char('a')), QString(200, QLatin1Char('b')));
    const Outcome run = runZan({QStringLiteral("eval"), expression});
    EXPECT_EQ(run.status, 3);
    const QStringList lines = run.err.split(QLatin1Char('\n'));
    // The message, the shown part of the expression and the caret's line must be there before they
    // are indexed.
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("...aaa"))) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral("bbb..."))) << lines.at(1).toStdString();
    // 80 columns and the three dots at either end make 86.
    EXPECT_LE(lines.at(1).size(), 86);
    const int caret = lines.at(2).indexOf(QLatin1Char('^'));
    // The caret must still match the text once the line is cut: from its column on, the window has
    // to read x and what follows it. This part is plain ASCII, so an index in the string equals a
    // column.
    EXPECT_EQ(lines.at(1).mid(caret, 5), QStringLiteral("x + '"));
    // Keeps the caret near the middle of the window, so there is context on both sides of the
    // fault.
    EXPECT_TRUE(caret > 30 && caret < 50) << caret;
}

TEST(ZanEval, HintForComparisonsInsideAndOr)
{
    // And binds before <, so this reads as (1 < (2 And 3)) < 4. The first comparison gives a
    // Boolean and the second < gets a Boolean and an Integer, for which it has no overload. That
    // is why the caret stands under the second <, at offset 12, and why the hint names these
    // operand types.
    expectFailed({{"eval", "1 < 2 And 3 < 4"},
                  3,
                  "",
                  "error: Function [<] parameter does not match\n1 < 2 And 3 < 4\n            ^\n"
                  "hint: And binds tighter than < in this language; put each comparison in parentheses: "
                  "(a < b) And (c < d)\n"
                  "hint: < was given (Boolean, Integer); it takes Integer < Integer; Int64 < Int64; UInt64 < UInt64; "
                  "Float < Float; DateTime < DateTime and 1 more\n"});
    // Grouped as it should be, or an error of another kind: no hint.
    expectPrinted({{"eval", "(1 < 2) And (3 < 4)"}, "True : Boolean"});
    // y is undefined, so this also fails with status 3, but its comparisons are already in
    // parentheses and the advice about And would mislead.
    const Outcome run = runZan(words({"eval", "(1 < 2) And (3 < y)"}));
    EXPECT_EQ(run.status, 3);
    EXPECT_FALSE(run.err.contains(QStringLiteral("hint"))) << run.err.toStdString();
}

TEST(ZanTree, Json)
{
    // A node's position is where its own token starts, not where its operands begin: + is at 2 and
    // * at 6. Leaves have an empty children array rather than none, so a reader can walk the tree
    // without a special case.
    const Outcome run = runZan(words({"tree", "--json", "--var", "a:Integer", "a + 2 * 3"}));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              QStringLiteral("{\"kind\":\"binary\",\"token\":\"+\",\"type\":\"Integer\",\"typeId\":10,\"position\":2,\"children\":["
                             "{\"kind\":\"var\",\"token\":\"a\",\"type\":\"Integer\",\"typeId\":10,\"position\":0,\"children\":[]},"
                             "{\"kind\":\"binary\",\"token\":\"*\",\"type\":\"Integer\",\"typeId\":10,\"position\":6,\"children\":["
                             "{\"kind\":\"const\",\"token\":\"2\",\"type\":\"Integer\",\"typeId\":10,\"position\":4,\"children\":[]},"
                             "{\"kind\":\"const\",\"token\":\"3\",\"type\":\"Integer\",\"typeId\":10,\"position\":8,\"children\":[]}]}]}\n"));
    // Deep trees nest as deep; a function's parameters are its children in order.
    const Outcome deep = runZan(words({"tree", "--json", "((1 + 2) * (3 - 4)) / -(5)"}));
    EXPECT_EQ(deep.status, 0);
    const QJsonObject root = QJsonDocument::fromJson(deep.out.toUtf8()).object();
    EXPECT_EQ(root.value("token").toString(), QStringLiteral("/"));
    const QJsonArray children = root.value("children").toArray();
    // Guards the two at() calls below.
    ASSERT_EQ(children.size(), 2);
    // The path goes from / to its first operand *, and from there to the second operand, the 3 -
    // 4. The parentheses leave no nodes of their own.
    EXPECT_EQ(children.at(0).toObject().value("children").toArray().at(1).toObject().value("token").toString(),
              QStringLiteral("-"));
    EXPECT_EQ(children.at(1).toObject().value("kind").toString(), QStringLiteral("prefix"));
    // A tree that cannot be bound gives the same error object as eval, with the same keys.
    expectRun(words({"tree", "--json", "x"}), {}, 3,
              QStringLiteral("{\"error\":\"Variable [x] is not defined\",\"position\":0,\"kind\":\"undefinedVariable\","
                             "\"length\":1,\"suggestions\":[],\"operandTypes\":[],\"overloads\":[],\"hints\":[]}\n"),
              QString());
}

// A long chain's text grows with its nodes: nodes deeper than a limit are indented as deep as
// it and numbered with their depth (indenting each by its depth would write the square).
TEST(ZanTree, LongChainIndentedUpToALimit)
{
    // 20000 operands make 19999 additions, each holding the sum so far as its left operand. The
    // tree is thus 19999 levels deep, and it has 19999 + 20000 = 39999 nodes, one to a line.
    QStringList terms;
    for (int i = 0; i < 20000; ++i)
        terms << QStringLiteral("a");
    const Outcome run = runZan(words({"tree", "--var", "a:Integer", "-"}), terms.join(QStringLiteral(" + ")).toUtf8());
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2 * 20000 - 1);
    // The left operand comes first, so near the top line n is the addition at depth n. Depth 40 at
    // two blanks a level gives 80 blanks, the deepest indentation used.
    EXPECT_EQ(lines.at(40), QString(80, QLatin1Char(' ')) + QStringLiteral("binary + : Integer"));
    // One level further the blanks stay at 80 and the depth is written out instead.
    EXPECT_EQ(lines.at(41), QString(80, QLatin1Char(' ')) + QStringLiteral("[41] binary + : Integer"));
    // The first operand of the whole chain, at its deepest point.
    EXPECT_TRUE(lines.contains(QString(80, QLatin1Char(' ')) + QStringLiteral("[19999] var a : Integer")));
    // Bounds the average line. Indented by its full depth, a node would take about 20000 blanks on
    // average, far beyond 200.
    EXPECT_LT(run.out.size(), 200 * lines.size());
}

// The same table is expected in both languages except for the catalog and the description; the
// column heads stay English. The Chinese catalog name is shorter on the screen than the English
// one, so the columns after it move, and they are padded by display width. A language's name is
// accepted in other spellings, such as zh-cn.
TEST(ZanLanguages, CatalogueSelectedByLang)
{
    const Printed cases[] = {
        {{"--lang", "en", "functions", "mod"},
         "NAME  KIND    PRIORITY  SIGNATURE        RESULT   ALIAS  CATALOG               PARAMETERS  DESCRIPTION\n"
         "mod   binary  50        Int64 mod Int64  Integer  %      Arithmetic Operators  -           Remainder"},
        // English without --lang; columns padded by display width.
        {{"functions", "mod"},
         "NAME  KIND    PRIORITY  SIGNATURE        RESULT   ALIAS  CATALOG               PARAMETERS  DESCRIPTION\n"
         "mod   binary  50        Int64 mod Int64  Integer  %      Arithmetic Operators  -           Remainder"},
        {{"--lang", "zh_CN", "functions", "mod"},
         "NAME  KIND    PRIORITY  SIGNATURE        RESULT   ALIAS  CATALOG     PARAMETERS  DESCRIPTION\n"
         "mod   binary  50        Int64 mod Int64  Integer  %      算术运算符  -           取余"},
        // --lang may follow the command.
        {{"functions", "--lang", "zh_CN", "mod"},
         "NAME  KIND    PRIORITY  SIGNATURE        RESULT   ALIAS  CATALOG     PARAMETERS  DESCRIPTION\n"
         "mod   binary  50        Int64 mod Int64  Integer  %      算术运算符  -           取余"},
        {{"--lang", "zh-cn", "eval", "-r", "1 + 1"}, "2"},
    };
    for (const Printed& c : cases)
        expectPrinted(c);
    // Status, position and marker do not depend on the language; just the wording does. A misspelt
    // function name gets a suggestion as a variable does.
    const Failed failed[] = {
        // The engine's messages and the tool's own texts (error:, hint:) alike.
        {{"--lang", "zh_CN", "eval", "1 div 0"}, 5, "", "错误：除数为零\n1 div 0\n  ^\n"},
        {{"--lang", "zh_CN", "eval", "1 +"}, 3, "", "错误：无效的表达式，缺少操作数\n1 +\n   ^\n"},
        {{"eval", "--lang", "zh_CN", "Sqrtt(1)"}, 3, "",
         "错误：无效的标识符[Sqrtt]: 未知的函数 [Sqrtt]\nSqrtt(1)\n^~~~~\n提示：您是否要写 Sqrt？\n"},
        // English keeps the messages as the engine raises them.
        {{"--lang", "en", "eval", "x"}, 3, "", "error: Variable [x] is not defined\nx\n^\n"},
    };
    for (const Failed& c : failed)
        expectFailed(c);
    // The message lists the languages there are. It is in English, as no other language could be
    // chosen.
    const Outcome unknown = runZan(words({"--lang", "fr", "eval", "1"}));
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.err.startsWith(QStringLiteral("zan: Unknown language fr (the languages are en, zh_CN)\n")))
        << unknown.err.toStdString();

    // Without --lang the environment decides, as gettext reads it; what the tool does not
    // have, and the C locale, leave English.
    const struct {
        // NAME=value pairs with commas between them, which leaves the colon free for a LANGUAGE
        // list. In fr:zh_CN the tool does not have the first language, so the second is used, and
        // a bare zh is enough to find zh_CN.
        const char* environment;
        const char* first;
    } environments[] = {
        {"LANG=zh_CN.UTF-8", "错误"},         {"LC_MESSAGES=zh_CN.UTF-8", "错误"}, {"LC_ALL=zh_CN", "错误"},
        {"LANG=en_US.UTF-8,LANGUAGE=fr:zh_CN", "错误"}, {"LANG=en_US.UTF-8,LANGUAGE=zh", "错误"},
        {"LANG=fr_FR.UTF-8", "error"},        {"LANGUAGE=zh_CN", "error"}, // the C locale (LANG=C.UTF-8) ignores LANGUAGE
    };
    for (const auto& e : environments) {
        // A failing expression is run because its first word, the translated "error", tells which
        // language was chosen.
        const Outcome run = runZan(words({"eval", "1 div 0"}), {}, QString::fromLatin1(e.environment).split(QLatin1Char(',')));
        EXPECT_TRUE(run.err.startsWith(QString::fromUtf8(e.first))) << e.environment << ": " << run.err.toStdString();
    }

    // Every catalog and description reads translated: none of the keys' odd English is left.
    for (const char* lang : {"en", "zh_CN"}) {
        const Outcome run = runZan(words({"--lang", lang, "functions", "--json"}));
        EXPECT_EQ(run.status, 0);
        // array() returns a value of its own, which the loop keeps alive after the document it
        // came from is gone.
        for (const QJsonValue& each : QJsonDocument::fromJson(run.out.toUtf8()).array()) {
            const QJsonObject object = each.toObject();
            const QString catalog = object.value("catalog").toString();
            EXPECT_NE(catalog, QStringLiteral("RandomRange Function")) << lang;
            // The check above holds for both languages; those below look for Chinese characters
            // and would fail on English texts.
            if (QLatin1String(lang) != QLatin1String("zh_CN"))
                continue;
            // The range U+4E00 to U+9FFF holds the common Chinese characters, so one of them is
            // enough to tell a translated text from a key left as it was.
            static const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
            EXPECT_TRUE(catalog.contains(chinese)) << catalog.toStdString();
            const QString description = object.value("description").toString();
            // An operator or function may have no description, but its catalog, checked above,
            // must have a Chinese name.
            EXPECT_TRUE(description.isEmpty() || description.contains(chinese)) << description.toStdString();
        }
    }
}

TEST(ZanPlugins, LoadedForAnyCommand)
{
    // The path comes from the build as a macro, like that of the tool itself.
    const char* plugin = ZAN_TEST_PLUGIN_A; // registers PluginAnswer(), 42
    expectPrinted({{"--plugin", plugin, "eval", "PluginAnswer() + 1"}, "43 : Integer"});
    // format writes the function by the letter case it was registered with and without its empty
    // parentheses. It can do so only because the plug-in is loaded for this command as well.
    expectPrinted({{"--plugin", plugin, "--lang", "en", "format", "pluginanswer()*2"}, "PluginAnswer * 2"});
    // The option may be repeated, and both files are then loaded into one run: the expression uses
    // a function from each.
    expectPrinted({{"--plugin", plugin, "--plugin", ZAN_TEST_PLUGIN_B, "eval", "PluginAnswer() + PluginLower()"},
                   "84 : Integer"});
    const Outcome listed = runZan(words({"--plugin", plugin, "functions", "PluginAnswer"}));
    EXPECT_EQ(listed.status, 0);
    EXPECT_TRUE(listed.out.contains(QLatin1String("PluginAnswer"))) << listed.out.toStdString();
    // Without it the function is unknown; a file that cannot be loaded is bad usage, with why.
    EXPECT_EQ(runZan(words({"eval", "PluginAnswer()"})).status, 3);
    // --plugin may follow the command too.
    expectPrinted({{"eval", "--plugin", plugin, "PluginAnswer()"}, "42 : Integer"});
    // The path is reported as it was given. Just the start is compared, so text may follow the
    // message.
    const Outcome missing = runZan(words({"--plugin", "no-such-plugin.so", "eval", "1"}));
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(missing.err.startsWith(QLatin1String("zan: Plug-in file [no-such-plugin.so] does not exist\n")))
        << missing.err.toStdString();
}

// Each synopsis is written from the command's declared options: an option by its shortest name,
// alternatives in one pair of brackets, repeatable ones with "...", the options that stand for
// the arguments beside them, the help and version options left out.
TEST(ZanManual, SynopsesFromTheDeclarations)
{
    const struct {
        // An empty string stands for zan itself, without a command.
        const char* command;
        const char* usage;
    } cases[] = {
        {"", "Usage: zan [--lang LANG] [--plugin FILE]... COMMAND [ARGS]..."},
        {"eval", "Usage: zan eval [--json | -r] [-e] [--rename OLD=NEW]... [--output values|csv|jsonl] [--keep COL,...] "
                 "[--simplify] [--ansi-nulls] [--max-list-items N] [--var NAME:TYPE[=TEXT]]... "
                 "[--function NAME:RESULT(TYPES)]... (EXPR | --lines | -f FILE | --csv FILE EXPR)"},
        {"functions", "Usage: zan functions [--json] [--catalog NAME] [NAME]"},
        {"repl", "Usage: zan repl [--ansi-nulls] [--max-list-items N] [--var NAME:TYPE[=TEXT]]... "
                 "[--function NAME:RESULT(TYPES)]..."},
        {"complete", "Usage: zan complete [--json] [--ansi-nulls] [--max-list-items N] [--var NAME:TYPE[=TEXT]]... TEXT [CURSOR]"},
    };
    for (const auto& c : cases) {
        // Tests the first character: for the empty name it is the terminating NUL, and the general
        // help is asked for.
        const Outcome help = runZan(*c.command ? words({c.command, "--help"}) : words({"--help"}));
        // Compares the first line of the help alone, so a synopsis has to stay on one line however
        // long it gets.
        EXPECT_EQ(help.out.section(QLatin1Char('\n'), 0, 0), QLatin1String(c.usage)) << c.command;
    }
    // The man page writes the same synopses, names bold and values italic.
    EXPECT_TRUE(runZan(words({"--man-page"}))
                    .out.contains(QLatin1String(".B zan functions\n[\\fB\\-\\-json\\fR] [\\fB\\-\\-catalog\\fR "
                                                "\\fINAME\\fR] [\\fINAME\\fR]\n")));
}

TEST(ZanManual, ManPageAndCompletions)
{
    // The page is checked for its title line, for sections of two commands, for an option with its
    // value and for the exit statuses. In roff a hyphen that is to be typed is written \-, which
    // is why the options appear with backslashes.
    const Outcome man = runZan(words({"--man-page"}));
    EXPECT_EQ(man.status, 0);
    EXPECT_TRUE(man.out.startsWith(QStringLiteral(".TH ZAN 1"))) << man.out.left(80).toStdString();
    for (const char* text : {".SS \"zan eval\"", ".SS \"zan repl\"", "\\fB\\-\\-csv\\fR \\fIFILE\\fR", ".SH EXIT STATUS"})
        EXPECT_TRUE(man.out.contains(QLatin1String(text))) << text;
    // A line starting with a dot would be read as a request.
    for (const QString& line : man.out.split(QLatin1Char('\n')))
        EXPECT_FALSE(line.startsWith(QStringLiteral(". "))) << line.toStdString();

    // These two loops differ in nothing but their texts: sections for examples and related pages,
    // an example of -e and the variable that chooses the language.
    for (const char* text : {".SH EXAMPLES", ".SH SEE ALSO", "zan eval \\-e", "LC_MESSAGES"})
        EXPECT_TRUE(man.out.contains(QLatin1String(text))) << text;

    // The bash completion answers commands, options, type words after --var NAME: and languages,
    // given what bash gives it: the line up to the cursor, and the words split also at the
    // characters of COMP_WORDBREAKS (':' among them unless the user took it out), whose last one
    // the replies replace.
    QTemporaryDir dir;
    // The script is taken from the tool itself and saved to a file, so that a real bash can source
    // it below.
    const QString script = writeFile(dir, QStringLiteral("zan.bash"), runZan(words({"--completion", "bash"})).out.toUtf8());
    struct Case {
        const char* line;
        const char* words; // as bash splits the line
        // The value of COMP_WORDBREAKS. With ':' in it bash has already split x:Int into three
        // words, and a reply replaces Int alone, hence "Integer". Without it the last word is the
        // whole x:Int, and the replies must repeat "x:".
        const char* breaks;
        // The replies in the order they are given, with a blank between them.
        const char* expected;
    };
    const char* const defaultBreaks = "\"'><=;|&(:";
    const Case cases[] = {
        {"zan e", "zan e", defaultBreaks, "eval"},
        {"zan eval --cs", "zan eval --cs", defaultBreaks, "--csv"},
        {"zan eval --var x:Int", "zan eval --var x : Int", defaultBreaks,
         "Integer Interface Int64 IntegerList InterfaceList Int64List"},
        {"zan eval --var x:", "zan eval --var x :", defaultBreaks, "Integer Float String Boolean DateTime Interface Int64 "
                                                                    "Blob GUID UInt64 IntegerList FloatList StringList "
                                                                    "BooleanList DateTimeList InterfaceList Int64List "
                                                                    "GUIDList UInt64List"},
        {"zan eval --var x:Int", "zan eval --var x:Int", "\"'><=;|&(",
         "x:Integer x:Interface x:Int64 x:IntegerList x:InterfaceList x:Int64List"},
        {"zan --lang z", "zan --lang z", defaultBreaks, "zh_CN"},
        {"zan --lang en f", "zan --lang en f", defaultBreaks, "format functions"},
        {"zan tree --j", "zan tree --j", defaultBreaks, "--json"},
        {"zan eval ", "zan eval ''", defaultBreaks, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        QProcess bash;
        // Stands in for what bash does when Tab is pressed. The cursor is put at the end of the
        // line, the words become an array and the last of them is the current one. A word written
        // as '' gives an empty last word, as after a trailing blank. COMPREPLY[*] joins the
        // replies into one line. All four texts go in with one arg call, so a marker inside one of
        // them would not be replaced. A quotation mark among the break characters is closed,
        // escaped and reopened.
        const QString code = QStringLiteral("source '%1'; COMP_LINE='%2'; COMP_POINT=${#COMP_LINE}; COMP_WORDBREAKS='%3'; "
                                            "COMP_WORDS=(%4); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                                            "_zan; echo \"${COMPREPLY[*]}\"")
                                 .arg(script, QLatin1String(c.line), QString::fromLatin1(c.breaks).replace(QStringLiteral("'"), QStringLiteral("'\\''")),
                                      QLatin1String(c.words));
        bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), code});
        bash.waitForFinished();
        // trimmed() takes off echo's line break, so no replies compare equal to an empty string.
        EXPECT_EQ(QString::fromUtf8(bash.readAllStandardOutput()).trimmed(), QLatin1String(c.expected))
            << bash.readAllStandardError().toStdString();
    }
    const Outcome zsh = runZan(words({"--completion", "zsh"}));
    EXPECT_EQ(zsh.status, 0);
    EXPECT_TRUE(zsh.out.startsWith(QStringLiteral("#compdef zan\n")));
    // A shell without a completion script is bad usage.
    EXPECT_EQ(runZan(words({"--completion", "fish"})).status, 2);
}

// Standard input as EXPR when there is none; --lines - and # comments; -e; raw text on one line.
TEST(ZanEval, InputsStatusesAndRawLines)
{
    // With no EXPR at all the whole of standard input is one expression, as with "-".
    expectRun(words({"eval"}), "2 * 3\n", 0, QStringLiteral("6 : Integer\n"), QString());
    // A line whose first character after blanks is # is skipped like a blank one. The "-" names
    // standard input for --lines and is not taken for an expression.
    expectRun(words({"eval", "--lines", "-"}), "# totals\n1 + 2\n   # indented\n\n'a' + 'b'\n", 0,
              QStringLiteral("3 : Integer\n'ab' : String\n"), QString());
    // The status of the first line that failed; a runtime error after an expression error.
    expectRun(words({"eval", "--lines"}), "1 div 0\n1 +\n", 5,
              QStringLiteral("error: Divide by Zero\nerror: Invalid expression. Operand is expected\n"),
              QStringLiteral("line 1: error: Divide by Zero\n1 div 0\n  ^\n"
                             "line 2: error: Invalid expression. Operand is expected\n1 +\n   ^\n"));
    // With -e the status tells the result: 1 for False or null, 0 for other values, the number 0
    // among them. With several lines the last result decides, so False then True gives 0. An
    // expression that fails keeps its own status, 3 for the undefined x.
    const struct {
        std::initializer_list<const char*> args;
        QByteArray input;
        int status;
    } statuses[] = {
        {{"eval", "-e", "1 > 2"}, {}, 1},
        {{"eval", "-e", "NullInteger"}, {}, 1},
        {{"eval", "--exit-status", "1 < 2"}, {}, 0},
        {{"eval", "-e", "0"}, {}, 0}, // only False and null
        {{"eval", "-e", "--lines"}, "True\nFalse\n", 1}, // the last result
        {{"eval", "-e", "--lines"}, "False\nTrue\n", 0},
        {{"eval", "-e", "x"}, {}, 3},
    };
    for (const auto& c : statuses) {
        SCOPED_TRACE(words(c.args).join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(runZan(words(c.args), c.input).status, c.status);
    }
    // A line break inside a text is written as \n and a carriage return as \r, so one result stays
    // on one line. A backslash is doubled, so the escapes can be told from a backslash in the
    // text: C:\dir and a carriage return print as C:\\dir\r.
    const Printed raw[] = {
        {{"eval", "-r", "'a' + Chr(10) + 'b'"}, "a\\nb"},
        {{"eval", "-r", "'C:\\dir' + Chr(13)"}, "C:\\\\dir\\r"},
        {{"eval", "-r", "List('a', 'b' + Chr(10))"}, "'a', 'b\\n'"},
    };
    for (const Printed& c : raw)
        expectPrinted(c);
}

// The hints of a tree that evaluates, on standard error; --rename and quoted names reach a
// variable that a parameterless function hides; near names include the CSV's columns.
TEST(ZanEval, HintsAndHiddenVariables)
{
    // The pattern is valid, so the run succeeds and its result is unchanged. The hint goes to
    // standard error alone, where it does not disturb a program reading the output.
    Outcome run = runZan(words({"eval", "FormatDateTime('yyyy-mm-dd', 0) <> ''"}));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, QStringLiteral("True : Boolean\n"));
    EXPECT_EQ(run.err, QStringLiteral("hint: In the pattern 'yyyy-mm-dd', mm stands for minutes; months are MM\n"));
    // The same function with MM for months, and mm after hh for minutes, gives no hint:
    // expectPrinted requires an empty standard error. Day 0 is 1899-12-30.
    expectPrinted({{"eval", "FormatDateTime('yyyy-MM-dd hh:mm', 0)"}, "'1899-12-30 00:00' : String"});

    // The variable holds 3, yet count means the function, which gives 0 here, so the sum is 1 and
    // not 4.
    run = runZan(words({"eval", "--var", "count:Integer=3", "count + 1"}));
    EXPECT_EQ(run.out, QStringLiteral("1 : Integer\n"));
    EXPECT_EQ(run.err, QStringLiteral("hint: count here is the function Count(), not a variable: a function without "
                                      "parameters wins over a variable of its name\n"
                                      "hint: Write \"count\" for the variable count\n"));
    // In double quotation marks the name means the variable: 3 + 1 = 4. With parentheses, as in
    // the next row, the function is clearly meant, and neither form gets a hint.
    expectPrinted({{"eval", "--var", "count:Integer=3", "\"count\" + 1"}, "4 : Integer"});
    expectPrinted({{"eval", "--var", "count:Integer=3", "Count() + 1"}, "1 : Integer"});

    QTemporaryDir dir;
    const QString csv = writeFile(dir, QStringLiteral("counts.csv"), "count,max,quantity\n3,4,5\n");
    // The old name is matched in any letter case, COUNT for the column count. After renaming,
    // --var must name the new one to declare its type. The result is 3 + 4 = 7, and quantity is
    // the one column left to infer.
    expectRun({QStringLiteral("eval"), QStringLiteral("--rename"), QStringLiteral("COUNT=n"), QStringLiteral("--var"),
               QStringLiteral("n:Integer"), QStringLiteral("--var"), QStringLiteral("max:Integer"), QStringLiteral("--csv"),
               csv, QStringLiteral("n + max")},
              {}, 0, QStringLiteral("7 : Integer\n"), QStringLiteral("zan eval: column types inferred: quantity Integer\n"));
    // A --var of the old name is renamed too.
    expectRun({QStringLiteral("eval"), QStringLiteral("--rename"), QStringLiteral("count=n"), QStringLiteral("--var"),
               QStringLiteral("count:Integer"), QStringLiteral("--csv"), csv, QStringLiteral("n * 2")},
              {}, 0, QStringLiteral("6 : Integer\n"),
              QStringLiteral("zan eval: column types inferred: max Integer, quantity Integer\n"));
    // The near name comes from the file's header, not from a --var. The expression fails to bind,
    // so no row is read for a result and standard output stays empty.
    expectRun({QStringLiteral("eval"), QStringLiteral("--csv"), csv, QStringLiteral("quantty")}, {}, 3, QString(),
              QStringLiteral("zan eval: column types inferred: count Integer, max Integer, quantity Integer\n"
                             "error: Variable [quantty] is not defined\nquantty\n^~~~~~~\nhint: Did you mean quantity?\n"));
    // A --rename without '=' does not say what the new name is.
    EXPECT_EQ(runZan({QStringLiteral("eval"), QStringLiteral("--rename"), QStringLiteral("count"), QStringLiteral("--csv"),
                      csv, QStringLiteral("1")})
                  .status,
              2);

    // A date field that does not read names the forms a date-time is written in.
    const QString dates = writeFile(dir, QStringLiteral("dates.csv"), "d\n2024-13-01\n");
    run = runZan({QStringLiteral("eval"), QStringLiteral("--var"), QStringLiteral("d:DateTime"), QStringLiteral("--csv"),
                  dates, QStringLiteral("d")});
    // The value comes from a row, so this is a failed row with status 5. The same text given
    // through --var would be bad usage with status 2.
    EXPECT_EQ(run.status, 5);
    EXPECT_TRUE(run.err.endsWith(QStringLiteral("\nhint: A date-time is written 2024-01-31, 2024/1/31 or 2024年1月31日, "
                                                "with a time such as 12:30 or 12:30:15.250 after a blank, or as a time "
                                                "alone: 12:30\n")))
        << run.err.toStdString();
}

TEST(ZanComplete, CandidatesAndTheCall)
{
    // Without a cursor the end of the text is taken. A candidate's line has its name, kind and
    // type with tabs between them. The last line tells which call the cursor is in, counting its
    // arguments from 1.
    expectPrinted({{"complete", "--var", "total:Float", "Round(tot"}, "total\tvariable\tFloat\nRound, argument 1: Round(Float)"});
    expectPrinted({{"complete", "1 q", "3"}, ""});   // after an operand, operators: none starts with q
    // Binary operators are offered after an operand. A word such as mod is listed as a keyword,
    // and its type field is empty, which leaves the tab at the end.
    expectPrinted({{"complete", "1 mo", "4"}, "mod\tkeyword\t"});
    const Outcome run = runZan(words({"complete", "--json", "Copy('a', 1, Tr", "15"}));
    EXPECT_EQ(run.status, 0);
    const QJsonObject object = QJsonDocument::fromJson(run.out.toUtf8()).object();
    // The text has 15 characters and Tr starts at 13: that is the part a chosen candidate
    // replaces.
    EXPECT_EQ(object.value("start").toInt(), 13);
    EXPECT_EQ(object.value("prefix").toString(), QStringLiteral("Tr"));
    // In JSON arguments count from 0, so 2 is the third argument of Copy. The plain form above
    // counts from 1.
    EXPECT_EQ(object.value("call").toObject().value("argument").toInt(), 2);
    const QJsonArray items = object.value("items").toArray();
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.first().toObject().value("text").toString(), QStringLiteral("Trim"));
    EXPECT_EQ(items.first().toObject().value("signatures").toArray().first().toString(), QStringLiteral("Trim(String)"));
    // No text at all, a cursor at 4 where the text ends at 3, a cursor that is no number, and one
    // argument too many.
    for (const auto& args : {words({"complete"}), words({"complete", "abc", "4"}), words({"complete", "abc", "x"}),
                             words({"complete", "a", "1", "2"})}) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(runZan(args).status, 2);
    }
}

TEST(ZanUsage, HelpHasExamplesAndSeeAlso)
{
    const Outcome run = runZan(words({"eval", "--help"}));
    EXPECT_EQ(run.status, 0);
    // The first text spans three lines, so the layout of an example, with its result indented
    // below it, is checked as well.
    for (const char* text : {"Examples:\n  zan eval \"1 + 2 * 3\"\n      prints 7 : Integer", "-e, --exit-status",
                             "--rename <OLD=NEW>", "See also: the man page zan(1)"})
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(text))) << text;
    const Outcome top = runZan(words({"--help"}));
    // The general help has to explain the exit statuses, name the other commands and refer to
    // further reading.
    for (const char* text : {"Exit status: 0 done", "zan complete:", "See also:"})
        EXPECT_TRUE(top.out.contains(QString::fromUtf8(text))) << text;
    // In Chinese too, Qt's own texts of the parser included.
    const Outcome chinese = runZan(words({"--lang", "zh_CN", "eval", "--help"}));
    for (const char* text : {"用法：zan eval", "选项：", "示例：", "另见："})
        EXPECT_TRUE(chinese.out.contains(QString::fromUtf8(text))) << text;
}
