// zan: the engine's command-line tool. The top-level parser finds the command; each command
// declares its own options on a parser of its own and reads the arguments after its name.
#include "ZanBatch.h"
#include "ZanCommand.h"
#include "ZanComplete.h"
#include "ZanHints.h"
#include "ZanHost.h"
#include "ZanI18n.h"
#include "ZanOutput.h"
#include "ZanRepl.h"
#include "ZanTypes.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <functional>

namespace {

// Builds the zan command line: it turns the arguments into one chosen command, runs it and hands
// back its exit status. run takes the language and plug-in options out of the list, sets the
// language, parses what stands before the command's name and passes the rest to runCommand, which
// parses again with that command's own options and calls its run function. The commands that need
// a ZanHost fill it through declareAll before they use it. Usage faults end in usageError, which
// consults the shared g_jsonErrors; the language must be set before the command table is first
// built, since its texts are translated then.
struct Command {
    ZanCommandInfo info;
    // Called once the options have parsed and --help was not asked for; what it returns becomes
    // the exit status. It is given its own Command back so that it can word usage errors and ask
    // which options it declares.
    int (*run)(const Command& command, const QCommandLineParser& parser);
};

// The name comes from the command and the rest from its declaration, so an option or argument
// added there shows up in the usage line without a change here.
QString usageLine(const Command& command)
{
    return zanTr("Usage: zan %1 %2").arg(command.info.name, zanSynopsis(command.info.decl));
}

// Whether the arguments ask for JSON: --json before any "--".
bool wantsJson(const QStringList& arguments)
{
    // Scans the raw list because the answer is needed before parsing: a fault found by the parser
    // itself must already be reported in the right form. The option is spelled out here, so a
    // change to jsonOption has to be made here too.
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--"))
            break;
        if (argument == QLatin1String("--json"))
            return true;
    }
    return false;
}

// Set by runCommand and read by usageError, which is reached from many helpers that do not know
// the command's options. The faults that run reports itself come before any command starts, so
// they go to standard error even when --json is among the arguments.
bool g_jsonErrors = false; // set while a command that was given --json runs

// Bad usage: the fault, the usage line and where to read more, on standard error (as one
// JSON object on standard output when the command was given --json); status 2.
int usageError(const QString& prefix, const QString& fault, const QString& usage)
{
    // The three texts go into one arg call, which replaces all the places in a single pass. A
    // fault that quotes user text such as '%3' is therefore printed as typed and does not swallow
    // the usage line.
    if (g_jsonErrors)
        zanWriteLine(stdout, zanUsageErrorJson(prefix + QStringLiteral(": ") + fault, usage));
    else
        zanWriteLine(stderr, QStringLiteral("%1: %2\n%3\n").arg(prefix, fault, usage)
                                 + zanTr("Run '%1 --help' for more.").arg(prefix));
    return zanStatusUsage;
}

// The prefix becomes, for example, "zan eval", which also makes the closing advice read "Run 'zan
// eval --help' for more."
int usageError(const Command& command, const QString& fault)
{
    return usageError(QStringLiteral("zan ") + command.info.name, fault, usageLine(command));
}

// Qt's help text with its first line (usage with the program's path) replaced by usage.
QString helpWithUsage(const QCommandLineParser& parser, const QString& usage)
{
    // Trimming first makes the usage line the very first line, and the text from its line break on
    // is kept: "Usage: /bin/zan [options]\nPrints ..." becomes the given usage followed by
    // "\nPrints ...".
    const QString text = parser.helpText().trimmed();
    return usage + text.mid(text.indexOf(QLatin1Char('\n')));
}

// Shared by zan's own parser, each command's parser and the listing for the man page and
// completions, so that they all agree. The callers test for it by the name "help".
QCommandLineOption helpOption()
{
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, zanTr("Show this help."));
}

// These names tie each declaration to the code that reads the parsed value, so both sides should
// use the constant. Three are also written out as literals where the arguments are scanned before
// parsing: json in wantsJson, lang in chooseLanguage and plugin in hoistGlobalOptions.
const QString jsonOption = QStringLiteral("json");
const QString rawOption = QStringLiteral("raw");
const QString exitStatusOption = QStringLiteral("exit-status");
const QString ansiNullsOption = QStringLiteral("ansi-nulls");
const QString varOption = QStringLiteral("var");
const QString functionOption = QStringLiteral("function");
const QString renameOption = QStringLiteral("rename");
const QString simplifyOption = QStringLiteral("simplify");
const QString catalogOption = QStringLiteral("catalog");
const QString linesOption = QStringLiteral("lines");
const QString fileOption = QStringLiteral("file");
const QString csvOption = QStringLiteral("csv");
const QString outputOption = QStringLiteral("output");
const QString keepOption = QStringLiteral("keep");
const QString langOption = QStringLiteral("lang");
const QString maxListItemsOption = QStringLiteral("max-list-items");
const QString pluginOption = QStringLiteral("plugin");

// The expression commands: eval, format, tree

void addSettingsAndVar(ZanCommandDecl& decl)
{
    // declareVariables reads these three options without asking whether the command has them, so
    // every command that goes through declareAll must declare them with this function.
    decl.add({ansiNullsOption,
              zanTr("Evaluate with ANSI nulls on: '' is an empty String rather than a null one, and functions "
                    "that follow the setting answer null for a null operand.")});
    decl.add({maxListItemsOption,
              zanTr("The most items a list built while evaluating may hold (1 To N, List, SortList, ...), from 0 "
                    "to 2147483647; 16777216 unless given."),
              QStringLiteral("N")});
    // The list of types in the help is taken from zanVariableTypeWords, the same table that
    // zanVariableType searches, so a new type appears here by itself.
    decl.add({varOption,
              zanTr("Declare variable NAME of data type TYPE, its value read from TEXT (a list's items may stand "
                    "in brackets); without =TEXT the value is null. NAME is any text without ':', matched "
                    "ignoring case. TYPE, in any letter case: %1. May be repeated.")
                  .arg(zanVariableTypeWords().join(QStringLiteral(", "))),
              QStringLiteral("NAME:TYPE[=TEXT]")},
             ZanCompletion::Variable, ZanPlacement::Repeated);
}

