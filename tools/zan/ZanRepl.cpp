/*
 * Runs the interactive session and, with the same loop, a script fed through standard input. The
 * loop in zanRepl reads lines, joins them while a quote or parenthesis is open, and hands each
 * entry to ZanReplSession::run, which evaluates it or carries out a command. Errors are written as
 * they come and do not end the session; the first one fixes its status. At a terminal the line
 * editor calls back into this code, so the interrupt flag, the completion host and the candidates
 * are file-level variables, set up before the first read.
 */
#include "ZanRepl.h"

#include "ZanBatch.h"
#include "ZanComplete.h"
#include "ZanHints.h"
#include "ZanI18n.h"
#include "ZanOutput.h"
#include "ZanTypes.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <editline/readline.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The commands named here are matched by hand in ZanReplSession::run, so the two must be changed
// together.
QString replHelp()
{
    return zanTr("Type an expression to evaluate it (_ is the last result), or a command:\n"
                 "  :var NAME:TYPE[=TEXT]        declare a variable, or give it a new value\n"
                 "  :function NAME:RESULT(TYPES) declare a function, as --function does\n"
                 "  :vars                        list the declared variables\n"
                 "  :ansi on|off                 turn ANSI nulls on or off (no argument: show the setting)\n"
                 "  :format EXPR                 print EXPR written back from its syntax tree\n"
                 "  :tree EXPR                   print the bound syntax tree of EXPR\n"
                 "  :functions [NAME]            list the operators and functions (of that name or alias)\n"
                 "  :help                        show this help\n"
                 "  :quit                        leave (so does Ctrl-D)\n"
                 "Tab completes names; a line with an open parenthesis, bracket or quote goes on in the next;\n"
                 "Ctrl-C drops the line being written.");
}

// The history file: $ZAN_HISTORY, else ~/.zan_history; none without either.
QByteArray historyPath()
{
    // A variable that is set but empty counts as not set. An empty result means that no history is
    // read or written.
    const QByteArray own = qgetenv("ZAN_HISTORY");
    if (!own.isEmpty())
        return own;
    const QByteArray home = qgetenv("HOME");
    return home.isEmpty() ? QByteArray() : home + "/.zan_history";
}

// Set by Ctrl-C while a line is read at the terminal.
volatile sig_atomic_t g_interrupted = 0;

void onInterrupt(int)
{
    // A signal handler may do very little; setting a volatile sig_atomic_t is allowed, and
    // readLine does the rest.
    g_interrupted = 1;
}

// The host Tab completes against, while the REPL runs at a terminal.
const ZanHost* g_completionHost = nullptr;
// Filled by completeAtCursor and handed out by nextCandidate, so it must stay unchanged until
// rl_completion_matches returns.
QStringList g_candidates;

// Called again and again for one completion: state is 0 on the first call, which restarts the
// walk, and a null pointer ends it. The typed word is ignored, as the engine has already chosen
// the candidates.
char* nextCandidate(const char*, int state)
{
    static int next = 0;
    if (state == 0)
        next = 0;
    if (next >= g_candidates.size())
        return nullptr;
    // The line editor releases each string with free, so it needs a malloc copy of its own.
    return strdup(g_candidates.at(next++).toUtf8().constData());
}

// Tab: the engine's completion at the cursor; the word readline replaces is the one before
// the cursor, cut at the same characters as the language's names.
char** completeAtCursor(const char* text, int, int end)
{
    // Keeps the line editor from offering file names when there is no candidate. It is set before
    // the early returns so that it holds for them too.
    rl_attempted_completion_over = 1;
    g_candidates.clear();
    if (!g_completionHost)
        return nullptr;
    const QString line = QString::fromUtf8(rl_line_buffer);
    // The editor counts bytes of UTF-8, the engine QString characters. With é+a before the cursor,
    // end is 4 and cursor becomes 3.
    const int cursor = QString::fromUtf8(rl_line_buffer, end).size();
    for (const ZANCompletionItem& item : zanCompleteWith(*g_completionHost, line, cursor).items)
        g_candidates << item.text;
    if (g_candidates.isEmpty())
        return nullptr;
    return rl_completion_matches(text, nextCandidate);
}

// How a read went.
enum class Read { Line, Interrupted, End };

// Reads one line: through libedit at a terminal (Ctrl-C answers Interrupted), plainly
// otherwise.
Read readLine(bool terminal, const char* prompt, QString* line)
{
    if (terminal) {
        // Cleared before each read, or an earlier Ctrl-C would drop this line.
        g_interrupted = 0;
        char* raw = readline(prompt);
        // Tested before the null check: an interrupted read may also return null and would then
        // pass for the end of input. free accepts null.
        if (g_interrupted) {
            std::free(raw);
            std::fputc('\n', stdout);
            std::fflush(stdout);
            return Read::Interrupted;
        }
        if (!raw)
            return Read::End;
        *line = QString::fromUtf8(raw);
        std::free(raw);
        return Read::Line;
    }
    QByteArray bytes;
    // An int, so that EOF differs from every byte value.
    int c;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n')
        bytes += char(c);
    // A last line without a line break is still returned as a line; the end is reported by the
    // next read.
    if (c == EOF && bytes.isEmpty())
        return Read::End;
    // Lets scripts with CR LF line ends read like the others.
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    *line = QString::fromUtf8(bytes);
    return Read::Line;
}

