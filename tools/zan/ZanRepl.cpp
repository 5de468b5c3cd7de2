/*
 * Runs an interactive prompt: lines are read one at a time, through libedit at a terminal and with
 * plain stdio otherwise, and handed to a dispatcher that evaluates them or carries out a colon
 * command. What outlasts a line, namely the variables and the ANSI nulls setting, lives in the
 * host the caller passes in. Engine errors are caught inside the dispatcher, so a bad line is
 * reported and the loop goes on. Its false answer or the end of input ends the session, after
 * which the history is saved.
 */
#include "ZanRepl.h"

#include "ZanOutput.h"
#include "ZanTypes.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <editline/readline.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

const char* const kReplHelp =
    "Type an expression to evaluate it, or a command:\n"
    "  :var NAME:TYPE[=TEXT]  declare a variable, or give it a new value\n"
    "  :vars                  list the declared variables\n"
    "  :ansi on|off           turn ANSI nulls on or off (no argument: show the setting)\n"
    "  :format EXPR           print EXPR written back from its syntax tree\n"
    "  :tree EXPR             print the bound syntax tree of EXPR\n"
    "  :functions [NAME]      list the operators and functions (of that name or alias)\n"
    "  :help                  show this help\n"
    "  :quit                  leave (so does Ctrl-D)";

// The history file: $ZAN_HISTORY, else ~/.zan_history; none without either.
QByteArray historyPath()
{
    const QByteArray own = qgetenv("ZAN_HISTORY");
    if (!own.isEmpty())
        return own;
    const QByteArray home = qgetenv("HOME");
    return home.isEmpty() ? QByteArray() : home + "/.zan_history";
}

// Reads one line: through libedit at a terminal, plainly otherwise. False at the end.
bool readLine(bool terminal, QString* line)
{
    if (terminal) {
        // readline allocates the buffer with malloc, so it has to be released with free; null
        // means the end of input.
        char* raw = readline("zan> ");
        if (!raw)
            return false;
        *line = QString::fromUtf8(raw);
        std::free(raw);
        if (!line->trimmed().isEmpty())
            add_history(line->toUtf8().constData());
        return true;
    }
    QByteArray bytes;
    // An int, so that EOF stays distinct from the byte 0xFF.
    int c;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n')
        bytes += char(c);
    // A last line without a line break still counts: the call that reads it answers true, and the
    // next one reports the end.
    if (c == EOF && bytes.isEmpty())
        return false;
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    *line = QString::fromUtf8(bytes);
    return true;
}

void printError(FILE* err, const KOLException& e, const QString& expression)
{
    zanWriteLine(err, zanErrorText(e, expression) + zanErrorHint(e, expression));
}

// ":name rest" -> name, rest.
void splitCommand(const QString& line, QString* name, QString* rest)
{
    // For ":var x:Integer=1" this gives name "var" and rest "x:Integer=1"; for ":vars" rest stays
    // null.
    const QString body = line.trimmed().mid(1);
    const int blank = body.indexOf(QLatin1Char(' '));
    *name = blank < 0 ? body : body.left(blank);
    *rest = blank < 0 ? QString() : body.mid(blank + 1).trimmed();
}

} // namespace

bool zanReplLine(ZanHost& host, const QString& line, FILE* out, FILE* err)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return true;
    if (!trimmed.startsWith(QLatin1Char(':'))) {
        try {
            // The untrimmed line is evaluated, since error positions index it and printError draws
            // the caret under the same text.
            zanWriteLine(out, zanResultText(host.evaluate(line, false)));
        } catch (const KOLException& e) {
            printError(err, e, line);
        }
        return true;
    }
    QString name;
    QString rest;
    splitCommand(trimmed, &name, &rest);
    try {
        if (name == QLatin1String("quit") || name == QLatin1String("q") || name == QLatin1String("exit"))
            return false;
        if (name == QLatin1String("help")) {
            zanWriteLine(out, QString::fromLatin1(kReplHelp));
        } else if (name == QLatin1String("var")) {
            ZanVariable variable;
            QString fault;
            if (!zanParseVariable(rest, &variable, &fault) || !host.declare(variable, &fault))
                zanWriteLine(err, QStringLiteral("error: ") + fault);
        } else if (name == QLatin1String("vars")) {
            for (const ZanVariable& v : host.variables()) {
                // A null text leaves out the "="; a text that is empty but not null still prints
                // "NAME:TYPE=".
                zanWriteLine(out, v.name + QLatin1Char(':') + zanTypeWord(v.dataType)
                                      + (v.text.isNull() ? QString() : QLatin1Char('=') + v.text));
            }
        } else if (name == QLatin1String("ansi")) {
            if (rest == QLatin1String("on") || rest == QLatin1String("off"))
                host.setAnsiNulls(rest == QLatin1String("on"));
            else if (!rest.isEmpty())
                zanError(QStringLiteral(":ansi takes on or off"));
            zanWriteLine(out, QStringLiteral("ANSI nulls are ") + (host.ansiNulls() ? "on" : "off"));
        } else if (name == QLatin1String("format") || name == QLatin1String("tree")) {
            // An inner handler, because positions here count from the start of rest, not of the
            // whole line; the outer handler prints the bare message.
            try {
                const bool tree = name == QLatin1String("tree");
                // Binding is asked for :tree alone, so :format accepts variables that were not
                // declared.
                KoComPtr<IZANParser> parser = host.parse(rest, tree);
                zanWriteLine(out, tree ? zanTreeText(parser) : parser->expression(nullptr, nullptr));
            } catch (const KOLException& e) {
                printError(err, e, rest);
            }
        } else if (name == QLatin1String("functions")) {
            zanWriteLine(out, zanFunctionsText(zanListedFunctions(rest, QString(), false)));
        } else {
            zanError(QStringLiteral("unknown command ':%1' (:help lists the commands)").arg(name));
        }
    } catch (const KOLException& e) {
        zanWriteLine(err, QStringLiteral("error: ") + e.message);
    }
    return true;
}

int zanRepl(ZanHost& host)
{
    // Both ends must be terminals: with input or output redirected there is no prompt, greeting or
    // history.
    const bool terminal = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    const QByteArray history = historyPath();
    if (terminal) {
        using_history();
        stifle_history(1000);
        if (!history.isEmpty())
            read_history(history.constData());
        zanWriteLine(stdout, QStringLiteral("zan %1: :help lists the commands, :quit or Ctrl-D leaves.")
                                 .arg(QString::fromLatin1(zanEngineVersion())));
    }
    QString line;
    while (readLine(terminal, &line)) {
        if (!zanReplLine(host, line, stdout, stderr))
            break;
    }
    if (terminal && !history.isEmpty())
        write_history(history.constData());
    return 0;
}