void addFunction(ZanCommandDecl& decl)
{
    // Kept apart from the variable options because complete takes variables but no functions;
    // declareAll checks for this option before reading it.
    decl.add({functionOption,
              zanTr("Declare function NAME whose calls bind to data type RESULT and take parameters of the "
                    "comma-separated data types TYPES (Any: any type; a final ... repeats the list). It has no "
                    "body: its value stays null. May be repeated."),
              QStringLiteral("NAME:RESULT(TYPES)")},
             ZanPlacement::Repeated);
}

// --ansi-nulls, --max-list-items, --var, --function and EXPR, which every expression command reads
// the same way.
void addExpression(ZanCommandDecl& decl)
{
    // The shared options are added after the command's own, which the decl functions have put in
    // by then, so they come last in the option list.
    addSettingsAndVar(decl);
    addFunction(decl);
    decl.addArgument(QStringLiteral("EXPR"),
                     zanTr("The expression; - (or none, when standard input is not a terminal) reads all of "
                           "standard input as the expression. An expression that starts with '-' is read as one; "
                           "-- before it makes sure."),
                     QStringLiteral("EXPR"));
}

// The wording is passed in because each command does something else with the simplified tree:
// evaluate it, write it or print its nodes. runEval and parseTree read the option.
void addSimplify(ZanCommandDecl& decl, const QString& what)
{
    decl.add({simplifyOption, what});
}

ZanCommandDecl evalDecl()
{
    // The options fall into two groups: those that work on a single EXPR and those that send the
    // run to runEvalBatch. Which of them exclude each other is not recorded here but checked in
    // runEval and runEvalBatch, so a new combination rule belongs there.
    ZanCommandDecl decl;
    decl.description =
        zanTr("Evaluates EXPR and prints its value as a literal of the expression language,\n"
              "then its data type: 7 : Integer. An error goes to standard error with a caret\n"
              "under the position it concerns and hints (exit status 3 for an error in the\n"
              "expression, 5 for one while evaluating). With --lines or --file, each line is an\n"
              "expression of its own; with --csv, EXPR is evaluated once a row.");
    decl.add({jsonOption, zanTr("Print the result, or the error, as one JSON object on standard output.")});
    decl.add({{QStringLiteral("r"), rawOption},
              zanTr("Print only the value's text: a String without apostrophes, a list's items without brackets, "
                    "nothing for a null value; a backslash, line feed and carriage return as \\\\, \\n and \\r.")},
             ZanPlacement::OrPrevious);
    decl.add({{QStringLiteral("e"), exitStatusOption},
              zanTr("Exit with status 1 when the (last) result is False or null, for tests in shell scripts.")});
    decl.add({linesOption, zanTr("Read one expression a line from standard input (or - ) and print one result line "
                                 "for each; lines starting with # are comments; an error is printed in its place and "
                                 "the rest still runs.")},
             ZanPlacement::InsteadOfArgs);
    decl.add({{QStringLiteral("f"), fileOption},
              zanTr("As --lines, reading the lines from FILE (- for standard input)."), QStringLiteral("FILE")},
             ZanCompletion::File, ZanPlacement::InsteadOfArgs);
    decl.add({csvOption,
              zanTr("Evaluate EXPR once for each row of the CSV file FILE, whose header line names the variables; "
                    "--var gives a column its type (else the type its fields read as: Integer, Int64, Float, "
                    "Boolean, DateTime, or String; written on standard error). One result line a row."),
              QStringLiteral("FILE")},
             ZanCompletion::File, ZanPlacement::BeforeArgs);
    // Only eval declares this option, and declareAll reads it only where it is declared. The new
    // name applies both to --var declarations and, through the options handed to zanEvalCsv, to
    // the CSV run.
    decl.add({renameOption,
              zanTr("Take the CSV column (or --var variable) OLD under the name NEW, for a column named like a "
                    "function (count, max). May be repeated."),
              QStringLiteral("OLD=NEW")},
             ZanPlacement::Repeated);
    // The accepted words stand only in the help text here; runEvalBatch compares against them, so
    // a new format needs a change in both places.
    decl.add({outputOption,
              zanTr("With --csv: values (the results, as --json and -r say; the default), csv or jsonl (each row's "
                    "input columns and its result, as CSV with a header line or as one JSON object a line)."),
              QStringLiteral("values|csv|jsonl")});
    decl.add({keepOption, zanTr("With --output csv or jsonl: write only the input columns COL,... (and the result)."),
              QStringLiteral("COL,...")});
    addSimplify(decl, zanTr("Simplify the expression before evaluating it: constant parts computed, conditions "
                            "decided by constants pruned."));
    addExpression(decl);
    return decl;
}

ZanCommandDecl formatDecl()
{
    // There is no --json here, so for this command g_jsonErrors stays false and an error is always
    // plain text on standard error.
    ZanCommandDecl decl;
    decl.description = zanTr("Prints EXPR written back from its syntax tree: the grouping as written, the\n"
                             "spacing normalised. Variables need declaring only for --simplify to know their\n"
                             "types; undeclared ones are left as written.");
    addSimplify(decl, zanTr("Simplify the expression before writing it: constant parts computed, conditions decided "
                            "by constants pruned; variables without --var are left as written."));
    addExpression(decl);
    return decl;
}

ZanCommandDecl treeDecl()
{
    ZanCommandDecl decl;
    decl.description = zanTr("Prints the bound syntax tree of EXPR, one node a line, indented two spaces a\n"
                             "level: the node's kind, its token and its data type (for an operator or\n"
                             "function, the result type of the overload binding chose).");
    decl.add({jsonOption, zanTr("Print the tree as one JSON object, each node's children nested in it.")});
    addSimplify(decl, zanTr("Simplify the expression before printing it: constant parts computed, conditions "
                            "decided by constants pruned."));
    addExpression(decl);
    return decl;
}

ZanCommandDecl functionsDecl()
{
    // Takes none of the variable or expression options, since runFunctions creates no host and
    // evaluates nothing.
    ZanCommandDecl decl;
    decl.description = zanTr("Lists the registered operators and functions, or with NAME every overload of\n"
                             "that name or alias (ignoring case): name, kind, priority, signature, result\n"
                             "type, alias, catalog, parameter proposal and description.");
    decl.add({jsonOption, zanTr("Print a JSON array, one object an overload.")});
    decl.add({catalogOption, zanTr("List only the catalog NAME (ignoring case)."), QStringLiteral("NAME")});
    decl.addArgument(QStringLiteral("NAME"), zanTr("An operator's or function's name or alias."),
                     QStringLiteral("[NAME]"));
    return decl;
}

