// zan eval --csv on the batch evaluation: the file read into typed columns (inferred from the
// data where --var declares none), the expression evaluated over every row at once, each row's
// result or error written in row order.
#pragma once

#include "ZanBatch.h"


// Evaluates expression over the records of csv as zanEvalCsv does, on the batch path: with
// options.output, each row's input columns and result. The inferred column types are written
// on err. Answers -1 without writing anything when the batch cannot take the declared
// variables (a list, Blob, GUID or UInt64 variable, or --simplify); else as zanEvalCsv answers.
int zanEvalCsvBatch(ZanHost& host, const QString& expression, const QByteArray& csv, const ZanEvalOptions& options,
                    FILE* out, FILE* err, QString* fault);
