// zan: the engine's command-line tool. The top-level parser finds the command; each command
// declares its own options on a parser of its own and reads the arguments after its name.
#include "ZanBatch.h"
#include "ZanCommand.h"
#include "ZanHost.h"
#include "ZanOutput.h"
#include "ZanRepl.h"
#include "ZanTypes.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <functional>

namespace {

struct Command {
    ZanCommandInfo info;
    int (*run)(const Command& command, const QCommandLineParser& parser);
};

QString usageLine(const Command& command)
{
    return QStringLiteral("Usage: zan %1 %2").arg(command.info.name, command.info.synopsis);
}

// Whether the arguments ask for JSON: --json before any "--".
bool wantsJson(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--"))
            break;
        if (argument == QLatin1String("--json"))
            return true;
    }
    return false;
}

bool g_jsonErrors = false; // set while a command that was given --json runs

// Bad usage: the fault, the usage line and where to read more, on standard error (as one
// JSON object on standard output when the command was given --json); status 2.
int usageError(const QString& prefix, const QString& fault, const QString& usage)
{
    if (g_jsonErrors)
        zanWriteLine(stdout, zanUsageErrorJson(prefix + QStringLiteral(": ") + fault, usage));
    else
        zanWriteLine(stderr, QStringLiteral("%1: %2\n%3\nRun '%1 --help' for more.").arg(prefix, fault, usage));
    return 2;
}

int usageError(const Command& command, const QString& fault)
{
    return usageError(QStringLiteral("zan ") + command.info.name, fault, usageLine(command));
}

// Qt's help text with its first line (usage with the program's path) replaced by usage.
QString helpWithUsage(const QCommandLineParser& parser, const QString& usage)
{
    const QString text = parser.helpText().trimmed();
    return usage + text.mid(text.indexOf(QLatin1Char('\n')));
}

const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));

const QString jsonOption = QStringLiteral("json");
const QString rawOption = QStringLiteral("raw");
const QString ansiNullsOption = QStringLiteral("ansi-nulls");
const QString varOption = QStringLiteral("var");
const QString functionOption = QStringLiteral("function");
const QString simplifyOption = QStringLiteral("simplify");
const QString catalogOption = QStringLiteral("catalog");
const QString linesOption = QStringLiteral("lines");
const QString fileOption = QStringLiteral("file");
const QString csvOption = QStringLiteral("csv");
const QString langOption = QStringLiteral("lang");
const QString pluginOption = QStringLiteral("plugin");

// The expression commands: eval, format, tree

void addAnsiNullsAndVar(ZanCommandDecl& decl)
{
    decl.add({ansiNullsOption,
              QStringLiteral("Evaluate with ANSI nulls on: '' is an empty String rather than a null one, "
                             "and functions that follow the setting answer null for a null operand.")});
    decl.add({varOption,
              QStringLiteral("Declare variable NAME of data type TYPE, its value read from TEXT (a list's "
                             "items may stand in brackets); without =TEXT the value is null. NAME is any "
                             "text without ':', matched ignoring case. TYPE, in any letter case: %1. May be "
                             "repeated.")
                  .arg(zanVariableTypeWords().join(QStringLiteral(", "))),
              QStringLiteral("NAME:TYPE[=TEXT]")},
             ZanCompletion::Variable);
}

// --ansi-nulls, --var, --function and EXPR, which every expression command reads the same way.
void addExpression(ZanCommandDecl& decl)
{
    addAnsiNullsAndVar(decl);
    decl.add({functionOption,
              QStringLiteral("Declare function NAME whose calls bind to data type RESULT and take "
                             "parameters of the comma-separated data types TYPES (Any: any type; a "
                             "final ... repeats the list). It has no body: its value stays null. May be "
                             "repeated."),
              QStringLiteral("NAME:RESULT(TYPES)")});
    decl.addArgument(QStringLiteral("EXPR"),
                     QStringLiteral("The expression; - reads all of standard input as the expression. "
                                    "Put -- before an expression that starts with '-'."),
                     QStringLiteral("EXPR"));
}

void addSimplify(ZanCommandDecl& decl, const QString& what)
{
    decl.add({simplifyOption, QStringLiteral("Simplify the expression before %1: constant parts computed, conditions "
                                             "decided by constants pruned.")
                                  .arg(what)});
}

