// zan repl: an interactive prompt over one host.
#pragma once

#include "ZanHost.h"

// Reads lines from standard input, with line editing and history when it is a terminal, and
// runs each as an expression or a :command until :quit or the end of input. Answers the exit
// status: 0.
int zanRepl(ZanHost& host);

// What one line of the REPL prints (results on out, errors on err); false for :quit.
bool zanReplLine(ZanHost& host, const QString& line, FILE* out, FILE* err);