// What text leaves open at its end: a string or date-time quote, or else the depth of its
// parentheses and brackets (negative when more close than open).
struct Open {
    QChar quote;
    int depth = 0;
    // A negative depth does not count as open: for 1)) no further line could help, so the text
    // goes on to be parsed as it is.
    bool any() const { return !quote.isNull() || depth > 0; }
};

Open openAtEnd(const QString& text)
{
    Open open;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Jumps to the closing quote so that brackets inside a literal are not counted. In
            // 'it''s' the first match is at 3, but 4 is an apostrophe too, so the search goes on
            // from 5 and ends at 6. Double quotes have no such doubling.
            int close = text.indexOf(c, i + 1);
            // An apostrophe inside a string is written twice.
            while (c == QLatin1Char('\'') && close >= 0 && close + 1 < text.size() && text.at(close + 1) == c)
                close = text.indexOf(c, close + 2);
            if (close < 0) {
                open.quote = c;
                return open;
            }
            i = close;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('[')) {
            // Parentheses and brackets share one count, so (] is balanced here; only the need for
            // another line is decided.
            ++open.depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']')) {
            --open.depth;
        }
    }
    return open;
}

// ":name rest" -> name, rest.
void splitCommand(const QString& line, QString* name, QString* rest)
{
    const QString body = line.trimmed().mid(1);
    // Only a space ends the name. ":var a:b=1" gives var and a:b=1; without a space the rest is
    // empty.
    const int blank = body.indexOf(QLatin1Char(' '));
    *name = blank < 0 ? body : body.left(blank);
    *rest = blank < 0 ? QString() : body.mid(blank + 1).trimmed();
}

} // namespace

bool zanInputIsTerminal()
{
    return isatty(STDIN_FILENO);
}

ZanReplSession::ZanReplSession(ZanHost& host, FILE* out, FILE* err) : m_host(host), m_out(out), m_err(err) {}

void ZanReplSession::fail(const KOLException& error, const QString& expression)
{
    const QString report = zanErrorReport(error, expression, {&m_host, false});
    zanWriteLine(m_err, m_where.isEmpty() ? report : m_where + QStringLiteral(": ") + report);
    // Only the first error sets the status; later ones are printed but leave it alone.
    if (m_status == zanStatusOk)
        m_status = zanStatusOf(error);
}

// For mistakes in a command rather than in an expression: there is no position to show, and the
// status is the one for wrong usage.
void ZanReplSession::fault(const QString& text)
{
    const QString line = zanTr("error: %1").arg(text);
    zanWriteLine(m_err, m_where.isEmpty() ? line : m_where + QStringLiteral(": ") + line);
    if (m_status == zanStatusOk)
        m_status = zanStatusUsage;
}

// Returns false only for the commands that leave; an error still returns true, so a script goes on
// with its next entry.
bool ZanReplSession::run(const QString& line, int number)
{
    m_where = number > 0 ? zanTr("line %1").arg(number) : QString();
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return true;
    if (!trimmed.startsWith(QLatin1Char(':'))) {
        try {
            // Parsed untrimmed, and the same text goes to fail and to the hints, so that positions
            // fit the text they are shown against.
            KoComPtr<IZANParser> parser = m_host.parse(line, true);
            KoComPtr<IZANData> result = ZanHost::evaluate(parser);
            zanWriteLine(m_out, zanResultText(result));
            // Hints go to the error stream and leave only results on the output.
            for (const QString& hint : zanTreeHintLines(parser, line, {&m_host, false}))
                zanWriteLine(m_err, hint);
            // Comes last, so an expression that fails to parse or evaluate leaves _ at the earlier
            // result.
            m_host.declareValue(QStringLiteral("_"), result);
        } catch (const KOLException& e) {
            fail(e, line);
        }
        return true;
    }
    QString name;
    QString rest;
    splitCommand(trimmed, &name, &rest);
    QString problem;
    if (name == QLatin1String("quit") || name == QLatin1String("q") || name == QLatin1String("exit"))
        return false;
    if (name == QLatin1String("help")) {
        zanWriteLine(m_out, replHelp());
    } else if (name == QLatin1String("var")) {
        ZanVariable variable;
        // The declaration is tried only if the text could be parsed, so problem comes from
        // whichever of the two steps failed.
        if (!zanParseVariable(rest, &variable, &problem) || !m_host.declare(variable, &problem))
            fault(problem);
    } else if (name == QLatin1String("function")) {
        if (!zanDeclareFunction(rest, &problem))
            fault(problem);
    } else if (name == QLatin1String("vars")) {
        // A null text means that no value was given and prints NAME:TYPE; an empty text prints
        // NAME:TYPE= with nothing after it.
        for (const ZanVariable& v : m_host.variables()) {
            zanWriteLine(m_out, v.name + QLatin1Char(':') + zanDataTypeName(v.dataType)
                                    + (v.text.isNull() ? QString() : QLatin1Char('=') + v.text));
        }
    } else if (name == QLatin1String("ansi")) {
        if (rest == QLatin1String("on") || rest == QLatin1String("off"))
            m_host.setAnsiNulls(rest == QLatin1String("on"));
        // An empty argument changes nothing and shows the setting; any word but on and off is
        // refused before anything is changed.
        if (!rest.isEmpty() && rest != QLatin1String("on") && rest != QLatin1String("off"))
            fault(zanTr(":ansi takes on or off"));
        else
            zanWriteLine(m_out, m_host.ansiNulls() ? zanTr("ANSI nulls are on") : zanTr("ANSI nulls are off"));
    } else if (name == QLatin1String("format") || name == QLatin1String("tree")) {
        try {
            const bool tree = name == QLatin1String("tree");
            // The second argument is true for :tree, as it is for evaluation, and false for
            // :format, which only writes the expression back.
            KoComPtr<IZANParser> parser = m_host.parse(rest, tree);
            zanWriteLine(m_out, tree ? zanTreeText(parser) : parser->expression(nullptr, nullptr));
        } catch (const KOLException& e) {
            fail(e, rest);
        }
    } else if (name == QLatin1String("functions")) {
        try {
            zanWriteLine(m_out, zanFunctionsText(zanListedFunctions(rest, QString(), false)));
        } catch (const KOLException& e) {
            fault(e.message);
        }
    } else {
        fault(zanTr("unknown command ':%1' (:help lists the commands)").arg(name));
    }
    return true;
}