ZanCommandDecl replDecl()
{
    ZanCommandDecl decl;
    decl.description = zanTr("Reads expressions at a prompt, with line editing, Tab completion and history, and\n"
                             "prints each result as eval does; _ holds the last result. :help lists the\n"
                             "commands (:var, :function, :ansi, :format, :tree, :functions, :quit).");
    addSettingsAndVar(decl);
    addFunction(decl);
    return decl;
}

ZanCommandDecl completeDecl()
{
    // CURSOR counts UTF-16 code units because runComplete compares it with QString's size, which
    // counts the same units. A character outside the basic plane therefore takes up two positions.
    ZanCommandDecl decl;
    decl.description = zanTr("Prints what may be written at CURSOR in TEXT, for editors: the functions,\n"
                             "variables, constants and word operators that begin with the word there, and the\n"
                             "signature of the call CURSOR is in.");
    decl.add({jsonOption, zanTr("Print the completion as one JSON object.")});
    addSettingsAndVar(decl);
    decl.addArgument(QStringLiteral("TEXT"), zanTr("The expression being written."), QStringLiteral("TEXT"));
    decl.addArgument(QStringLiteral("CURSOR"),
                     zanTr("Where the cursor stands, in UTF-16 code units from the start (the end when left out)."),
                     QStringLiteral("[CURSOR]"));
    return decl;
}

// The file's bytes, or standard input's for "-". Answers false with *fault set when it
// cannot be read or holds a NUL byte, which no expression or CSV text may hold.
bool readInput(const QString& path, QByteArray* bytes, QString* fault)
{
    // One QFile serves both sources: opened on stdin for "-", by name for anything else. The
    // source's wording is chosen before the open result is looked at, as both faults below name
    // it.
    QFile file;
    const bool standardInput = path == QLatin1String("-");
    const bool opened = standardInput ? file.open(stdin, QIODevice::ReadOnly) : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    const QString what = standardInput ? zanTr("standard input") : QStringLiteral("'%1'").arg(path);
    if (!opened) {
        *fault = zanTr("cannot read %1: %2").arg(what, file.errorString());
        return false;
    }
    *bytes = file.readAll();
    // Checked on the bytes, before any caller decodes them. When this fails *bytes still holds
    // what was read, so a caller must go by the answer and not by the contents.
    if (bytes->contains('\0')) {
        *fault = zanTr("%1 contains a NUL byte").arg(what);
        return false;
    }
    return true;
}

// The --rename pairs, by the case-folded old name.
bool readRenames(const QCommandLineParser& parser, QHash<QString, QString>* renames, QString* fault)
{
    // Splits at the first '=', so "a=b=c" renames a to "b=c". Without any '=' the index is -1 and
    // left(-1) is the whole text, which leaves the new name empty and so ends in the same fault as
    // "OLD=".
    for (const QString& pair : parser.values(renameOption)) {
        const int equals = pair.indexOf(QLatin1Char('='));
        const QString from = pair.left(equals).trimmed();
        const QString to = equals < 0 ? QString() : pair.mid(equals + 1).trimmed();
        if (from.isEmpty() || to.isEmpty()) {
            *fault = zanTr("--rename '%1': expected OLD=NEW").arg(pair);
            return false;
        }
        // The old name is folded because variable names match ignoring case; the new one keeps its
        // spelling. When an old name is given twice, the later pair replaces the earlier.
        renames->insert(from.toCaseFolded(), to);
    }
    return true;
}

// Declares the --var variables on host (ANSI nulls and the list limit set first, so that values
// carry the flag), each under its --rename name. On a fault answers false with *fault set.
bool declareVariables(ZanHost& host, const QCommandLineParser& parser, const QHash<QString, QString>& renames,
                      QString* fault)
{
    // The setting has to be on the host before the loop below reads any value; moved after it, the
    // values already declared would not carry the flag.
    host.setAnsiNulls(parser.isSet(ansiNullsOption));
    if (parser.isSet(maxListItemsOption)) {
        const QString text = parser.value(maxListItemsOption);
        bool ok = false;
        // Two checks share one message: text that is no number, or does not fit 64 bits, clears
        // ok, while a number that parses, such as 5000000000, is left for the host to accept or
        // refuse.
        const qlonglong count = text.toLongLong(&ok);
        if (!ok || !host.setMaxListItems(count)) {
            *fault = zanTr("--max-list-items: '%1' is not a number of items from 0 to 2147483647").arg(text);
            return false;
        }
    }
    // Stops at the first fault. Variables declared before it stay on the host, which does no harm
    // because the callers give up the run on a fault.
    for (const QString& declaration : parser.values(varOption)) {
        ZanVariable variable;
        if (!zanParseVariable(declaration, &variable, fault))
            return false;
        // Looks up the folded name and falls back to the name as written: with --rename count=n,
        // the declaration Count:Integer=3 declares n, while Price:Float stays Price.
        variable.name = renames.value(variable.name.toCaseFolded(), variable.name);
        if (!host.declare(variable, fault)) {
            // A date that cannot be read is most often a matter of its form, so the accepted forms
            // are added on a line of their own; the other types get only the host's message.
            if (variable.dataType == ZANDataTypes::DateTime)
                *fault += QLatin1Char('\n') + zanTr("hint: %1").arg(zanDateTimeForms());
            return false;
        }
    }
    return true;
}

// Declares the --function functions of a command.
bool declareFunctions(const QCommandLineParser& parser, QString* fault)
{
    // Unlike the variables, a function is declared without reference to a host. It has to happen
    // before the expression is parsed, so that calls to it can be bound.
    for (const QString& declaration : parser.values(functionOption)) {
        if (!zanDeclareFunction(declaration, fault))
            return false;
    }
    return true;
}

// Lets the shared code handle commands with different option sets: QCommandLineParser warns when
// it is asked about an option it was never given. The name is compared without dashes, as
// QCommandLineOption holds it.
bool declares(const Command& command, const QString& option)
{
    return std::any_of(command.info.decl.options.begin(), command.info.decl.options.end(),
                       [&](const ZanOption& o) { return o.option.names().contains(option); });
}

