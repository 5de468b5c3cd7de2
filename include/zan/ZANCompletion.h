// Completion for formula editors: what may stand at a cursor in an expression being written
// (functions, variables, constants, word operators) and the signature of the call the cursor
// is in. The text need not parse: it is read as far as the cursor, in one pass.
#pragma once

#include "ZANInterfaces.h"

#include <QList>
#include <QStringList>

enum class ZANCompletionKind : int32_t {
    Variable = 0, // one of the host's variables
    Function = 1, // a registered function
    Constant = 2, // True, False, Null and the typed null keywords
    Keyword = 3,  // an operator written as a word: And, Or, Not, div, mod, In, Is, Like ...
};

// One candidate.
struct ZANCompletionItem {
    ZANCompletionKind kind = ZANCompletionKind::Function;
    // What replaces the word at the cursor: the name as registered or declared.
    KoString text;
    // A function's parameter proposal (its first overload's), a variable's or constant's data
    // type word; empty for a keyword.
    KoString detail;
    // A function's description (its first overload's), translated.
    KoString description;
    // A variable's or constant's data type, a function's result type (its first overload's).
    unsigned char dataType = 0;
    // A function's overloads: "Round(Float)", "Round(Float, Integer)".
    QStringList signatures;
};

// A variable of the host, offered where an operand may stand.
struct ZANCompletionVariable {
    KoString name;
    unsigned char dataType = 0;
};

// The innermost function call whose argument list holds the cursor.
struct ZANCallSignature {
    // The function's name as written; empty when the cursor is in no call of a known function.
    KoString name;
    // Where the name starts in the text.
    int32_t position = -1;
    // The 0-based index of the argument the cursor is in.
    int32_t argument = 0;
    QStringList signatures;
    KoString parameters;
    KoString description;
};

struct ZANCompletion {
    // The word the candidates replace, [start, end) of the text (start == end: nothing to
    // replace), and the part of it before the cursor, which every candidate begins with
    // (ignoring case).
    int32_t start = 0;
    int32_t end = 0;
    KoString prefix;
    // After an operand an operator is expected: the candidates are word operators.
    bool operatorExpected = false;
    // Inside a string or date-time literal there is nothing to offer.
    bool inLiteral = false;
    // Variables first, then functions, constants and keywords, each alphabetically.
    QList<ZANCompletionItem> items;
    ZANCallSignature call;
};

// The candidates at cursor (a UTF-16 index into text, clamped to it) with engine's registered
// functions and the host's variables. Time is linear in the text before the cursor plus the
// number of names offered.
ZAN_API ZANCompletion zanComplete(IZANEngine* engine, const KoString& text, int32_t cursor,
                                  const QList<ZANCompletionVariable>& variables = QList<ZANCompletionVariable>());
