// zan: the engine's command-line tool. The top-level parser finds the command; each command
// declares its own options on a parser of its own and reads the arguments after its name.
#include "ZanHost.h"
#include "ZanOutput.h"
#include "ZanTypes.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <functional>

namespace {

struct Command {
    const char* name;
    const char* synopsis; // the usage after "zan NAME"
    const char* summary;
    void (*declare)(QCommandLineParser& parser);
    int (*run)(const Command& command, const QCommandLineParser& parser);
};

QString usageLine(const Command& command)
{
    return QStringLiteral("Usage: zan %1 %2").arg(QLatin1String(command.name), QLatin1String(command.synopsis));
}

// Bad usage: the fault, the usage line and where to read more, on standard error; status 2.
int usageError(const QString& prefix, const QString& fault, const QString& usage)
{
    zanWriteLine(stderr, QStringLiteral("%1: %2\n%3\nRun '%1 --help' for more.").arg(prefix, fault, usage));
    return 2;
}

int usageError(const Command& command, const QString& fault)
{
    return usageError(QStringLiteral("zan ") + QLatin1String(command.name), fault, usageLine(command));
}

// Qt's help text with its first line (usage with the program's path) replaced by usage.
QString helpWithUsage(const QCommandLineParser& parser, const QString& usage)
{
    const QString text = parser.helpText().trimmed();
    return usage + text.mid(text.indexOf(QLatin1Char('\n')));
}

const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));

// The expression commands: eval, format, tree

const QString jsonOption = QStringLiteral("json");
const QString ansiNullsOption = QStringLiteral("ansi-nulls");
const QString varOption = QStringLiteral("var");
const QString functionOption = QStringLiteral("function");
const QString simplifyOption = QStringLiteral("simplify");
const QString catalogOption = QStringLiteral("catalog");

// --ansi-nulls, --var and EXPR, which every expression command reads the same way.
void declareExpression(QCommandLineParser& parser)
{
    parser.addOption({ansiNullsOption,
                      QStringLiteral("Evaluate with ANSI nulls on: '' is an empty String rather than a null one, "
                                     "and functions that follow the setting answer null for a null operand.")});
    parser.addOption({varOption,
                      QStringLiteral("Declare variable NAME of data type TYPE, its value read from TEXT; without "
                                     "=TEXT the value is null. NAME is any text without ':', matched ignoring "
                                     "case. TYPE, in any letter case: %1. May be repeated.")
                          .arg(zanVariableTypeWords().join(QStringLiteral(", "))),
                      QStringLiteral("NAME:TYPE[=TEXT]")});
    parser.addOption({functionOption,
                      QStringLiteral("Declare function NAME whose calls bind to data type RESULT and take "
                                     "parameters of the comma-separated data types TYPES (Any: any type; a "
                                     "final ... repeats the list). It has no body: its value stays null. May be "
                                     "repeated."),
                      QStringLiteral("NAME:RESULT(TYPES)")});
    parser.addPositionalArgument(QStringLiteral("EXPR"),
                                 QStringLiteral("The expression; - reads all of standard input as the expression. "
                                                "Put -- before an expression that starts with '-'."),
                                 QStringLiteral("EXPR"));
}

void declareSimplify(QCommandLineParser& parser, const QString& what)
{
    parser.addOption({simplifyOption,
                      QStringLiteral("Simplify the expression before %1: constant parts computed, conditions "
                                     "decided by constants pruned.")
                          .arg(what)});
}

void declareEval(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Evaluates EXPR and prints its value as a literal of the expression language,\n"
                       "then its data type: 7 : Integer. An error goes to standard error with a caret\n"
                       "under the position it concerns (exit status 1)."));
    parser.addOption(
        {jsonOption, QStringLiteral("Print the result, or the error, as one JSON object on standard output.")});
    declareSimplify(parser, QStringLiteral("evaluating it"));
    declareExpression(parser);
}

void declareFormat(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Prints EXPR written back from its syntax tree: the grouping as written, the\n"
                       "spacing normalised. Variables need declaring only with --simplify, which binds\n"
                       "the tree to their data types."));
    declareSimplify(parser, QStringLiteral("writing it"));
    declareExpression(parser);
}

void declareTree(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Prints the bound syntax tree of EXPR, one node a line, indented two spaces a\n"
                       "level: the node's kind, its token and its data type (for an operator or\n"
                       "function, the result type of the overload binding chose)."));
    declareSimplify(parser, QStringLiteral("printing it"));
    declareExpression(parser);
}

