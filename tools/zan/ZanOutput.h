// What zan writes: results as a literal of the expression language or as JSON, and errors.
#pragma once

#include <zan/ZANEngine.h>

#include <QByteArray>
#include <QString>

#include <cstdio>

// The literal a constant node of value writes, so that the text reads back as the same
// value; "Invalid" for an invalid value.
QString zanLiteral(IZANData* value);

// The result line of eval: "LITERAL : TYPE".
QString zanResultText(IZANData* value);

// The result of eval as one compact JSON object: type, typeId, null, invalid, value, text.
QByteArray zanResultJson(IZANData* value);

// "error: MESSAGE"; for an error at a position (code >= 0) also the line of expression that
// holds it and a caret under it. No line break at the end.
QString zanErrorText(const KOLException& error, const QString& expression);

// An error as one compact JSON object: error, position (-1 when none).
QByteArray zanErrorJson(const KOLException& error);

// Writes text and a line break as UTF-8.
void zanWriteLine(FILE* stream, const QByteArray& text);
void zanWriteLine(FILE* stream, const QString& text);
