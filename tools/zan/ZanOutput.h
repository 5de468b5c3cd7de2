// What zan writes: results as a literal of the expression language or as JSON, and errors.
#pragma once

#include <zan/ZANEngine.h>
#include <zan/ZANErrorText.h>

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <functional>

// The literal a constant node of value writes, so that the text reads back as the same
// value; "Invalid" for an invalid value.
QString zanLiteral(IZANData* value);

// The result line of eval: "LITERAL : TYPE", and for an Integer whose 64 bits hold more than
// its 32-bit reading, " (holds N)".
QString zanResultText(IZANData* value);

// The value's text alone (--raw): a String without apostrophes, a list's items without
// brackets; an empty line for a null value, "Invalid" for an invalid one. A backslash, line
// feed and carriage return are written \\, \n and \r, so that a value takes one line.
QString zanRawText(IZANData* value);

// The result of eval as one compact JSON object: type, typeId, null, invalid, value, text.
QByteArray zanResultJson(IZANData* value);

// An error as one compact JSON object: error, position (-1 when none), line (when line >= 0),
// and for a diagnostic of the engine: kind, length, suggestions, operandTypes, overloads and
// hints.
QByteArray zanErrorJson(const KOLException& error, int line = -1);

// A usage error as one compact JSON object: error, position (-1), usage.
QByteArray zanUsageErrorJson(const QString& fault, const QString& usage);

// The tree of parser, one node a line in pre-order, indented two spaces a level below the
// root: its kind (const, var, prefix, postfix, binary, function), its token, " : " and its
// data type (for an operator or function, the result type of the overload it is bound to).
// No line break at the end.
QString zanTreeText(IZANParser* parser);

// The same tree as one compact JSON object a node, children nested: kind, token, type,
// typeId, position (from positionOf; -1 when unknown), children.
QByteArray zanTreeJson(IZANParser* parser, const std::function<int(IZANNode*)>& positionOf);

// The registered operators and functions of that name or alias (every one for an empty
// name), of catalog when byCatalog, both ignoring case; raises when none is.
KOLVector<KoComPtr<IZANCustomFunction>> zanListedFunctions(const QString& name, const QString& catalog,
                                                           bool byCatalog);

// Registered operators and functions as a table with a header line, one line each: name,
// kind, priority, signature, result type, alias, catalog, parameter proposal, description
// ("-" for an empty one; a family base registered without a name shows as "(base)"). No line
// break at the end.
QString zanFunctionsText(const KOLVector<KoComPtr<IZANCustomFunction>>& functions);

// The same as a JSON array, one compact object a line: name, alias, kind, priority, signature,
// catalog, parameters, description, resultType, resultTypeId, abstract.
QByteArray zanFunctionsJson(const KOLVector<KoComPtr<IZANCustomFunction>>& functions);

// Writes text and a line break as UTF-8.
void zanWriteLine(FILE* stream, const QByteArray& text);
void zanWriteLine(FILE* stream, const QString& text);
