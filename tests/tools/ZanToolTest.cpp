// zan run as a process: its standard output, standard error and exit status.
#include "../support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace {

struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

// Runs zan with args, feeding input to its standard input.
Outcome runZan(const QStringList& args, const QByteArray& input = {})
{
    QProcess process;
    process.start(QStringLiteral(ZAN_TOOL), args);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    Outcome outcome;
    // A crash (a sanitizer's abort included) leaves the status at -1.
    if (process.exitStatus() == QProcess::NormalExit)
        outcome.status = process.exitCode();
    outcome.out = QString::fromUtf8(process.readAllStandardOutput());
    outcome.err = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

QStringList words(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* word : list)
        result << QString::fromUtf8(word);
    return result;
}

// A successful run: the one line it prints, nothing on standard error.
struct Printed {
    std::initializer_list<const char*> args;
    const char* line;
};

// A run that fails: its status and what it writes where.
struct Failed {
    std::initializer_list<const char*> args;
    int status;
    const char* out;
    const char* err;
};

void expectFailed(const Failed& c)
{
    const QStringList args = words(c.args);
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
    EXPECT_EQ(run.err, QString());
}

} // namespace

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
    };
    for (const Printed& c : cases)
        expectPrinted(c);
}

// A conditional call: only the chosen value is evaluated, and the result has its own type.
TEST(ZanEval, EvaluatesConditionalCalls)
{
    expectPrinted({{"eval", "IIF(1 > 2, 'a', 'b')"}, "'b' : String"});
    expectPrinted({{"eval", "IIF(True, 1, 1 div 0)"}, "1 : Integer"});
}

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
        {{"eval", "--var", "Count:iNtEgEr=4", "--var", "count:Integer=6", "COUNT"}, "6 : Integer"},
    };
    for (const Printed& c : cases)
        expectPrinted(c);
}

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
    Outcome run = runZan(words({"eval", "--var", "x:Integer=4", "-"}), "x *\n  (2 + 1)\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, QStringLiteral("12 : Integer\n"));

    // The caret points into the line that holds the position.
    run = runZan(words({"eval", "-"}), "1 +\n\t2 *\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, QString());
    EXPECT_EQ(run.err, QStringLiteral("error: Invalid expression. Operand is expected\n\t2 *\n\t   ^\n"));
}

TEST(ZanEval, Errors)
{
    const Failed cases[] = {
        {{"eval", "1 +"}, 1, "", "error: Invalid expression. Operand is expected\n1 +\n   ^\n"},
        {{"eval", "x + 1"}, 1, "", "error: Variable [x] is not defined\nx + 1\n^\n"},
        {{"eval", "--var", "x:Integer=1", "x + yy"}, 1, "", "error: Variable [yy] is not defined\nx + yy\n    ^\n"},
        {{"eval", "--var", "x:Integer=abc", "x"}, 1, "", "error: 'abc' is not a valid integer value\n"},
        {{"eval", "--json", "1 +"}, 1, R"({"error":"Invalid expression. Operand is expected","position":3})"
                                    "\n", ""},
        {{"eval", "--json", "x + 1"}, 1, R"({"error":"Variable [x] is not defined","position":0})"
                                      "\n", ""},
        {{"eval", "--json", "--var", "x:Integer=abc", "x"}, 1, R"({"error":"'abc' is not a valid integer value","position":-1})"
                                                            "\n", ""},
    };
    for (const Failed& c : cases)
        expectFailed(c);
}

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
        {"eval", "-1"},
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
        EXPECT_EQ(run.out, QString());
        EXPECT_TRUE(run.err.contains(QStringLiteral("Usage: zan"))) << run.err.toStdString();
    }
}

TEST(ZanUsage, HelpAndVersion)
{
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
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("zan "))) << run.out.toStdString();
}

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
    };
    for (const Printed& c : cases)
        expectPrinted(c);

    const Outcome run = runZan(words({"format", "-"}), "a *\n  (b+1)\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, QStringLiteral("a * (b + 1)\n"));
}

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
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("NAME"))) << lines.first().toStdString();
    for (const char* word : {"KIND", "PRIORITY", "RESULT", "ALIAS", "CATALOG", "PARAMETERS", "DESCRIPTION"})
        EXPECT_TRUE(lines.first().contains(QLatin1String(word))) << word;

    // Every overload of a name or alias, operators included.
    run = runZan(words({"functions", "+"}));
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.contains(QRegularExpression(QStringLiteral("\\n\\+ +prefix +80 +Integer "))));
    EXPECT_TRUE(run.out.contains(QRegularExpression(QStringLiteral("\\n\\+ +binary +30 +Float "))));
    EXPECT_FALSE(run.out.contains(QStringLiteral("\n-")));

    run = runZan(words({"functions", "--json", "%"}));
    EXPECT_EQ(run.status, 0);
    const QJsonArray listed = QJsonDocument::fromJson(run.out.toUtf8()).array();
    ASSERT_FALSE(listed.isEmpty()) << run.out.toStdString();
    QStringList found;
    for (const QJsonValue& each : listed) {
        const QJsonObject object = each.toObject();
        found << QStringLiteral("%1/%2/%3/%4/%5")
                     .arg(object.value("name").toString(), object.value("alias").toString(),
                          object.value("kind").toString())
                     .arg(object.value("priority").toInt())
                     .arg(object.value("resultType").toString());
        for (const char* key : {"catalog", "parameters", "description", "resultTypeId", "abstract"})
            EXPECT_TRUE(object.contains(QLatin1String(key))) << key;
    }
    // The postfix per cent, and the remainder whose alias is %.
    EXPECT_TRUE(found.contains(QStringLiteral("%//postfix/70/Float"))) << found.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(found.contains(QStringLiteral("mod/%/binary/50/Integer"))) << found.join(QLatin1Char(' ')).toStdString();

    run = runZan(words({"functions", "--catalog", "logical operator"}));
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.contains(QRegularExpression(QStringLiteral("\\nAnd +binary +40 +Boolean +&& "))));
    EXPECT_FALSE(run.out.contains(QRegularExpression(QStringLiteral("\\n\\+ "))));
}

TEST(ZanCommands, ErrorsAndUsage)
{
    const Failed cases[] = {
        {{"format", "1 +"}, 1, "", "error: Invalid expression. Operand is expected\n1 +\n   ^\n"},
        {{"format", "--simplify", "a + 1"}, 1, "", "error: Variable [a] is not defined\na + 1\n^\n"},
        {{"format", "--simplify", "2 * (1 div 0)"}, 1, "", "error: Divide by Zero\n"},
        {{"tree", "x"}, 1, "", "error: Variable [x] is not defined\nx\n^\n"},
        {{"eval", "--simplify", "1 div 0"}, 1, "", "error: Divide by Zero\n"},
        {{"eval", "--json", "--simplify", "1 div 0"}, 1, "{\"error\":\"Divide by Zero\",\"position\":-1}\n", ""},
        {{"functions", "nothing"}, 1, "", "error: No operator or function named 'nothing' is registered\n"},
        {{"functions", "--json", "--catalog", "nothing"}, 1,
         "{\"error\":\"No operator or function is registered in catalog 'nothing'\",\"position\":-1}\n", ""},
    };
    for (const Failed& c : cases)
        expectFailed(c);
    for (const auto& args : {words({"format"}), words({"tree", "1", "2"}), words({"functions", "a", "b"}),
                             words({"tree", "--json", "1"}), words({"format", "--var", "x", "1"})}) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const Outcome run = runZan(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.contains(QStringLiteral("Usage: zan ") + args.first())) << run.err.toStdString();
    }
}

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