// Standard input as text, without the line break that ends it.
QString readStandardInput()
{
    QFile input;
    input.open(stdin, QIODevice::ReadOnly);
    QString text = QString::fromUtf8(input.readAll());
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

// Reads the variables and EXPR, runs body on them and prints its text, or the error that
// body raised (on standard output as JSON with json).
int runExpression(const Command& command, const QCommandLineParser& parser,
                  const std::function<QByteArray(ZanHost& host, const QString& expression)>& body, bool json = false)
{
    const QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return usageError(command, QStringLiteral("missing EXPR"));
    if (args.size() > 1)
        return usageError(command, QStringLiteral("unexpected argument '%1'").arg(args.at(1)));

    ZanHost host;
    for (const QString& declaration : parser.values(varOption)) {
        ZanVariable variable;
        QString fault;
        if (!zanParseVariable(declaration, &variable, &fault))
            return usageError(command, fault);
        host.addVariable(variable);
    }
    for (const QString& declaration : parser.values(functionOption)) {
        QString fault;
        if (!zanDeclareFunction(declaration, &fault))
            return usageError(command, fault);
    }
    const QString expression = args.first() == QLatin1String("-") ? readStandardInput() : args.first();
    if (expression.trimmed().isEmpty())
        return usageError(command, QStringLiteral("EXPR is empty"));

    try {
        zanWriteLine(stdout, body(host, expression));
        return 0;
    } catch (const KOLException& e) {
        if (json)
            zanWriteLine(stdout, zanErrorJson(e));
        else
            zanWriteLine(stderr, zanErrorText(e, expression));
        return 1;
    }
}

int runEval(const Command& command, const QCommandLineParser& parser)
{
    const bool json = parser.isSet(jsonOption);
    return runExpression(
        command, parser,
        [&](ZanHost& host, const QString& expression) {
            KoComPtr<IZANData> result =
                host.evaluate(expression, parser.isSet(ansiNullsOption), parser.isSet(simplifyOption));
            return json ? zanResultJson(result) : zanResultText(result).toUtf8();
        },
        json);
}

// The parsed tree of expression, bound when bind, simplified with --simplify (which binds).
KoComPtr<IZANParser> parseTree(ZanHost& host, const QString& expression, const QCommandLineParser& parser, bool bind)
{
    const bool simplify = parser.isSet(simplifyOption);
    KoComPtr<IZANParser> tree = host.parse(expression, parser.isSet(ansiNullsOption), bind || simplify);
    if (simplify)
        tree->simplify();
    return tree;
}

int runFormat(const Command& command, const QCommandLineParser& parser)
{
    return runExpression(command, parser, [&](ZanHost& host, const QString& expression) {
        return parseTree(host, expression, parser, false)->expression(nullptr, nullptr).toUtf8();
    });
}

int runTree(const Command& command, const QCommandLineParser& parser)
{
    return runExpression(command, parser, [&](ZanHost& host, const QString& expression) {
        return zanTreeText(parseTree(host, expression, parser, true)).toUtf8();
    });
}

// functions

void declareFunctions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Lists the registered operators and functions, or with NAME every overload of\n"
                       "that name or alias (ignoring case): name, kind, priority, result type, alias,\n"
                       "catalog, parameter proposal and description."));
    parser.addOption({jsonOption, QStringLiteral("Print a JSON array, one object an overload.")});
    parser.addOption({catalogOption, QStringLiteral("List only the catalog NAME (ignoring case)."),
                      QStringLiteral("NAME")});
    parser.addPositionalArgument(QStringLiteral("NAME"), QStringLiteral("An operator's or function's name or alias."),
                                 QStringLiteral("[NAME]"));
}