ZanCommandDecl evalDecl()
{
    ZanCommandDecl decl;
    decl.description =
        QStringLiteral("Evaluates EXPR and prints its value as a literal of the expression language,\n"
                       "then its data type: 7 : Integer. An error goes to standard error with a caret\n"
                       "under the position it concerns (exit status 1). With --lines or --file, each\n"
                       "line is an expression of its own; with --csv, EXPR is evaluated once a row.");
    decl.add({jsonOption, QStringLiteral("Print the result, or the error, as one JSON object on standard output.")});
    decl.add({{QStringLiteral("r"), rawOption},
              QStringLiteral("Print only the value's text: a String without apostrophes, a list's items "
                             "without brackets, nothing for a null value.")});
    decl.add({linesOption, QStringLiteral("Read one expression a line from standard input and print one result "
                                          "line for each; an error is printed in its place and the rest still runs.")});
    decl.add({{QStringLiteral("f"), fileOption},
              QStringLiteral("As --lines, reading the lines from FILE (- for standard input)."),
              QStringLiteral("FILE")},
             ZanCompletion::File);
    decl.add({csvOption,
              QStringLiteral("Evaluate EXPR once for each row of the CSV file FILE, whose header line names "
                             "the variables; --var gives a column its type (columns are Strings otherwise). "
                             "One result line a row."),
              QStringLiteral("FILE")},
             ZanCompletion::File);
    addSimplify(decl, QStringLiteral("evaluating it"));
    addExpression(decl);
    return decl;
}

ZanCommandDecl formatDecl()
{
    ZanCommandDecl decl;
    decl.description =
        QStringLiteral("Prints EXPR written back from its syntax tree: the grouping as written, the\n"
                       "spacing normalised. Variables need declaring only with --simplify, which binds\n"
                       "the tree to their data types.");
    addSimplify(decl, QStringLiteral("writing it"));
    addExpression(decl);
    return decl;
}

ZanCommandDecl treeDecl()
{
    ZanCommandDecl decl;
    decl.description =
        QStringLiteral("Prints the bound syntax tree of EXPR, one node a line, indented two spaces a\n"
                       "level: the node's kind, its token and its data type (for an operator or\n"
                       "function, the result type of the overload binding chose).");
    decl.add({jsonOption, QStringLiteral("Print the tree as one JSON object, each node's children nested in it.")});
    addSimplify(decl, QStringLiteral("printing it"));
    addExpression(decl);
    return decl;
}

ZanCommandDecl functionsDecl()
{
    ZanCommandDecl decl;
    decl.description =
        QStringLiteral("Lists the registered operators and functions, or with NAME every overload of\n"
                       "that name or alias (ignoring case): name, kind, priority, result type, alias,\n"
                       "catalog, parameter proposal and description.");
    decl.add({jsonOption, QStringLiteral("Print a JSON array, one object an overload.")});
    decl.add({catalogOption, QStringLiteral("List only the catalog NAME (ignoring case)."), QStringLiteral("NAME")});
    decl.addArgument(QStringLiteral("NAME"), QStringLiteral("An operator's or function's name or alias."),
                     QStringLiteral("[NAME]"));
    return decl;
}

ZanCommandDecl replDecl()
{
    ZanCommandDecl decl;
    decl.description =
        QStringLiteral("Reads expressions at a prompt, with line editing and history, and prints each\n"
                       "result as eval does. :help lists the commands (:var, :ansi, :format, :tree,\n"
                       ":functions, :quit).");
    addAnsiNullsAndVar(decl);
    return decl;
}

// The file's bytes, or standard input's for "-". Answers false with *fault set when it
// cannot be read or holds a NUL byte, which no expression or CSV text may hold.
bool readInput(const QString& path, QByteArray* bytes, QString* fault)
{
    QFile file;
    const bool standardInput = path == QLatin1String("-");
    const bool opened = standardInput ? file.open(stdin, QIODevice::ReadOnly) : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    const QString what = standardInput ? QStringLiteral("standard input") : QStringLiteral("'%1'").arg(path);
    if (!opened) {
        *fault = QStringLiteral("cannot read %1: %2").arg(what, file.errorString());
        return false;
    }
    *bytes = file.readAll();
    if (bytes->contains('\0')) {
        *fault = QStringLiteral("%1 contains a NUL byte").arg(what);
        return false;
    }
    return true;
}

