// Evaluating many expressions, or one expression over many rows: zan eval --lines and --csv.
#pragma once

#include "ZanHost.h"

#include <QByteArray>
#include <QHash>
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
    // -e: the status says whether the (last) result was False or null.
    bool exitStatus = false;
    // --rename OLD=NEW: CSV columns (and --var variables) taken under another name, by the
    // case-folded old name.
    QHash<QString, QString> renames;
    ZanCsvOutput output = ZanCsvOutput::Values;
    QStringList keep;
};

// The exit statuses: a result printed; with -e the last result False or null; bad usage; an
// error in the expression (parsing or binding); memory that ran out, in the engine (its error)
// or in zan itself; an error while evaluating.
enum ZanStatus : int {
    zanStatusOk = 0,
    zanStatusFalse = 1,
    zanStatusUsage = 2,
    zanStatusExpression = 3,
    zanStatusOutOfMemory = 4,
    zanStatusRuntime = 5
};

// Whether error is the engine's report of an allocation that failed.
bool zanIsOutOfMemory(const KOLException& error);

// The status of a run that raised error.
int zanStatusOf(const KOLException& error);

// The status of a run whose last result was value: with -e, zanStatusFalse for False or null.
int zanResultStatus(IZANData* value, const ZanEvalOptions& options);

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
    // A line written in place: its text appended to buffer(), then endLine().
    QByteArray& buffer() { return m_buffer; }
    void endLine();
    void flush();

private:
    FILE* m_stream;
    QByteArray m_buffer;
};

struct ZanHintContext;

// Prints the error of one line or row: its short form on out in the run's order (with Json the
// error object, number its line's number when it has one), and with where, its caret and
// hints on err.
void zanReportError(ZanSink& out, FILE* err, const KOLException& error, const QString& where, const QString& text,
                    const ZanEvalOptions& options, const ZanHintContext& hints, int number = -1);

// Prints hints on err after the lines out holds, each after "where: " unless where is empty.
void zanWriteHints(ZanSink& out, FILE* err, const QStringList& hints, const QString& where);

// Evaluates each line of text that is neither blank nor a comment (# first) as an expression
// of its own and prints one result line for it on out; an error prints "error: MESSAGE" (or
// the error object with Json, its line number in it) there instead, and "line N: error: ..."
// with its caret and hints on err. Answers the status of the first line that failed, else
// that of the last result.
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
// variables (renamed as options say): a declared variable takes the column's values in its
// type, an undeclared column the type its fields read as (ZanCsvBatch.h; a String variable
// where the batch cannot take the variables). One result line a record on out, errors as with
// zanEvalLines ("row N (line L): ..."). A header that names no usable columns answers 2 with
// *fault set; else the status of the first row that failed (an expression that does not parse
// or bind fails before any), else that of the last result.
int zanEvalCsv(ZanHost& host, const QString& expression, const QByteArray& csv, const ZanEvalOptions& options,
               FILE* out, FILE* err, QString* fault);