// The variables and functions of the command line on host; a usage error's status, or 0.
int declareAll(const Command& command, ZanHost& host, const QCommandLineParser& parser, QHash<QString, QString>* renames)
{
    // The renames are read first because declareVariables looks names up in them. The conditions
    // stop at the first fault, so fault holds the message of the step that failed. The callers
    // treat any status but 0 as the end of the run.
    QString fault;
    if ((declares(command, renameOption) && !readRenames(parser, renames, &fault))
        || !declareVariables(host, parser, *renames, &fault)
        || (declares(command, functionOption) && !declareFunctions(parser, &fault)))
        return usageError(command, fault);
    return 0;
}

// What an expression command made of its expression: the text it prints, the hint lines for
// standard error and its status.
struct Outcome {
    // Built completely before anything is printed, so an exception raised while computing any part
    // leaves standard output without half a result.
    QByteArray text;
    QStringList hints;
    int status = zanStatusOk;
};

// Reads the variables and EXPR (its argument; standard input for "-" or, when there is none
// and standard input is no terminal, standard input), runs body on them and prints its text
// and hints, or the error that body raised (on standard output as JSON with json).
int runExpression(const Command& command, const QCommandLineParser& parser,
                  const std::function<Outcome(ZanHost& host, const QString& expression)>& body, bool json = false,
                  bool lenient = false)
{
    // The number of arguments is checked before the host is set up and before input is read, so a
    // plain mistake is reported at once. At a terminal a missing EXPR is refused, as the tool
    // would otherwise sit waiting for input with no prompt.
    const QStringList args = parser.positionalArguments();
    if (args.isEmpty() && zanInputIsTerminal())
        return usageError(command, zanTr("missing EXPR"));
    if (args.size() > 1)
        return usageError(command, zanTr("unexpected argument '%1'").arg(args.at(1)));

    // The host must outlive everything body makes from it, as the hint context below keeps its
    // address. Leniency is set before the variables are declared and before body parses.
    ZanHost host;
    host.setLenient(lenient);
    QHash<QString, QString> renames;
    if (const int status = declareAll(command, host, parser, &renames))
        return status;
    // A missing argument becomes "-", so both cases take the same path through readInput. A
    // literal "-" can therefore never be the expression itself.
    QString expression = args.value(0, QStringLiteral("-"));
    if (expression == QLatin1String("-")) {
        QByteArray bytes;
        QString fault;
        if (!readInput(expression, &bytes, &fault))
            return usageError(command, fault);
        expression = QString::fromUtf8(bytes);
        // The line break that ends standard input is no part of the expression.
        while (expression.endsWith(QLatin1Char('\n')) || expression.endsWith(QLatin1Char('\r')))
            expression.chop(1);
    }
    // Only the test trims; the expression goes on with its leading blanks, so that error positions
    // still match the text as it was given.
    if (expression.trimmed().isEmpty())
        return usageError(command, zanTr("EXPR is empty"));

    const ZanHintContext hints{&host, false};
    try {
        // Parsing, simplifying and evaluating all happen inside body, so one catch covers them and
        // zanStatusOf tells their errors apart, for example 3 for the expression and 5 for the
        // evaluation.
        const Outcome outcome = body(host, expression);
        zanWriteLine(stdout, outcome.text);
        // With JSON output the hint lines are left out, so a caller that reads the result gets
        // nothing beside it on standard error.
        if (!json) {
            for (const QString& hint : outcome.hints)
                zanWriteLine(stderr, hint);
        }
        return outcome.status;
    } catch (const KOLException& e) {
        if (json)
            zanWriteLine(stdout, zanErrorJson(e));
        else
            zanWriteLine(stderr, zanErrorReport(e, expression, hints));
        return zanStatusOf(e);
    }
}

// eval --lines, --file and --csv.
int runEvalBatch(const Command& command, const QCommandLineParser& parser, ZanEvalOptions options)
{
    // The checks run from the cheap ones on the command line to those that need the input, and
    // nothing is evaluated until they have all passed.
    const QStringList args = parser.positionalArguments();
    const bool csv = parser.isSet(csvOption);
    const bool fromFile = parser.isSet(fileOption);
    if (csv && (fromFile || parser.isSet(linesOption)))
        return usageError(command, zanTr("--csv cannot be combined with --lines or --file"));
    // --lines takes standard input, which - names too.
    const bool dash = !csv && !fromFile && args == QStringList{QStringLiteral("-")};
    // With --csv one argument is expected and the second is the surplus one; otherwise none is
    // expected except the dash. So --lines "1 + 2" reports '1 + 2', and --file list.txt with "-"
    // reports '-', as the input is already named.
    if (csv ? args.size() > 1 : !args.isEmpty() && !dash)
        return usageError(command, zanTr("unexpected argument '%1'").arg(args.value(csv ? 1 : 0)));
    if (csv && args.isEmpty())
        return usageError(command, zanTr("missing EXPR"));
    // --keep alone also comes through here. It leaves output empty, so the list of accepted words
    // is checked only when --output was really given, and an unset one falls through to Values.
    // The word is lowered first, so CSV works like csv.
    if (parser.isSet(outputOption) || parser.isSet(keepOption)) {
        const QString output = parser.value(outputOption).toLower();
        if (!csv)
            return usageError(command, zanTr("--output and --keep go with --csv"));
        if (parser.isSet(outputOption) && output != QLatin1String("values") && output != QLatin1String("csv")
            && output != QLatin1String("jsonl"))
            return usageError(command, zanTr("--output takes values, csv or jsonl, not '%1'").arg(output));
        options.output = output == QLatin1String("csv")     ? ZanCsvOutput::Csv
                         : output == QLatin1String("jsonl") ? ZanCsvOutput::JsonLines
                                                            : ZanCsvOutput::Values;
        if (parser.isSet(keepOption))
            options.keep = parser.value(keepOption).split(QLatin1Char(','));
    }

    // The renames are stored in the options rather than in a local, because the CSV run applies
    // them to the column names as well.
    ZanHost host;
    if (const int status = declareAll(command, host, parser, &options.renames))
        return status;
    QByteArray input;
    QString fault;
    // --file is looked at before the fallback to standard input, so when --lines is given along
    // with it, the lines still come from the file.
    const QString path = csv ? parser.value(csvOption) : fromFile ? parser.value(fileOption) : QStringLiteral("-");
    if (!readInput(path, &input, &fault))
        return usageError(command, fault);
    if (!csv)
        return zanEvalLines(host, QString::fromUtf8(input), options, stdout, stderr);

    // The argument is known to exist: --csv without one was refused above, and the runs without
    // --csv have returned.
    const QString expression = args.first();
    if (expression.trimmed().isEmpty())
        return usageError(command, zanTr("EXPR is empty"));
    // fault is filled in only for a usage status, such as an option that does not suit the file;
    // it is then reported like any other bad usage. Every other status is passed on unchanged, its
    // errors having been written during the run.
    const int status = zanEvalCsv(host, expression, input, options, stdout, stderr, &fault);
    return status == zanStatusUsage ? usageError(command, fault) : status;
}