// Declares the --var variables on host (ANSI nulls set first, so that values carry the
// flag). On a fault answers false with *fault set.
bool declareVariables(ZanHost& host, const QCommandLineParser& parser, QString* fault)
{
    host.setAnsiNulls(parser.isSet(ansiNullsOption));
    for (const QString& declaration : parser.values(varOption)) {
        ZanVariable variable;
        if (!zanParseVariable(declaration, &variable, fault) || !host.declare(variable, fault))
            return false;
    }
    return true;
}

// Declares the --function functions of an expression command.
bool declareFunctions(const QCommandLineParser& parser, QString* fault)
{
    for (const QString& declaration : parser.values(functionOption)) {
        if (!zanDeclareFunction(declaration, fault))
            return false;
    }
    return true;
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
    QString fault;
    if (!declareVariables(host, parser, &fault) || !declareFunctions(parser, &fault))
        return usageError(command, fault);
    QString expression = args.first();
    if (expression == QLatin1String("-")) {
        QByteArray bytes;
        if (!readInput(expression, &bytes, &fault))
            return usageError(command, fault);
        expression = QString::fromUtf8(bytes);
        // The line break that ends standard input is no part of the expression.
        while (expression.endsWith(QLatin1Char('\n')) || expression.endsWith(QLatin1Char('\r')))
            expression.chop(1);
    }
    if (expression.trimmed().isEmpty())
        return usageError(command, QStringLiteral("EXPR is empty"));

    try {
        zanWriteLine(stdout, body(host, expression));
        return 0;
    } catch (const KOLException& e) {
        if (json)
            zanWriteLine(stdout, zanErrorJson(e));
        else
            zanWriteLine(stderr, zanErrorText(e, expression) + zanErrorHint(e, expression));
        return zanErrorStatus(e);
    }
}

// eval --lines, --file and --csv.
int runEvalBatch(const Command& command, const QCommandLineParser& parser, const ZanEvalOptions& options)
{
    const QStringList args = parser.positionalArguments();
    const bool csv = parser.isSet(csvOption);
    const bool fromFile = parser.isSet(fileOption);
    if (csv && (fromFile || parser.isSet(linesOption)))
        return usageError(command, QStringLiteral("--csv cannot be combined with --lines or --file"));
    if (csv ? args.size() > 1 : !args.isEmpty())
        return usageError(command, QStringLiteral("unexpected argument '%1'").arg(args.value(csv ? 1 : 0)));
    if (csv && args.isEmpty())
        return usageError(command, QStringLiteral("missing EXPR"));

    ZanHost host;
    QString fault;
    if (!declareVariables(host, parser, &fault) || !declareFunctions(parser, &fault))
        return usageError(command, fault);
    QByteArray input;
    const QString path = csv ? parser.value(csvOption) : fromFile ? parser.value(fileOption) : QStringLiteral("-");
    if (!readInput(path, &input, &fault))
        return usageError(command, fault);
    if (!csv)
        return zanEvalLines(host, QString::fromUtf8(input), options, stdout, stderr);

    const QString expression = args.first();
    if (expression.trimmed().isEmpty())
        return usageError(command, QStringLiteral("EXPR is empty"));
    const int status = zanEvalCsv(host, expression, input, options, stdout, stderr, &fault);
    return status == 2 ? usageError(command, fault) : status;
}

int runEval(const Command& command, const QCommandLineParser& parser)
{
    const bool json = parser.isSet(jsonOption);
    const bool raw = parser.isSet(rawOption);
    if (json && raw)
        return usageError(command, QStringLiteral("--json and --raw cannot be combined"));
    ZanEvalOptions options;
    options.form = json ? ZanResultForm::Json : raw ? ZanResultForm::Raw : ZanResultForm::Text;
    options.simplify = parser.isSet(simplifyOption);
    if (parser.isSet(linesOption) || parser.isSet(fileOption) || parser.isSet(csvOption))
        return runEvalBatch(command, parser, options);
    return runExpression(
        command, parser,
        [&](ZanHost& host, const QString& expression) {
            return zanResultLine(host.evaluate(expression, options.simplify), options.form);
        },
        json);
}

