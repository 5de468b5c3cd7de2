// What an error in expression text says beyond its message: the kind of fault, the names that
// come near a misspelt one, the operand types and overloads of a call that binds to none, and
// hints for the common traps. Editors and tools show them after the message.
#pragma once

#include "ZANException.h"
#include "ZANFunctionBase.h"
#include "ZANInterfaces.h"

#include <QStringList>

// The faults a ZANDiagnosticException describes.
enum class ZANDiagnosticKind : int32_t {
    Other = 0,
    // A name before "(" that is no function of the engine or the host: "Invalid identifier[%s]".
    UnknownFunction = 1,
    // A name the host does not give a data type: "Variable [%s] is not defined".
    UndefinedVariable = 2,
    // An operator or function whose operands fit none of its overloads:
    // "Function [%s] parameter does not match".
    NoMatchingOverload = 3,
    // An operand, or a group, where an operator is expected: "Invalid identifier[%s]" of 1 2,
    // "Illegal expression" of 1 (2).
    OperatorExpected = 4,
    // "()": "Illegal expression".
    EmptyGroup = 5,
    // A string, date-time or list literal that the text ends inside.
    UnclosedLiteral = 6,
    // A date-time literal that reads as no date-time: "Invalid date/time constant[%1]".
    InvalidDateTime = 7,
};

// An error of the engine about expression text, with what a reader needs to mend it. message,
// code and position are those of ZANException: the message as it has always read (the details
// are fields, never appended to it), code the position for the errors that have always carried
// one and -1 for the others, position where the fault starts in either case. Caught as
// ZANException or KOLException like every other error.
class ZAN_API ZANDiagnosticException : public ZANException {
public:
    ZANDiagnosticException();
    ZANDiagnosticException(const KoString& message, int32_t code, ZANDiagnosticKind kind);
    ZANDiagnosticException(const ZANDiagnosticException&) = default;
    ZANDiagnosticException& operator=(const ZANDiagnosticException&) = default;
    ~ZANDiagnosticException() override;

    ZANDiagnosticKind kind = ZANDiagnosticKind::Other;
    // The function, operator or variable concerned, or the literal's whole text.
    KoString name;
    // How many characters the fault takes from position (ZANException's), which a diagnostic
    // knows also where code is -1 ("Illegal expression"); 0 when not known.
    int32_t length = 0;
    // Known names near name (functions, keywords, parameterless functions; a host adds its
    // variables with zanNearestNames), nearest first, at most five.
    QStringList suggestions;
    // NoMatchingOverload: the data types of the operands, in order, and the signatures of the
    // overloads of that name and kind ("Round(Float)", "Round(Float, Integer)", "Integer + Integer").
    KOLVector<unsigned char> operandTypes;
    QStringList overloads;
    // Sentences saying what to do, translated: a String that reads as a date where a DateTime
    // is wanted, a variable hidden by a function of its name, a tab inside a name, the forms a
    // date-time is written in.
    QStringList hints;
};

// One sentence naming the forms in which a date-time is written (in a literal, between
// quotation marks, and as the text of a DateTime value), translated.
ZAN_API KoString zanDateTimeForms();

// The candidates nearest to name by edit distance ignoring case (a swap of two neighbours
// counts one), nearest first, then alphabetically, at most max: those within a third of
// name's length (one for a name of up to five characters) and closer than the shorter of the
// two is long. Time is linear in the lengths of name and the candidates.
ZAN_API QStringList zanNearestNames(const KoString& name, const QStringList& candidates, int max = 5);

// Hints about an expression that parses (and binds) but may not say what its writer meant,
// translated, one sentence each: a pattern of FormatDateTime where mm stands next to yyyy- or
// -dd (mm is minutes, MM months), and a function without parameters written without
// parentheses under the name of one of variableNames (count, max: the function wins; the
// variable is reached as "count"). Empty for a parser without a tree.
ZAN_API QStringList zanTreeHints(IZANParser* parser, const QStringList& variableNames = QStringList());

// Where the last evaluate() of parser raised: the innermost node whose evaluation raised
// (Divide by Zero, a Like mask, a list index, a host's value callback), with a reference for
// the caller; null when that evaluate ended well, when the node is not one parsed from the
// text (simplification made it) or parser is not the engine's. The exception itself keeps
// code -1.
ZAN_API IZANNode* zanErrorNode(IZANParser* parser);

// The position in parser's text where that node starts; -1 when there is none or it has none
// (a node that simplification made).
ZAN_API int32_t zanErrorPosition(IZANParser* parser);