int runFunctions(const Command& command, const QCommandLineParser& parser)
{
    const QStringList args = parser.positionalArguments();
    if (args.size() > 1)
        return usageError(command, QStringLiteral("unexpected argument '%1'").arg(args.at(1)));
    const QString name = args.value(0);
    const bool json = parser.isSet(jsonOption);
    const bool byCatalog = parser.isSet(catalogOption);
    const QString catalog = parser.value(catalogOption);
    try {
        IZANEngine* rawEngine = nullptr;
        OleCheck(_GetZANEngine(&rawEngine));
        KoComPtr<IZANEngine> engine(rawEngine, true);
        KoComPtr<IZANFunctionCenter> center(engine->functionCenter(), true);
        KOLVector<KoComPtr<IZANCustomFunction>> listed;
        for (const KoComPtr<IZANCustomFunction>& function : zanRegisteredFunctions(center)) {
            const bool named = name.isEmpty() || name.compare(function->name(), Qt::CaseInsensitive) == 0
                || name.compare(function->aliasName(), Qt::CaseInsensitive) == 0;
            if (named && (!byCatalog || catalog.compare(function->catalog(), Qt::CaseInsensitive) == 0))
                listed.append(function);
        }
        if (listed.isEmpty()) {
            const QString what = name.isEmpty() ? QString() : QStringLiteral(" named '%1'").arg(name);
            const QString where = byCatalog ? QStringLiteral(" in catalog '%1'").arg(catalog) : QString();
            zanError(QStringLiteral("No operator or function%1 is registered%2").arg(what, where));
        }
        zanWriteLine(stdout, json ? zanFunctionsJson(listed) : zanFunctionsText(listed).toUtf8());
        return 0;
    } catch (const KOLException& e) {
        if (json)
            zanWriteLine(stdout, zanErrorJson(e));
        else
            zanWriteLine(stderr, zanErrorText(e, QString()));
        return 1;
    }
}

const Command commands[] = {
    {"eval", "[--json] [--simplify] [--ansi-nulls] [--var NAME:TYPE[=TEXT]]... [--function NAME:RESULT(TYPES)]... EXPR",
     "Evaluate an expression and print its value.", declareEval, runEval},
    {"format", "[--simplify] [--ansi-nulls] [--var NAME:TYPE[=TEXT]]... [--function NAME:RESULT(TYPES)]... EXPR",
     "Print an expression written back from its syntax tree.", declareFormat, runFormat},
    {"tree", "[--simplify] [--ansi-nulls] [--var NAME:TYPE[=TEXT]]... [--function NAME:RESULT(TYPES)]... EXPR",
     "Print the bound syntax tree of an expression.", declareTree, runTree},
    {"functions", "[--json] [--catalog NAME] [NAME]", "List the registered operators and functions.",
     declareFunctions, runFunctions},
};

void declareCommand(const Command& command, QCommandLineParser& parser)
{
    parser.addOption(helpOption);
    command.declare(parser);
}

QString commandHelp(const Command& command)
{
    QCommandLineParser parser;
    declareCommand(command, parser);
    return helpWithUsage(parser, usageLine(command));
}

// arguments: the command's name, then what follows it.
int runCommand(const Command& command, const QStringList& arguments)
{
    QCommandLineParser parser;
    declareCommand(command, parser);
    if (!parser.parse(arguments))
        return usageError(command, parser.errorText());
    if (parser.isSet(helpOption)) {
        zanWriteLine(stdout, commandHelp(command));
        return 0;
    }
    return command.run(command, parser);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zan"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(zanEngineVersion()));

    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                           QStringLiteral("Show the version."));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Evaluates, formats and inspects expressions with the ZANEngine library."));
    parser.addOption(helpOption);
    parser.addOption(versionOption);
    parser.addPositionalArgument(QStringLiteral("COMMAND"), QStringLiteral("The command to run (see Commands)."),
                                 QStringLiteral("COMMAND [ARGS]..."));
    // Everything after the command's name is the command's to read.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);

    const QString usage = QStringLiteral("Usage: zan [options] COMMAND [ARGS]...");
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(QStringLiteral("zan"), parser.errorText(), usage);
    if (parser.isSet(helpOption)) {
        QString help = helpWithUsage(parser, usage) + QStringLiteral("\n\nCommands:\n");
        int width = 0;
        for (const Command& command : commands)
            width = qMax(width, int(qstrlen(command.name)));
        for (const Command& command : commands)
            help += QStringLiteral("  %1  %2\n")
                        .arg(QString::fromLatin1(command.name).leftJustified(width), QLatin1String(command.summary));
        for (const Command& command : commands)
            help += QStringLiteral("\nzan %1:\n%2\n").arg(QLatin1String(command.name), commandHelp(command));
        zanWriteLine(stdout, help.trimmed());
        return 0;
    }
    if (parser.isSet(versionOption)) {
        zanWriteLine(stdout, QStringLiteral("zan ") + QCoreApplication::applicationVersion());
        return 0;
    }

    const QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return usageError(QStringLiteral("zan"), QStringLiteral("missing COMMAND"), usage);
    for (const Command& command : commands) {
        if (args.first() == QLatin1String(command.name))
            return runCommand(command, args);
    }
    return usageError(QStringLiteral("zan"), QStringLiteral("unknown command '%1'").arg(args.first()), usage);
}
