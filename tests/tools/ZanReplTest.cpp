// zan repl: its commands through a pipe, its line editing and history through a
// pseudo-terminal.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// English, whatever the machine's locale says.
QProcessEnvironment englishEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        environment.remove(QLatin1String(variable));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    return environment;
}

// What a piped session prints, on each stream, and its status.
struct Session {
    int status = -1;
    QString out;
    QString err;
};

Session pipe(const QByteArray& input, const QStringList& options = {})
{
    QProcess process;
    process.setProcessEnvironment(englishEnvironment());
    process.start(QStringLiteral(ZAN_TOOL), QStringList{QStringLiteral("repl")} + options);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(30000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

TEST(ZanRepl, CommandsThroughAPipe)
{
    QProcess process;
    process.setProcessEnvironment(englishEnvironment());
    process.start(QStringLiteral(ZAN_TOOL), {QStringLiteral("repl"), QStringLiteral("--var"), QStringLiteral("n:Integer=4")});
    ASSERT_TRUE(process.waitForStarted());
    process.write("n * 2\n"
                  ":var x:Float=2.5\n"
                  "x * n\n"
                  ":var b:Boolean=yes\n"
                  ":ansi\n"
                  "NullString\n"
                  ":ansi on\n"
                  "NullString\n"
                  ":format (a+b)*c\n"
                  ":tree n + 1\n"
                  ":functions mod\n"
                  "1 +\n"
                  ":vars\n"
                  ":nope\n"
                  "\n"
                  ":quit\n"
                  "1 + 1\n");
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(30000));
    // The first line that failed decides: a command given what it cannot take.
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()),
              QStringLiteral("8 : Integer\n"
                             "10.0 : Float\n"
                             "ANSI nulls are off\n"
                             "'' : String\n"
                             "ANSI nulls are on\n"
                             "NullString : String\n"
                             "(a + b) * c\n"
                             "binary + : Integer\n  var n : Integer\n  const 1 : Integer\n"
                             "NAME  KIND    PRIORITY  SIGNATURE        RESULT   ALIAS  CATALOG               PARAMETERS  DESCRIPTION\n"
                             "mod   binary  50        Int64 mod Int64  Integer  %      Arithmetic Operators  -           Remainder\n"
                             "n:Integer=4\n_:String\nx:Float=2.5\n"));
    // Each failing line is named.
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
              QStringLiteral("line 4: error: --var b: 'yes' is not a valid boolean value\n"
                             "line 12: error: Invalid expression. Operand is expected\n1 +\n   ^\n"
                             "line 14: error: unknown command ':nope' (:help lists the commands)\n"));
}

// _ is the last result; :function declares; an open parenthesis or quote goes on in the next
// line (a line break in a string is kept); the status is the first failure's.
TEST(ZanRepl, LastResultFunctionsAndContinuedLines)
{
    Session session = pipe("1 + 2\n_ * 10\n:function Tax:Float(Float)\nTax(_)\nMax(1,\n  2)\n'a\nb'\n_\n");
    EXPECT_EQ(session.status, 0);
    EXPECT_EQ(session.out, QStringLiteral("3 : Integer\n30 : Integer\nNullFloat : Float\n2 : Integer\n'a\nb' : String\n"
                                          "'a\nb' : String\n"));
    EXPECT_EQ(session.err, QString());

    session = pipe("1 div 0\nx\n");
    EXPECT_EQ(session.status, 5);
    EXPECT_EQ(session.err, QStringLiteral("line 1: error: Divide by Zero\n1 div 0\n  ^\n"
                                          "line 2: error: Variable [x] is not defined\nx\n^\n"));
    // The error of a continued entry is named by its first line; an entry the input ends in
    // is still run.
    session = pipe("1\n(2 +\n 3 *\n");
    EXPECT_EQ(session.status, 3);
    EXPECT_TRUE(session.err.startsWith(QStringLiteral("line 2: error: Parenthesis does not match\n")))
        << session.err.toStdString();
}

// A child process on a pseudo-terminal: what it writes is read until a text appears.
class Terminal {
public:
    explicit Terminal(const QByteArray& history)
    {
        m_pid = forkpty(&m_fd, nullptr, nullptr, nullptr);
        if (m_pid == 0) {
            setenv("ZAN_HISTORY", history.constData(), 1);
            setenv("TERM", "xterm", 1);
            setenv("LANG", "C.UTF-8", 1);
            for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
                unsetenv(variable);
            execl(ZAN_TOOL, ZAN_TOOL, "repl", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Terminal()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_fd >= 0)
            close(m_fd);
    }
    bool started() const { return m_pid > 0; }
    void type(const QByteArray& keys) { EXPECT_EQ(write(m_fd, keys.constData(), size_t(keys.size())), keys.size()); }
    // Reads until text has appeared count times since the last call (or 20 s have passed);
    // answers whether it did.
    bool waitFor(const QByteArray& text, int count = 1)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_seen.count(text) < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, int(left.count())) <= 0)
                return false;
            char buffer[4096];
            const ssize_t n = read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            m_seen.append(buffer, int(n));
        }
        // Keep what followed the last match: the next prompt may have come in the same read.
        int at = -1;
        for (int i = 0; i < count; ++i)
            at = m_seen.indexOf(text, at + 1);
        m_seen = m_seen.mid(at + text.size());
        return true;
    }
    // The exit status once the child has ended (within 10 s), 1000 + the signal that ended
    // it, or -1.
    int exitStatus()
    {
        for (int i = 0; i < 1000; ++i) {
            int status = 0;
            char drain[4096];
            // Drain what the child still writes; a closed terminal polls at once, so wait too.
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, 10) > 0 && read(m_fd, drain, sizeof drain) <= 0)
                usleep(10000);
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
            }
        }
        return -1;
    }
    QByteArray seen() const { return m_seen; }