// The parsed tree of expression, bound when bind, simplified with --simplify (which binds).
KoComPtr<IZANParser> parseTree(ZanHost& host, const QString& expression, const QCommandLineParser& parser, bool bind)
{
    const bool simplify = parser.isSet(simplifyOption);
    KoComPtr<IZANParser> tree = host.parse(expression, bind || simplify);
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
    const bool json = parser.isSet(jsonOption);
    return runExpression(
        command, parser,
        [&](ZanHost& host, const QString& expression) {
            KoComPtr<IZANParser> tree = parseTree(host, expression, parser, true);
            if (!json)
                return zanTreeText(tree).toUtf8();
            return zanTreeJson(tree, [&](IZANNode* node) { return host.positionOf(node); });
        },
        json);
}

int runFunctions(const Command& command, const QCommandLineParser& parser)
{
    const QStringList args = parser.positionalArguments();
    if (args.size() > 1)
        return usageError(command, QStringLiteral("unexpected argument '%1'").arg(args.at(1)));
    const bool json = parser.isSet(jsonOption);
    try {
        const KOLVector<KoComPtr<IZANCustomFunction>> listed =
            zanListedFunctions(args.value(0), parser.value(catalogOption), parser.isSet(catalogOption));
        zanWriteLine(stdout, json ? zanFunctionsJson(listed) : zanFunctionsText(listed).toUtf8());
        return 0;
    } catch (const KOLException& e) {
        if (json)
            zanWriteLine(stdout, zanErrorJson(e));
        else
            zanWriteLine(stderr, zanErrorText(e, QString()));
        return zanErrorStatus(e);
    }
}

