// zan repl: an interactive prompt over one host.
#pragma once

#include "ZanHost.h"

#include <cstdio>

// Whether standard input is a terminal (and no pipe or file).
bool zanInputIsTerminal();

// The lines of one REPL session: each an expression, whose result it prints and keeps as the
// variable _, or a :command.
class ZanReplSession {
public:
    ZanReplSession(ZanHost& host, FILE* out, FILE* err);

    // Runs one entry (results on out, errors on err, prefixed "line N: " when number > 0);
    // false for :quit.
    bool run(const QString& entry, int number = 0);
    // The status of the first entry that failed (3 or 5 for an expression, 2 for a command
    // that was given something it cannot take), else 0.
    int status() const { return m_status; }

private:
    void fail(const KOLException& error, const QString& expression);
    void fault(const QString& text);

    ZanHost& m_host;
    FILE* m_out;
    FILE* m_err;
    QString m_where;
    int m_status = 0;
};

// Reads entries from standard input, with line editing, Tab completion and history when it is
// a terminal, and runs each until :quit or the end of input. A line that leaves a parenthesis,
// bracket or quote open goes on in the next; Ctrl-C drops the entry being written. Answers 0
// at a terminal, else the session's status.
int zanRepl(ZanHost& host);