int runEval(const Command& command, const QCommandLineParser& parser)
{
    const bool json = parser.isSet(jsonOption);
    const bool raw = parser.isSet(rawOption);
    // Refused here, ahead of both paths, because the two options choose different values of the
    // one form field; neither path could honour both.
    if (json && raw)
        return usageError(command, zanTr("--json and --raw cannot be combined"));
    ZanEvalOptions options;
    options.form = json ? ZanResultForm::Json : raw ? ZanResultForm::Raw : ZanResultForm::Text;
    options.simplify = parser.isSet(simplifyOption);
    options.exitStatus = parser.isSet(exitStatusOption);
    // --output and --keep lead to the batch path even without --csv. It is there that they are
    // refused with a message of their own; on the single path they would be ignored without a
    // word.
    if (parser.isSet(linesOption) || parser.isSet(fileOption) || parser.isSet(csvOption) || parser.isSet(outputOption)
        || parser.isSet(keepOption))
        return runEvalBatch(command, parser, options);
    // The lambda may capture the local options by reference because runExpression calls it before
    // it returns.
    return runExpression(
        command, parser,
        [&](ZanHost& host, const QString& expression) {
            // The tree is bound at once, which both simplify and evaluate need. Simplifying comes
            // before evaluating, and the hints are taken from the same tree, so with --simplify
            // they concern the simplified one.
            KoComPtr<IZANParser> tree = host.parse(expression, true);
            if (options.simplify)
                tree->simplify();
            KoComPtr<IZANData> result = ZanHost::evaluate(tree);
            return Outcome{zanResultLine(result, options.form), zanTreeHintLines(tree, expression, {&host, false}),
                           zanResultStatus(result, options)};
        },
        json);
}

// The parsed tree of expression, bound when bind, simplified with --simplify (which binds).
KoComPtr<IZANParser> parseTree(ZanHost& host, const QString& expression, const QCommandLineParser& parser, bool bind)
{
    // Simplifying works on a bound tree, so --simplify turns binding on even when the caller did
    // not ask for it. That is how format, which passes false, leaves the names unbound until
    // simplification needs them.
    const bool simplify = parser.isSet(simplifyOption);
    KoComPtr<IZANParser> tree = host.parse(expression, bind || simplify);
    if (simplify)
        tree->simplify();
    return tree;
}

int runFormat(const Command& command, const QCommandLineParser& parser)
{
    // Folding needs types only for the parts it computes, which hold no variables: variables
    // no --var declares are bound as the untyped Null and written back as they stand.
    return runExpression(
        command, parser,
        [&](ZanHost& host, const QString& expression) {
            // Without --simplify the tree is only parsed, so an expression with unknown names can
            // still be formatted. The final true below makes the host lenient, which matters once
            // --simplify binds those names.
            KoComPtr<IZANParser> tree = parseTree(host, expression, parser, false);
            return Outcome{tree->expression(nullptr, nullptr).toUtf8(), zanTreeHintLines(tree, expression, {&host, false}),
                           zanStatusOk};
        },
        false, true);
}

int runTree(const Command& command, const QCommandLineParser& parser)
{
    const bool json = parser.isSet(jsonOption);
    return runExpression(
        command, parser,
        [&](ZanHost& host, const QString& expression) {
            // Always bound, as the printed data types and chosen overloads exist only after
            // binding. The JSON form asks the host for each node's position, so the host must be
            // the one that parsed this tree.
            KoComPtr<IZANParser> tree = parseTree(host, expression, parser, true);
            const QByteArray text = json ? zanTreeJson(tree, [&](IZANNode* node) { return host.positionOf(node); })
                                         : zanTreeText(tree).toUtf8();
            return Outcome{text, zanTreeHintLines(tree, expression, {&host, false}), zanStatusOk};
        },
        json);
}

int runFunctions(const Command& command, const QCommandLineParser& parser)
{
    const QStringList args = parser.positionalArguments();
    if (args.size() > 1)
        return usageError(command, zanTr("unexpected argument '%1'").arg(args.at(1)));
    const bool json = parser.isSet(jsonOption);
    try {
        // Whether --catalog was given is passed next to its value, so that leaving the option out
        // can be told from naming a catalog with an empty text.
        const KOLVector<KoComPtr<IZANCustomFunction>> listed =
            zanListedFunctions(args.value(0), parser.value(catalogOption), parser.isSet(catalogOption));
        zanWriteLine(stdout, json ? zanFunctionsJson(listed) : zanFunctionsText(listed).toUtf8());
        return zanStatusOk;
    } catch (const KOLException& e) {
        if (json)
            zanWriteLine(stdout, zanErrorJson(e));
        else
            zanWriteLine(stderr, zanErrorLine(e));
        // A plain 1 and not zanStatusOf: the help gives this command status 1 for nothing listed,
        // so a script can tell an unknown name from bad usage, which is 2.
        return 1;
    }
}

