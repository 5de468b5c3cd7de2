// The peer benchmark's batch adapter for this engine: the expression compiled once for the
// harness's columns (ZANColumns: a, b, c as the harness's double arrays, s1 and s2 in its
// Arrow layout, UTF-8 bytes and int32 offsets, all read in place) and evaluated over every row
// in one call (ZANBatch::evaluate). It has no per-row adapter: the harness measures it in the
// batch family only. Expressions are written as for the callback adapter.
#pragma once

#include "zan_spelling.h"

#include <zan/ZANClient.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace bench {

struct ZanBatchEngine {
    static constexpr const char* kName = "zan_batch";
    static constexpr bool kBatchOnly = true;

    static const char* dialect(const Case& c) { return zanSpelling(c); }

    ZANColumns columns;
    ZANBatch batch;
    ZANBatchResult result;
    int64_t rows = 0;
    std::string error;

    // The check the harness makes of every adapter evaluates per row: the same columns, one
    // row long, from the current variables.
    bool parse(const std::string& expr, Vars& v)
    {
        vars = &v;
        text = expr;
        return true;
    }
    double eval()
    {
        ZANColumns one;
        one.bind("a", &vars->num[0], 1);
        one.bind("b", &vars->num[1], 1);
        one.bind("c", &vars->num[2], 1);
        const int32_t offsets1[2] = {0, int32_t(vars->s1.size())};
        const int32_t offsets2[2] = {0, int32_t(vars->s2.size())};
        one.bind("s1", ZANColumn::utf8(vars->s1.data(), offsets1, 1));
        one.bind("s2", ZANColumn::utf8(vars->s2.data(), offsets2, 1));
        try {
            return valueOf(one.compile(QString::fromStdString(text)).evaluate(one), 0);
        } catch (const KOLException&) {
            return std::nan("");
        }
    }

    bool parse_batch(const std::string& expr, const Columns& cols)
    {
        rows = int64_t(cols.n);
        columns.bind("a", cols.a.data(), rows);
        columns.bind("b", cols.b.data(), rows);
        columns.bind("c", cols.c.data(), rows);
        columns.bind("s1", ZANColumn::utf8(cols.s1.data.data(), cols.s1.off.data(), rows));
        columns.bind("s2", ZANColumn::utf8(cols.s2.data.data(), cols.s2.off.data(), rows));
        try {
            batch = columns.compile(QString::fromStdString(expr));
            result = ZANBatchResult(batch.resultDataType(), rows);
            return true;
        } catch (const KOLException& e) {
            error = e.message.toStdString() + " (position " + std::to_string(e.code) + ")";
            return false;
        }
    }

    // A Float result is written straight into the harness's array; a Boolean one is read
    // into it as 1 and 0.
    void eval_batch(double* out)
    {
        if (batch.resultDataType() == ZANDataTypes::Float) {
            if (target != out) {
                target = out;
                result = ZANBatchResult::over(ZANDataTypes::Float, rows, out);
            }
            batch.evaluate(columns, 0, rows, result);
            return;
        }
        batch.evaluate(columns, 0, rows, result);
        const uint8_t* values = result.booleans();
        for (int64_t i = 0; i < rows; ++i)
            out[i] = values[i];
    }

private:
    static double valueOf(const ZANBatchResult& r, int64_t row)
    {
        switch (r.dataType()) {
        case ZANDataTypes::Boolean:
            return r.booleans()[row];
        case ZANDataTypes::Integer:
            return r.integers()[row];
        default:
            return r.floats()[row];
        }
    }

    Vars* vars = nullptr;
    std::string text;
    double* target = nullptr;
};
BENCH_ENGINE(ZanBatchEngine)

}  // namespace bench
