// zan eval with functions declared on the command line (--function), run as a process.
#include "../support/TestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Standard output and error of zan run with args, and its exit status.
QString runZan(const QStringList& args)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // These variables take precedence over LANG for messages. Left in place, a translated system
    // would change the error texts that the tests compare.
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        environment.remove(QLatin1String(variable));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    // The arguments go to the program as a list without a shell, so parentheses, quotes and spaces
    // arrive unchanged.
    process.start(QStringLiteral(ZAN_TOOL), args);
    process.waitForFinished(60000);
    const QString out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    // Only the first line of the error output is kept, so text printed after the message does not
    // affect the comparison.
    const QString err = QString::fromUtf8(process.readAllStandardError()).section(QLatin1Char('\n'), 0, 0);
    // Output and error go in with one call, so a percent sign with a digit in the output is not
    // taken for a place marker.
    return QStringLiteral("%1|%2|%3").arg(process.exitCode()).arg(out, err);
}

TEST(ZanFunctionOptionTest, DeclaredFunctionsBindToTheirResultType)
{
    // The declared functions have no body, so a call gives null of the declared type. Exit status
    // 0 stands for success, 3 for an error in the expression and 2 for a refused declaration;
    // those last cases use the valid expression 1, so only the declaration can be at fault.
    const struct {
        QStringList args;
        QString expected;
    } cases[] = {
        {{"eval", "--function", "Tax:Float(Float,Integer)", "Tax(1.5, 2)"}, "0|NullFloat : Float|"},
        {{"eval", "--json", "--function", "Pairs:String(String,Any...)", "Pairs('a', 1, 'b', 2.5)"},
         R"(0|{"type":"String","typeId":12,"null":true,"invalid":false,"value":null,"text":""}|)"},
        {{"tree", "--function", "Now2:DateTime()", "Now2() + 1"},
         "0|binary + : DateTime\n  function Now2 : DateTime\n  const 1 : Integer|"},
        {{"eval", "--function", "Tax:Float(Float,Integer)", "Tax(1.5)"},
         "3||error: Function [Tax] parameter does not match"},
        {{"eval", "--function", "1a:Integer()", "1"},
         "2||zan eval: --function '1a:Integer()': Error [1a], Function Name can only start with alpha / underscore"},
        {{"eval", "--function", "F:Integer(Foo)", "1"}, "2||zan eval: --function 'F:Integer(Foo)': unknown data type 'Foo'"},
        {{"eval", "--function", "F:Integer", "1"}, "2||zan eval: --function 'F:Integer': expected NAME:RESULT(TYPES)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runZan(c.args), c.expected) << qPrintable(c.args.join(QLatin1Char(' ')));
}

} // namespace