int runRepl(const Command& command, const QCommandLineParser& parser)
{
    if (!parser.positionalArguments().isEmpty())
        return usageError(command, zanTr("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    // The host belongs to this function and lives until the session ends, so variables given on
    // the command line stay available at every prompt.
    ZanHost host;
    QHash<QString, QString> renames;
    if (const int status = declareAll(command, host, parser, &renames))
        return status;
    return zanRepl(host);
}

int runComplete(const Command& command, const QCommandLineParser& parser)
{
    const QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return usageError(command, zanTr("missing TEXT"));
    if (args.size() > 2)
        return usageError(command, zanTr("unexpected argument '%1'").arg(args.at(2)));
    // number starts as true because toInt sets it only when CURSOR is given; a missing one
    // defaults to the end of TEXT and must pass the check below.
    bool number = true;
    const int cursor = args.size() > 1 ? args.at(1).toInt(&number) : int(args.first().size());
    // The end itself is a valid position, one past the last unit: for "Sq" the cursor may be 0, 1
    // or 2, and 3 is refused.
    if (!number || cursor < 0 || cursor > args.first().size())
        return usageError(command, zanTr("CURSOR must be a position in TEXT, 0 to %1").arg(args.first().size()));
    ZanHost host;
    QHash<QString, QString> renames;
    if (const int status = declareAll(command, host, parser, &renames))
        return status;
    const ZANCompletion completion = zanCompleteWith(host, args.first(), cursor);
    zanWriteLine(stdout, parser.isSet(jsonOption) ? zanCompletionJson(completion) : zanCompletionText(completion).toUtf8());
    return zanStatusOk;
}

const QList<Command>& commands()
{
    // Built once, on the first call, with every zanTr text fixed at that moment. run therefore
    // sets the language before anything calls this; an earlier call would freeze the texts in the
    // wrong language. The order here is also the order in the help.
    static const QList<Command> list{
        {{QStringLiteral("eval"),
          zanTr("Evaluate an expression and print its value."),
          evalDecl(),
          {{QStringLiteral("zan eval \"1 + 2 * 3\""), zanTr("prints 7 : Integer")},
           {QStringLiteral("zan eval --var x:Float=2.5 \"Round(x * 4)\""), zanTr("a variable of a type, with a value")},
           {QStringLiteral("zan eval -e \"YearOf(Today) > 2000\" && echo yes"), zanTr("the result as the exit status")},
           {QStringLiteral("printf '1 + 2\\n# a comment\\n2 * 3\\n' | zan eval --lines"), zanTr("one expression a line")},
           {QStringLiteral("zan eval --var price:Float --csv orders.csv \"price * qty\""),
            zanTr("one expression over the rows of a CSV file")}}},
         runEval},
        {{QStringLiteral("format"),
          zanTr("Print an expression written back from its syntax tree."),
          formatDecl(),
          {{QStringLiteral("zan format \"(a+b)*c\""), zanTr("prints (a + b) * c")},
           {QStringLiteral("zan format --simplify \"a + 2*3\""), zanTr("prints a + 6")}}},
         runFormat},
        {{QStringLiteral("tree"),
          zanTr("Print the bound syntax tree of an expression."),
          treeDecl(),
          {{QStringLiteral("zan tree --var a:Integer \"a + 2 * 3\""), zanTr("the overload each operator binds to")}}},
         runTree},
        {{QStringLiteral("functions"),
          zanTr("List the registered operators and functions."),
          functionsDecl(),
          {{QStringLiteral("zan functions Round"), zanTr("every overload of Round")}}},
         runFunctions},
        {{QStringLiteral("repl"),
          zanTr("Evaluate expressions at an interactive prompt."),
          replDecl(),
          {{QStringLiteral("zan repl --var x:Integer=4"), zanTr("a prompt where x is 4")}}},
         runRepl},
        {{QStringLiteral("complete"),
          zanTr("Print the completions at a cursor in an expression, for editors."),
          completeDecl(),
          {{QStringLiteral("zan complete --json \"Sq\""), zanTr("the functions that begin with Sq")},
           {QStringLiteral("zan complete \"Round(2.5, Tr\""), zanTr("the functions that begin with Tr, and the signature of the call being written")}}},
         runComplete},
    };
    return list;
}

void declareCommand(const Command& command, QCommandLineParser& parser)
{
    // Help is added here because the decl functions leave it out; a parser set up without this
    // function would not know -h. commandInfos makes up for the same gap in the listings.
    parser.addOption(helpOption());
    command.info.decl.apply(parser);
}

QString seeAlso()
{
    return zanTr("See also: the man page zan(1), and docs/zan.md and docs/expression-language.md of the ZANEngine "
                 "sources.");
}

QString commandHelp(const Command& command)
{
    // Uses a parser of its own, as zan --help prints the help of every command and no command has
    // been parsed at that point. Nothing is parsed with it; it only lays out the text.
    QCommandLineParser parser;
    declareCommand(command, parser);
    return helpWithUsage(parser, usageLine(command)) + QStringLiteral("\n\n") + zanExamplesText(command.info.examples);
}

// The options of decl that take a value, as they are written: --var, -f.
QStringList valueOptions(const ZanCommandDecl& decl)
{
    QStringList spellings;
    for (const ZanOption& each : decl.options) {
        // An option without a value name is a plain switch, so the argument after it is not its
        // value. Eval's -f and --file are both listed, while -r and --raw are not.
        if (each.option.valueName().isEmpty())
            continue;
        for (const QString& name : each.option.names())
            spellings << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    }
    return spellings;
}

// The arguments with "--" put before the first one that is an expression starting with '-'
// (-1 + 2, -(x)): one that is not "-" alone, not a run of letters after one dash (short
// options) and does not start with "--".
QStringList protectExpression(const QStringList& arguments, const ZanCommandDecl& decl)
{
    const QStringList takingValue = valueOptions(decl);
    // Starts at 1 because the first entry is the command's name. Only the first match matters:
    // once "--" stands there, the parser reads everything after it as positional.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--"))
            break;
        // Steps over the option and its value together, so a value that begins with '-' is not
        // mistaken for the expression. The joined form, --var=..., is a single argument and is
        // passed over by the "--" test below.
        if (takingValue.contains(argument)) {
            ++i; // its value
            continue;
        }
        if (argument.size() < 2 || !argument.startsWith(QLatin1Char('-')) || argument.startsWith(QLatin1String("--")))
            continue;
        // "-r" and "-re" are all letters and stay options; "-1 + 2" and "-(x)" are not and count
        // as expressions. A negated name such as "-x" looks just like a switch, so it needs a "--"
        // written by the user.
        const bool shortOptions = std::all_of(argument.begin() + 1, argument.end(), [](QChar c) { return c.isLetter(); });
        if (shortOptions)
            continue;
        // The list {eval, -r, -1 + 2} becomes {eval, -r, --, -1 + 2}. The switches before the
        // expression are still parsed as options.
        QStringList protectedArguments = arguments;
        protectedArguments.insert(i, QStringLiteral("--"));
        return protectedArguments;
    }
    return arguments;
}

// arguments: the command's name, then what follows it.
int runCommand(const Command& command, const QStringList& given)
{
    const QStringList arguments = protectExpression(given, command.info.decl);
    // Set before parsing, so that a fault found by the parser is already reported as JSON. It
    // looks at the same protected list the parser gets, so both stop at the same "--".
    g_jsonErrors = declares(command, jsonOption) && wantsJson(arguments);
    QCommandLineParser parser;
    declareCommand(command, parser);
    // parse skips the first entry as the program's name, and here the command's name stands in
    // that place. Unlike process, it leaves the printing of errors and help to this code.
    if (!parser.parse(arguments)) {
        QString fault = parser.errorText();
        // The advice is added only when an option was unknown and the command takes arguments at
        // all; for repl, which takes none, putting the text after -- would not help.
        if (!parser.unknownOptionNames().isEmpty() && !command.info.decl.arguments.isEmpty())
            fault += QLatin1Char(' ') + zanTr("(an argument that starts with - goes after --)");
        return usageError(command, fault);
    }
    // Answered before run is called, so eval --help works without EXPR and does not wait for
    // standard input.
    if (parser.isSet(QStringLiteral("help"))) {
        zanWriteLine(stdout, commandHelp(command) + QStringLiteral("\n\n") + seeAlso());
        return zanStatusOk;
    }
    return command.run(command, parser);
}

ZanCommandDecl topDecl()
{
    ZanCommandDecl decl;
    decl.description = zanTr("Evaluates, formats and inspects expressions with the ZANEngine library.");
    decl.add(helpOption(), ZanPlacement::Unlisted);
    decl.add({{QStringLiteral("v"), QStringLiteral("version")}, zanTr("Show the version.")}, ZanPlacement::Unlisted);
    // chooseLanguage has taken --lang and its value out before this parser sees the list. The
    // declaration still serves the help, the man page and the completions, and it lets the parser
    // report zan --lang with no value after it.
    decl.add({langOption,
              zanTr("Show the engine's and the tool's texts in language LANG: %1. Without it the language comes "
                    "from LANGUAGE, LC_ALL, LC_MESSAGES or LANG, else English. May also follow the command.")
                  .arg(zanLanguages().join(QStringLiteral(", "))),
              QStringLiteral("LANG")},
             ZanCompletion::Language);
    decl.add({pluginOption,
              zanTr("Load the plug-in library FILE (or the library a plug-in description FILE names) before the "
                    "command runs; may be given more than once, and may also follow the command."),
              QStringLiteral("FILE")},
             ZanCompletion::File, ZanPlacement::Repeated);
    // Build-time helpers, not for people.
    QCommandLineOption man(QStringLiteral("man-page"), QStringLiteral("Print the man page (roff)."));
    // Hidden options still parse as usual but are left out of Qt's help text; the same goes for
    // the two below.
    man.setFlags(QCommandLineOption::HiddenFromHelp);
    decl.add(man);
    QCommandLineOption keys(QStringLiteral("keys"),
                            QStringLiteral("Show the engine's texts as their translation keys (for catalogue work)."));
    keys.setFlags(QCommandLineOption::HiddenFromHelp);
    decl.add(keys);
    QCommandLineOption completion(QStringLiteral("completion"),
                                  QStringLiteral("Print the completion script for SHELL (bash, zsh)."),
                                  QStringLiteral("SHELL"));
    completion.setFlags(QCommandLineOption::HiddenFromHelp);
    decl.add(completion);
    decl.addArgument(QStringLiteral("COMMAND"), zanTr("The command to run (see Commands)."),
                     QStringLiteral("COMMAND [ARGS]..."));
    return decl;
}

QList<ZanCommandInfo> commandInfos()
{
    // Each entry is copied before help is put in front, since the command table is shared.
    // Changing the table itself would make declareCommand add -h twice.
    QList<ZanCommandInfo> infos;
    for (const Command& command : commands()) {
        ZanCommandInfo info = command.info;
        info.decl.options.prepend({helpOption(), ZanCompletion::None, ZanPlacement::Unlisted});
        infos.append(info);
    }
    return infos;
}

// The options of zan itself that may also follow the command (--plugin FILE), moved before it:
// the command's parser knows only its own.
void hoistGlobalOptions(QStringList* arguments)
{
    QStringList hoisted;
    // Stops at "--", after which --plugin would be plain text. Entry 0 is the program's name and
    // stays where it is.
    for (int i = 1; i < arguments->size(); ++i) {
        const QString& argument = arguments->at(i);
        if (argument == QLatin1String("--"))
            break;
        // A final --plugin with nothing after it is left in place, so that a parser can complain
        // about it rather than this loop reading past the end.
        if (argument == QLatin1String("--plugin") && i + 1 < arguments->size()) {
            hoisted << argument << arguments->at(i + 1);
            // Both texts have been copied to hoisted by now, as argument refers into the list
            // being changed. Stepping i back makes the loop look next at the entry that moved into
            // the gap.
            arguments->erase(arguments->begin() + i, arguments->begin() + i + 2);
            --i;
        } else if (argument.startsWith(QLatin1String("--plugin="))) {
            hoisted << argument;
            arguments->removeAt(i);
            --i;
        }
    }
    // Put back right after the program's name in their original order, so plug-ins load in the
    // order written: {zan, eval, --plugin, p.so, 1} becomes {zan, --plugin, p.so, eval, 1}.
    for (int i = 0; i < hoisted.size(); ++i)
        arguments->insert(1 + i, hoisted.at(i));
}

// The language --lang names anywhere before "--" (taken out of arguments), else the
// environment's, else English.
QString chooseLanguage(QStringList* arguments)
{
    QString language;
    bool given = false;
    // Goes through the whole list rather than stopping at the first match, so every --lang is
    // removed and the last one decides.
    for (int i = 1; i < arguments->size(); ++i) {
        const QString& argument = arguments->at(i);
        if (argument == QLatin1String("--"))
            break;
        if (argument == QLatin1String("--lang") && i + 1 < arguments->size()) {
            language = arguments->at(i + 1);
            arguments->erase(arguments->begin() + i, arguments->begin() + i + 2);
        } else if (argument.startsWith(QLatin1String("--lang="))) {
            // Seven is the length of "--lang=", so "--lang=de" gives "de".
            language = argument.mid(7);
            arguments->removeAt(i);
        } else {
            continue;
        }
        given = true;
        --i;
    }
    // Whether the option was there is tracked apart from its text, so a language named on the
    // command line wins over the environment whatever its text is, and an unknown one is reported
    // instead of being replaced.
    if (given)
        return language;
    const QString fromEnvironment = zanEnvironmentLanguage(zanLanguages());
    return fromEnvironment.isEmpty() ? QStringLiteral("en") : fromEnvironment;
}

int run(int argc, char* argv[])
{
    // The application object comes first, as QCoreApplication::arguments needs it. The version set
    // here is the engine's, and both --version and the man page print it.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zan"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(zanEngineVersion()));

    // The language first: every text below is shown in it. What the build generates (the man
    // page, the completions) stays English whatever the environment says.
    QStringList arguments = QCoreApplication::arguments();
    // The two calls take out or move options that may follow the command, and they must run before
    // the parser below, which stops at the first positional argument.
    QString language = chooseLanguage(&arguments);
    hoistGlobalOptions(&arguments);
    // Looked up in the raw list because the language has to be settled before there is a parser to
    // ask.
    const bool generating = arguments.contains(QStringLiteral("--man-page"))
        || std::any_of(arguments.begin(), arguments.end(),
                       [](const QString& a) { return a == QLatin1String("--completion") || a.startsWith(QLatin1String("--completion=")); });
    // --keys leaves the engine's texts untranslated: its keys, as catalogues are keyed.
    const bool keys = arguments.contains(QStringLiteral("--keys"));
    // A bad --lang is only remembered here. It is reported further down, once English is set and
    // the usage line exists to go with it.
    QString languageFault;
    if (generating || keys)
        language = QStringLiteral("en");
    try {
        // With --keys the engine is given no language at all, so its texts stay as keys, while the
        // tool's own texts are still set to English below.
        if (!keys)
            zanSetLanguage(zanEngine(), language);
    } catch (const KOLException& e) {
        languageFault = e.message;
        language = QStringLiteral("en");
        zanSetLanguage(zanEngine(), language);
    }
    zanSetToolLanguage(language);

    const ZanCommandDecl top = topDecl();
    QCommandLineParser parser;
    top.apply(parser);
    // Everything after the command's name is the command's to read.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);

    const QString usage = zanTr("Usage: zan %1").arg(zanSynopsis(top));
    // Reported before parsing, so a wrong language is named even when the rest of the line has
    // faults too.
    if (!languageFault.isEmpty())
        return usageError(QStringLiteral("zan"), languageFault, usage);
    if (!parser.parse(arguments))
        return usageError(QStringLiteral("zan"), parser.errorText(), usage);
    if (parser.isSet(QStringLiteral("help"))) {
        QString help = helpWithUsage(parser, usage) + QStringLiteral("\n\n") + zanTr("Commands:") + QLatin1Char('\n');
        // The longest name sets the column: functions has nine letters, so eval is padded with
        // five blanks and the summaries line up.
        int width = 0;
        for (const Command& command : commands())
            width = qMax(width, int(command.info.name.size()));
        for (const Command& command : commands())
            help += QStringLiteral("  %1  %2\n").arg(command.info.name.leftJustified(width), command.info.summary);
        help += zanTr("Exit status: 0 done, 1 with eval -e a False or null result (and for functions, nothing "
                      "listed), 2 bad usage, 3 an error in the expression, 4 memory ran out, 5 an error while "
                      "evaluating.")
            + QLatin1Char('\n');
        // Both texts are filled in by one arg call, so a percent mark followed by a digit inside a
        // command's help is not taken for a place to fill.
        for (const Command& command : commands())
            help += QStringLiteral("\nzan %1:\n%2\n").arg(command.info.name, commandHelp(command));
        zanWriteLine(stdout, help.trimmed() + QStringLiteral("\n\n") + seeAlso());
        return zanStatusOk;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        zanWriteLine(stdout, QStringLiteral("zan ") + QCoreApplication::applicationVersion());
        return zanStatusOk;
    }
    if (parser.isSet(QStringLiteral("man-page"))) {
        zanWriteLine(stdout, zanManPage(top, commandInfos(), QCoreApplication::applicationVersion()));
        return zanStatusOk;
    }
    if (parser.isSet(QStringLiteral("completion"))) {
        // An empty script is the sign that the shell is not one it knows. That message is left
        // untranslated, as this option is a build-time helper.
        const QString script = zanCompletionScript(parser.value(QStringLiteral("completion")), top, commandInfos(),
                                                   zanVariableTypeWords(), zanLanguages());
        if (script.isEmpty())
            return usageError(QStringLiteral("zan"), QStringLiteral("no completion for that shell"), usage);
        zanWriteLine(stdout, script);
        return zanStatusOk;
    }
    // Plug-ins load after the options that only print have returned, and before the command is
    // looked up and run. The object stays in scope until run returns, so it outlasts the command
    // that uses what was loaded.
    ZanPlugins plugins;
    for (const QString& plugin : parser.values(pluginOption)) {
        // load answers with the fault's text, and an empty one means success. The first library
        // that fails ends the run, so a command never starts with only some of them.
        const QString fault = plugins.load(plugin);
        if (!fault.isEmpty())
            return usageError(QStringLiteral("zan"), fault, usage);
    }

    const QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return usageError(QStringLiteral("zan"), zanTr("missing COMMAND"), usage);
    for (const Command& command : commands()) {
        // Names match exactly, in lower case. The whole list is handed on with the name still
        // first, because runCommand's parser skips its first entry.
        if (args.first() == command.info.name)
            return runCommand(command, args);
    }
    return usageError(QStringLiteral("zan"), zanTr("unknown command '%1'").arg(args.first()), usage);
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
        // Results already buffered are pushed out first, so the message comes after them when both
        // streams go to the same place.
        std::fflush(stdout);
        std::fputs("zan: Out of memory\n", stderr);
        return zanStatusOutOfMemory;
    }
}
