// What zan says about an error beyond its message, and about an expression that may not mean
// what it says: the "hint:" lines, built from what the engine's diagnostics carry and what the
// tool knows of its own variables.
#pragma once

#include "ZanHost.h"

#include <QStringList>

// "error: MESSAGE"; for a name before "(" that no function has, ": Unknown function [NAME]"
// follows the message.
QString zanErrorLine(const KOLException& error);

// The position in the text an error concerns: its code, or where a diagnostic places a fault
// whose code the engine leaves at -1 ("Illegal expression"); -1 when none. And how many
// characters the fault takes (1 when not known).
int zanErrorPositionOf(const KOLException& error);
int zanErrorLengthOf(const KOLException& error);

// What hints add to an error: with renames the hint for a hidden variable offers --rename.
struct ZanHintContext {
    const ZanHost* host = nullptr;
    bool renames = false;
};

// The "hint: ..." lines for error in expression: the names near a misspelt one (the host's
// variables among them), the operand types found and at most five overloads, the engine's own
// hints, a comparison grouped by And or Or.
QStringList zanErrorHints(const KOLException& error, const QString& expression, const ZanHintContext& context);

// The "hint: ..." lines for the tree of parser, which parsed from expression: the engine's hints
// about it and, for each of the host's variables that a function without parameters hides, how
// to reach it.
QStringList zanTreeHintLines(IZANParser* parser, const QString& expression, const ZanHintContext& context);

// The report on standard error: the error line, the caret lines under the fault when it has a
// position, the hint lines. No line break at the end.
QString zanErrorReport(const KOLException& error, const QString& expression, const ZanHintContext& context);