int zanRepl(ZanHost& host)
{
    // Both ends must be a terminal. With either one redirected there is no prompt, no line editing
    // and no history.
    const bool terminal = zanInputIsTerminal() && isatty(STDOUT_FILENO);
    const QByteArray history = historyPath();
    if (terminal) {
        // Ctrl-C interrupts the read (no restart) and drops the line; libedit leaves the
        // signals to the tool.
        rl_catch_signals = 0;
        struct sigaction interrupt {};
        interrupt.sa_handler = onInterrupt;
        sigemptyset(&interrupt.sa_mask);
        interrupt.sa_flags = 0;
        sigaction(SIGINT, &interrupt, nullptr);
        g_completionHost = &host;
        rl_attempted_completion_function = completeAtCursor;
        // Static because the line editor keeps the pointer and reads the characters at later
        // completions.
        static char breaks[] = " \t\n\"'()[],+-*/<>=^%&|!;:";
        rl_completer_word_break_characters = breaks;
        rl_basic_word_break_characters = breaks;
        using_history();
        stifle_history(1000);
        if (!history.isEmpty())
            read_history(history.constData());
        zanWriteLine(stdout, zanTr("zan %1: :help lists the commands, :quit or Ctrl-D leaves.")
                                 .arg(QString::fromLatin1(zanEngineVersion())));
    }
    ZanReplSession session(host, stdout, stderr);
    int number = 0;
    for (;;) {
        // An entry: its first line, and more while a parenthesis, bracket or quote is open.
        QString entry;
        QString line;
        const int first = number + 1;
        Read read = readLine(terminal, "zan> ", &line);
        if (read == Read::Line)
            ++number;
        while (read == Read::Line) {
            entry += line;
            // Worked out from the whole entry each time, since a quote opened on an earlier line
            // changes how the new one reads.
            const Open open = openAtEnd(entry);
            // Commands always end with their line, even if a parenthesis is open.
            if (!open.any() || entry.trimmed().startsWith(QLatin1Char(':')))
                break;
            // Inside a literal the line break belongs to it; elsewhere it separates like a
            // space, which a line feed in an expression does not.
            entry += open.quote.isNull() ? QLatin1Char(' ') : QLatin1Char('\n');
            read = readLine(terminal, "...> ", &line);
            if (read == Read::Line)
                ++number;
        }
        // Starts over with a fresh entry, so the lines already collected for this one are dropped
        // too.
        if (read == Read::Interrupted)
            continue;
        // Input that ends inside an open entry does not stop here: what was collected is run once,
        // and the loop ends after it.
        if (read == Read::End && entry.isEmpty())
            break;
        // Saved before the entry is run, so it is in the history file even if running it ends the
        // program.
        if (terminal && !entry.trimmed().isEmpty()) {
            add_history(entry.toUtf8().constData());
            if (!history.isEmpty())
                write_history(history.constData());
        }
        // run stands first so that the last entry is still carried out at the end of input. Number
        // 0 keeps the line prefix out of messages at a terminal.
        if (!session.run(entry, terminal ? 0 : first) || read == Read::End)
            break;
    }
    // The host belongs to the caller and may be gone after the return, so completion must not keep
    // pointing at it.
    g_completionHost = nullptr;
    // At a terminal every error was seen as it came; a script learns of them from the status.
    return terminal ? zanStatusOk : session.status();
}
