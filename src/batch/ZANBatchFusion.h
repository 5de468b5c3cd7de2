// Fused runs: a stretch of Float arithmetic (+, -, *, unary -, and / by a constant that cannot
// raise) evaluated a block of rows at a time, each step over the block before the next one,
// so that the rows one step makes and the next reads stay in the first-level cache. A value
// that nothing after the run reads lives in a slot of one block and never reaches the chunk's
// registers; a Float column that only the run reads is read in the host's array, its null rows
// masked to zero block by block from the validity bitmap (as a load would store them).
//
// Every step computes what the operator's typed body computes, one rounding an operation in
// the same order (the unit is built without floating-point contraction), and none of them can
// raise, so a run may compute every row of a chunk as the block runs do.
#pragma once

#include "ZANBatchProgram.h"

#include <cstdint>
#include <vector>

namespace zanbatch {

// Rows of a block of a fused run (two kilobytes a slot).
constexpr int32_t fusedRows = 256;

enum class FusedOp : uint8_t {
    add,
    subtract,
    multiply,
    negate,
    // By a constant: the quotient, or the product with the reciprocal of a power of two (the
    // same number).
    divide,
    scale,
};

// Where a step reads or writes a block's rows.
struct FusedPlace {
    enum Kind : uint8_t {
        // A register's rows of the chunk (made before the run, or read after it).
        chunk,
        // A slot of the run: rows of one block.
        slot,
        // A Float variable that only fused steps read: FusedRun::columns[index].
        column,
    };
    Kind kind = chunk;
    // The register, the slot or the column.
    int32_t index = -1;
};

struct FusedStep {
    FusedOp op = FusedOp::add;
    // The instruction it computes.
    size_t instruction = 0;
    FusedPlace left, right, out;
    // divide: the divisor; scale: the reciprocal.
    double constant = 0;
    // The next step reads this one's slot and nothing else does: both run in one loop, this
    // one's result the next one's left operand (1) or right (2); 3: the step after the next
    // reads this one's slot on its left and the next one's on its right, and nothing else
    // reads them: the three in one loop; 0: alone.
    uint8_t pairedAs = 0;
};

struct FusedColumn {
    int32_t reg = -1;
    // The operands of the run's steps that read it: a column read once is masked by that step
    // where its bitmap's bytes line up with the block.
    int32_t reads = 0;
    // The slot of the block's rows when the column has null rows.
    int32_t slot = -1;
};

struct FusedRun {
    // Instructions [first, end) of the program.
    size_t first = 0;
    size_t end = 0;
    std::vector<FusedStep> steps;
    std::vector<FusedColumn> columns;
    // Registers the run writes into the chunk (read after it, or the result).
    std::vector<int32_t> outputs;
    int32_t slotCount = 0;
};

// Rows [0, count) of a Float column's values from, its null rows (bit firstBit + i of validity
// clear) as 0.0, into to.
void maskedFloatRows(const double* from, const uint8_t* validity, int64_t firstBit, int32_t count, double* to);

// An operand's rows of a block: values, and where null rows read as 0.0, the validity
// bitmap's bytes from the block's first row (bit i % 8 of byte i / 8 for row i).
struct FusedRows {
    const double* values = nullptr;
    const uint8_t* validity = nullptr;
};

// Runs one fused step over count rows; with check, answers whether every row it made is
// finite (else true).
bool runFusedStep(FusedOp op, FusedRows left, FusedRows right, double constant, double* out, int32_t count, bool check);

// out[i] = ops[2](ops[0](x[i], y[i]), ops[1](z[i], w[i])), each rounded as alone; with check,
// whether every row of out is finite.
bool runFusedTree(const FusedOp ops[3], const double* x, const double* y, const double* z, const double* w, double* out,
                  int32_t count, bool check);
// Whether two steps of op can run as one loop (runFusedPair).
bool pairable(FusedOp op);
// out[i] = second(first(x[i], y[i]), z[i]) (firstLeft), else second(z[i], first(x[i], y[i])),
// each rounded as alone; with check, whether every row of out is finite.
bool runFusedPair(FusedOp first, FusedOp second, bool firstLeft, const double* x, const double* y, const double* z,
                  double* out, int32_t count, bool check);

} // namespace zanbatch