int runRepl(const Command& command, const QCommandLineParser& parser)
{
    if (!parser.positionalArguments().isEmpty())
        return usageError(command, QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    ZanHost host;
    QString fault;
    if (!declareVariables(host, parser, &fault))
        return usageError(command, fault);
    return zanRepl(host);
}

const QList<Command>& commands()
{
    static const QList<Command> list{
        {{QStringLiteral("eval"),
          QStringLiteral("[--json | -r] [--simplify] [--ansi-nulls] [--var NAME:TYPE[=TEXT]]... "
                         "[--function NAME:RESULT(TYPES)]... (EXPR | --lines | -f FILE | --csv FILE EXPR)"),
          QStringLiteral("Evaluate an expression and print its value."), evalDecl()},
         runEval},
        {{QStringLiteral("format"),
          QStringLiteral("[--simplify] [--ansi-nulls] [--var NAME:TYPE[=TEXT]]... [--function NAME:RESULT(TYPES)]... EXPR"),
          QStringLiteral("Print an expression written back from its syntax tree."), formatDecl()},
         runFormat},
        {{QStringLiteral("tree"),
          QStringLiteral("[--json] [--simplify] [--ansi-nulls] [--var NAME:TYPE[=TEXT]]... "
                         "[--function NAME:RESULT(TYPES)]... EXPR"),
          QStringLiteral("Print the bound syntax tree of an expression."), treeDecl()},
         runTree},
        {{QStringLiteral("functions"), QStringLiteral("[--json] [--catalog NAME] [NAME]"),
          QStringLiteral("List the registered operators and functions."), functionsDecl()},
         runFunctions},
        {{QStringLiteral("repl"), QStringLiteral("[--ansi-nulls] [--var NAME:TYPE[=TEXT]]..."),
          QStringLiteral("Evaluate expressions at an interactive prompt."), replDecl()},
         runRepl},
    };
    return list;
}

void declareCommand(const Command& command, QCommandLineParser& parser)
{
    parser.addOption(helpOption);
    command.info.decl.apply(parser);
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
    g_jsonErrors = command.info.decl.options.end()
                       != std::find_if(command.info.decl.options.begin(), command.info.decl.options.end(),
                                       [](const ZanOption& o) { return o.option.names().contains(jsonOption); })
                   && wantsJson(arguments);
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

ZanCommandDecl topDecl()
{
    ZanCommandDecl decl;
    decl.description = QStringLiteral("Evaluates, formats and inspects expressions with the ZANEngine library.");
    decl.add(helpOption);
    decl.add({{QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Show the version.")});
    decl.add({langOption,
              QStringLiteral("Show the engine's messages, catalogs and descriptions in language LANG: %1 "
                             "(without it they are the engine's keys as they stand).")
                  .arg(zanLanguages().join(QStringLiteral(", "))),
              QStringLiteral("LANG")},
             ZanCompletion::Language);
    decl.add({pluginOption,
              QStringLiteral("Load the plug-in library FILE (or the library a plug-in description FILE names) "
                             "before the command runs; may be given more than once."),
              QStringLiteral("FILE")},
             ZanCompletion::File);
    // Build-time helpers, not for people.
    QCommandLineOption man(QStringLiteral("man-page"), QStringLiteral("Print the man page (roff)."));
    man.setFlags(QCommandLineOption::HiddenFromHelp);
    decl.add(man);
    QCommandLineOption completion(QStringLiteral("completion"),
                                  QStringLiteral("Print the completion script for SHELL (bash, zsh)."),
                                  QStringLiteral("SHELL"));
    completion.setFlags(QCommandLineOption::HiddenFromHelp);
    decl.add(completion);
    decl.addArgument(QStringLiteral("COMMAND"), QStringLiteral("The command to run (see Commands)."),
                     QStringLiteral("COMMAND [ARGS]..."));
    return decl;
}

QList<ZanCommandInfo> commandInfos()
{
    QList<ZanCommandInfo> infos;
    for (const Command& command : commands()) {
        ZanCommandInfo info = command.info;
        info.decl.options.prepend({helpOption});
        infos.append(info);
    }
    return infos;
}

int run(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zan"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(zanEngineVersion()));

    const ZanCommandDecl top = topDecl();
    QCommandLineParser parser;
    top.apply(parser);
    // Everything after the command's name is the command's to read.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);

    const QString usage = QStringLiteral("Usage: zan [--lang LANG] COMMAND [ARGS]...");
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(QStringLiteral("zan"), parser.errorText(), usage);
    if (parser.isSet(QStringLiteral("help"))) {
        QString help = helpWithUsage(parser, usage) + QStringLiteral("\n\nCommands:\n");
        int width = 0;
        for (const Command& command : commands())
            width = qMax(width, int(command.info.name.size()));
        for (const Command& command : commands())
            help += QStringLiteral("  %1  %2\n").arg(command.info.name.leftJustified(width), command.info.summary);
        for (const Command& command : commands())
            help += QStringLiteral("\nzan %1:\n%2\n").arg(command.info.name, commandHelp(command));
        zanWriteLine(stdout, help.trimmed());
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        zanWriteLine(stdout, QStringLiteral("zan ") + QCoreApplication::applicationVersion());
        return 0;
    }
    if (parser.isSet(QStringLiteral("man-page"))) {
        zanWriteLine(stdout, zanManPage(top, commandInfos(), QCoreApplication::applicationVersion()));
        return 0;
    }
    if (parser.isSet(QStringLiteral("completion"))) {
        const QString script = zanCompletionScript(parser.value(QStringLiteral("completion")), top, commandInfos(),
                                                   zanVariableTypeWords(), zanLanguages());
        if (script.isEmpty())
            return usageError(QStringLiteral("zan"), QStringLiteral("no completion for that shell"), usage);
        zanWriteLine(stdout, script);
        return 0;
    }
    if (parser.isSet(langOption)) {
        try {
            zanSetLanguage(zanEngine(), parser.value(langOption));
        } catch (const KOLException& e) {
            return usageError(QStringLiteral("zan"), e.message, usage);
        }
    }

    ZanPlugins plugins;
    for (const QString& plugin : parser.values(pluginOption)) {
        const QString fault = plugins.load(plugin);
        if (!fault.isEmpty())
            return usageError(QStringLiteral("zan"), fault, usage);
    }

    const QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return usageError(QStringLiteral("zan"), QStringLiteral("missing COMMAND"), usage);
    for (const Command& command : commands()) {
        if (args.first() == command.info.name)
            return runCommand(command, args);
    }
    return usageError(QStringLiteral("zan"), QStringLiteral("unknown command '%1'").arg(args.first()), usage);
}

} // namespace

// Memory that runs out anywhere in the tool (reading its input, building its output, in the
// CSV and REPL loops) ends the run with a message and a status of its own rather than an
// abort; the message is written from static text, which needs no memory.
int main(int argc, char* argv[])
{
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fflush(stdout);
        std::fputs("zan: Out of memory\n", stderr);
        return zanOutOfMemoryStatus;
    }
}
