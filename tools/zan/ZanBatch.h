// Evaluating many expressions, or one expression over many rows: zan eval --lines and --csv.
#pragma once

#include "ZanHost.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdio>

// How a result is printed: "LITERAL : TYPE", one JSON object, or the value's text alone.
enum class ZanResultForm { Text, Json, Raw };

// What eval --csv writes (--output): the results alone, as form says, or CSV or JSON lines
// of the input columns (those keep names, all when it is empty) and the result.
enum class ZanCsvOutput { Values, Csv, JsonLines };

struct ZanEvalOptions {
    ZanResultForm form = ZanResultForm::Text;
    bool simplify = false;
    ZanCsvOutput output = ZanCsvOutput::Values;
    QStringList keep;
};

// The result line of value in form.
QByteArray zanResultLine(IZANData* value, ZanResultForm form);

// Lines written to a stream through a large buffer, so that a million short lines cost a
// few hundred writes.
class ZanSink {
public:
    explicit ZanSink(FILE* stream) : m_stream(stream) {}
    ZanSink(const ZanSink&) = delete;
    ZanSink& operator=(const ZanSink&) = delete;
    ~ZanSink() { flush(); }
    void line(const QByteArray& text);
    void flush();

private:
    FILE* m_stream;
    QByteArray m_buffer;
};

// Evaluates each line of text that is not blank as an expression of its own and prints one
// result line for it on out; an error prints "error: MESSAGE" (or the error object with
// Json) there instead, and "line N: error: ..." with its caret on err. Answers 0 when every
// line was evaluated, else 1.
int zanEvalLines(ZanHost& host, const QString& text, const ZanEvalOptions& options, FILE* out, FILE* err);

// Reads CSV (RFC 4180: commas, fields in quotation marks with doubled quotation marks inside,
// CRLF or LF line ends) one record at a time; empty lines are skipped.
class ZanCsvReader {
public:
    explicit ZanCsvReader(const QByteArray& data) : m_data(data) {}
    // The next record's fields; false at the end.
    bool next(QVector<QString>* fields);
    // A quoted field that never closes, which takes the rest of the input.
    bool unterminated() const { return m_unterminated; }

private:
    const QByteArray& m_data;
    int m_at = 0;
    bool m_unterminated = false;
    QByteArray m_field;
};

// Evaluates expression once for each record after the header of csv, whose fields name the
// variables: a declared variable takes the column's values in its type, an undeclared column
// the type its fields read as (ZanCsvBatch.h; a String variable where the batch cannot take
// the variables). One result line a record on out, errors as with zanEvalLines ("row N (line
// L): ..."). A header that names no usable columns answers 2 with *fault set; else 0 when
// every row was evaluated, 1 when some failed or the expression does not parse or bind.
int zanEvalCsv(ZanHost& host, const QString& expression, const QByteArray& csv, const ZanEvalOptions& options,
               FILE* out, FILE* err, QString* fault);