private:
    pid_t m_pid = -1;
    int m_fd = -1;
    QByteArray m_seen;
};

TEST(ZanRepl, LineEditingAndHistoryOnATerminal)
{
    QTemporaryDir dir;
    const QByteArray history = QFile::encodeName(dir.filePath(QStringLiteral("history")));
    {
        Terminal terminal(history);
        ASSERT_TRUE(terminal.started());
        ASSERT_TRUE(terminal.waitFor("zan> ")) << terminal.seen().toStdString();
        terminal.type("1 + 2\r");
        ASSERT_TRUE(terminal.waitFor("3 : Integer")) << terminal.seen().toStdString();
        ASSERT_TRUE(terminal.waitFor("zan> ")) << terminal.seen().toStdString();
        // Keys are typed only at a prompt: between lines the terminal is not in libedit's mode.
        // Editing inside the line: Left arrows to its start, "(", End, ")".
        terminal.type("7 * 6\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D(\x1b[F)\r");
        ASSERT_TRUE(terminal.waitFor("42 : Integer")) << terminal.seen().toStdString();
        ASSERT_TRUE(terminal.waitFor("zan> ")) << terminal.seen().toStdString();
        // Up arrow recalls the line before.
        terminal.type("\x1b[A\r");
        ASSERT_TRUE(terminal.waitFor("42 : Integer")) << terminal.seen().toStdString();
        ASSERT_TRUE(terminal.waitFor("zan> ")) << terminal.seen().toStdString();
        terminal.type(":var s:String=hi\r");
        ASSERT_TRUE(terminal.waitFor("zan> ")) << terminal.seen().toStdString();
        terminal.type("'s' + s\r");
        ASSERT_TRUE(terminal.waitFor("'shi' : String")) << terminal.seen().toStdString();
        ASSERT_TRUE(terminal.waitFor("zan> ")) << terminal.seen().toStdString();
        terminal.type(":quit\r");
        EXPECT_EQ(terminal.exitStatus(), 0);
    }
    // The history was saved and is read by the next session.
    QFile saved(QFile::decodeName(history));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains(":var\\040s:String=hi")) << "history file";
    // Tab completes a name; Ctrl-C drops the line and the session goes on; an open parenthesis
    // continues on the next line; each line is in the history file as soon as it is entered.
    {
        Terminal terminal(history);
        ASSERT_TRUE(terminal.waitFor("zan> ")) << terminal.seen().toStdString();
        terminal.type("DaysInAY\t");
        ASSERT_TRUE(terminal.waitFor("ear ")) << terminal.seen().toStdString(); // the rest of the name, and a blank
        terminal.type("(2024)\r");
        ASSERT_TRUE(terminal.waitFor("366 : Integer")) << terminal.seen().toStdString();
        ASSERT_TRUE(terminal.waitFor("zan> ")) << terminal.seen().toStdString();
        terminal.type("1 + ");
        // Ctrl-C once the line editor has taken the keys and waits for more, as a person's would
        // come: a signal that comes while it is still handling them is seen at the next key.
        ASSERT_TRUE(terminal.waitFor("1 + ")) << terminal.seen().toStdString();
        terminal.type("\x03");
        ASSERT_TRUE(terminal.waitFor("zan> ")) << terminal.seen().toStdString();
        terminal.type("(20 +\r");
        ASSERT_TRUE(terminal.waitFor("...> ")) << terminal.seen().toStdString();
        terminal.type("22)\r");
        ASSERT_TRUE(terminal.waitFor("42 : Integer")) << terminal.seen().toStdString();
        ASSERT_TRUE(terminal.waitFor("zan> ")) << terminal.seen().toStdString();
        QFile written(QFile::decodeName(history));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_TRUE(written.readAll().contains("DaysInAYear\\040(2024)")) << "history before leaving";
    } // killed, not quit

    Terminal again(history);
    ASSERT_TRUE(again.waitFor("zan> "));
    again.type("\x1b[A\x1b[A\x1b[A\x1b[A"); // past (20 + 22), DaysInAYear(2024) and :quit
    ASSERT_TRUE(again.waitFor("'s' + s")) << again.seen().toStdString();
    again.type("\r");
    ASSERT_TRUE(again.waitFor("Variable [s] is not defined")) << again.seen().toStdString();
    ASSERT_TRUE(again.waitFor("zan> ")) << again.seen().toStdString();
    again.type(":quit\r");
    EXPECT_EQ(again.exitStatus(), 0);
}

} // namespace
