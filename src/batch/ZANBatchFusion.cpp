/*
 * Speeds up stretches of Float arithmetic by evaluating them together, a block of rows at a time,
 * so that intermediate results stay in small reused slots instead of filling whole chunk
 * registers. findFusedRuns goes through the program once the constants' rows and the folded flags
 * are set, groups neighbouring steps into runs, and decides where each operand and result lives.
 * runFused then carries out one run on the current chunk, choosing kernels that take one, two or
 * three steps in a single loop. Null rows of a host column enter the arithmetic as 0.0. A block
 * whose outputs show an infinity or a NaN is computed again, step by step, through the instruction
 * bodies' own column functions.
 */
#include "ZANBatchFusion.h"
#include "ZANBatchWorkspace.h"

#include <zan/KoCompiler.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace dt = ZANDataTypes;

namespace zanbatch {

namespace {

uint64_t bitsOf(double x)
{
    // Copying the bytes is the defined way to see a double's bits; reading it through a cast
    // pointer would break the aliasing rules.
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

double ofBits(uint64_t bits)
{
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// Whether a row's value is an infinity or a NaN, in the sign bit: an exponent of all ones
// carries into it when one more is added.
uint64_t nonFinite(double x)
{
    // The mask drops the sign, so a negative number does not count. For 1.0 the exponent bits
    // 0x3FF0... plus 0x0010... give 0x4000..., with the top bit clear; for an infinity or a NaN
    // 0x7FF0... becomes 0x8000..., with it set.
    constexpr uint64_t exponent = 0x7FF0000000000000u;
    return (bitsOf(x) & exponent) + (uint64_t(1) << 52);
}

// The masks of four rows' values from four bits of a validity bitmap.
struct NibbleMasks {
    // The lowest bit belongs to the first row: nibble 5 (binary 0101) gives all ones for rows 0
    // and 2 and zero for rows 1 and 3. And-ing a value's bits with its mask keeps it or makes it
    // +0.0.
    uint64_t of[16][4];
    constexpr NibbleMasks() : of()
    {
        for (int nibble = 0; nibble < 16; ++nibble) {
            for (int bit = 0; bit < 4; ++bit)
                of[nibble][bit] = ((nibble >> bit) & 1) ? ~uint64_t(0) : 0;
        }
    }
};
constexpr NibbleMasks nibbleMasks;

// Row i of an operand: its value, 0.0 where its bitmap (Masked) says null.
template <bool Masked>
double rowOf(const double* values, const uint8_t* validity, int32_t i)
{
    // Zero minus the validity bit is all ones for 1 and zero for 0 (unsigned wraparound is
    // defined), so a null row becomes 0.0 without a branch, whatever its storage holds.
    if constexpr (Masked)
        return ofBits(bitsOf(values[i]) & (uint64_t(0) - ((validity[i >> 3] >> (i & 7)) & 1)));
    else
        return values[i];
}

// out[i] = combine(left[i], right[i]); with Check, whether every row is finite. A masked
// operand's rows are masked eight at a time from a byte of its bitmap.
template <bool Check, bool MaskLeft, bool MaskRight, class Combine>
bool combineRows(FusedRows left, FusedRows right, double* KO_RESTRICT out, int32_t count, Combine combine)
{
    // The restrict promise means out may not overlap either operand. The operands may be the same
    // rows as each other, since they are only read.
    const double* KO_RESTRICT a = left.values;
    const double* KO_RESTRICT b = right.values;
    // Collects nonFinite of each row by or-ing; only bit 63 means anything. Testing it once at the
    // end keeps the loop free of branches.
    uint64_t carried = 0;
    int32_t i = 0;
    if constexpr (MaskLeft || MaskRight) {
        // Four rows under the masks of four bits of each masked operand.
        const auto four = [&](int32_t at, const uint64_t* KO_RESTRICT leftMasks, const uint64_t* KO_RESTRICT rightMasks) {
            for (int32_t j = 0; j < 4; ++j) {
                double x = a[at + j];
                double y = b[at + j];
                if constexpr (MaskLeft)
                    x = ofBits(bitsOf(x) & leftMasks[j]);
                if constexpr (MaskRight)
                    y = ofBits(bitsOf(y) & rightMasks[j]);
                const double value = combine(x, y);
                out[at + j] = value;
                if constexpr (Check)
                    carried |= nonFinite(value);
            }
        };
        // The bitmap is indexed from the block's first row, so bit 0 of validity must belong to
        // row 0; a caller whose rows start inside a byte has to mask them beforehand. The byte of
        // an unmasked operand is a placeholder that the lambda does not apply.
        for (; i + 8 <= count; i += 8) {
            const uint8_t leftByte = MaskLeft ? left.validity[i >> 3] : 0;
            const uint8_t rightByte = MaskRight ? right.validity[i >> 3] : 0;
            // The low four bits cover rows i to i + 3, the high four rows i + 4 to i + 7.
            four(i, nibbleMasks.of[leftByte & 15], nibbleMasks.of[rightByte & 15]);
            four(i + 4, nibbleMasks.of[leftByte >> 4], nibbleMasks.of[rightByte >> 4]);
        }
    }
    // Takes the last rows, fewer than eight, when an operand is masked, and every row when none
    // is, since i is then still 0.
    for (; i < count; ++i) {
        const double value = combine(rowOf<MaskLeft>(a, left.validity, i), rowOf<MaskRight>(b, right.validity, i));
        out[i] = value;
        if constexpr (Check)
            carried |= nonFinite(value);
    }
    // Without Check nothing was collected and the answer is true, which then says nothing about
    // the values.
    return (carried >> 63) == 0;
}

// The operation is chosen outside the loop, so each has its own loop with nothing to decide per
// row. Operations with one row operand pass left twice and turn the right mask off; divide and
// scale take their second number from constant, not from right's rows.
template <bool Check, bool MaskLeft, bool MaskRight>
bool runStep(FusedOp op, FusedRows left, FusedRows right, double constant, double* out, int32_t count)
{
    switch (op) {
    case FusedOp::add:
        return combineRows<Check, MaskLeft, MaskRight>(left, right, out, count, [](double a, double b) { return a + b; });
    case FusedOp::subtract:
        return combineRows<Check, MaskLeft, MaskRight>(left, right, out, count, [](double a, double b) { return a - b; });
    case FusedOp::multiply:
        return combineRows<Check, MaskLeft, MaskRight>(left, right, out, count, [](double a, double b) { return a * b; });
    case FusedOp::negate:
        return combineRows<Check, MaskLeft, false>(left, left, out, count, [](double a, double) { return -a; });
    case FusedOp::divide:
        return combineRows<Check, MaskLeft, false>(left, left, out, count, [constant](double a, double) { return a / constant; });
    case FusedOp::scale:
        return combineRows<Check, MaskLeft, false>(left, left, out, count, [constant](double a, double) { return a * constant; });
    }
    return true;
}

// Turns the presence of each bitmap into a template argument, so that the kernels do not test for
// one on each row.
template <bool Check>
bool runMaskedStep(FusedOp op, FusedRows left, FusedRows right, double constant, double* out, int32_t count)
{
    if (left.validity)
        return right.validity ? runStep<Check, true, true>(op, left, right, constant, out, count)
                              : runStep<Check, true, false>(op, left, right, constant, out, count);
    return right.validity ? runStep<Check, false, true>(op, left, right, constant, out, count)
                          : runStep<Check, false, false>(op, left, right, constant, out, count);
}

} // namespace

// Copies count values with null rows made 0.0. firstBit is the place of from[0] in the bitmap and
// is independent of the values' pointer. validity is read unconditionally, so a column without a
// bitmap must not come here.
void maskedFloatRows(const double* KO_RESTRICT from, const uint8_t* KO_RESTRICT validity, int64_t firstBit, int32_t count,
                     double* KO_RESTRICT to)
{
    int32_t i = 0;
    // Whole bytes can be used only when the first row starts one. With firstBit 16 the bytes start
    // at validity + 2; with 19 row 0 is bit 3 of that byte, and the loop below does all the rows
    // singly.
    if ((firstBit & 7) == 0) {
        const uint8_t* bytes = validity + (firstBit >> 3);
        for (; i + 8 <= count; i += 8) {
            const uint8_t byte = bytes[i >> 3];
            const uint64_t* low = nibbleMasks.of[byte & 15];
            const uint64_t* high = nibbleMasks.of[byte >> 4];
            for (int32_t j = 0; j < 4; ++j) {
                to[i + j] = ofBits(bitsOf(from[i + j]) & low[j]);
                to[i + 4 + j] = ofBits(bitsOf(from[i + 4 + j]) & high[j]);
            }
        }
    }
    for (; i < count; ++i) {
        const int64_t bit = firstBit + i;
        const uint64_t valid = (validity[bit >> 3] >> (bit & 7)) & 1;
        to[i] = ofBits(bitsOf(from[i]) & (uint64_t(0) - valid));
    }
}

// With check false the result is always true, so a caller may combine it with the results of
// checked steps.
bool runFusedStep(FusedOp op, FusedRows left, FusedRows right, double constant, double* out, int32_t count, bool check)
{
    return check ? runMaskedStep<true>(op, left, right, constant, out, count)
                 : runMaskedStep<false>(op, left, right, constant, out, count);
}

namespace {

// Whatever is neither a sum nor a difference is multiplied, so the operations given here must have
// passed pairable.
template <FusedOp Op>
double combined(double a, double b)
{
    if constexpr (Op == FusedOp::add)
        return a + b;
    else if constexpr (Op == FusedOp::subtract)
        return a - b;
    else
        return a * b;
}

// out[i] = second(first(x[i], y[i]), z[i]), or second(z[i], first(...)) unless FirstLeft.
template <FusedOp First, FusedOp Second, bool FirstLeft, bool Check>
bool pairRows(const double* KO_RESTRICT x, const double* KO_RESTRICT y, const double* KO_RESTRICT z,
              double* KO_RESTRICT out, int32_t count)
{
    uint64_t carried = 0;
    for (int32_t i = 0; i < count; ++i) {
        // The first result lives only in t and is never written to its slot. That is why
        // findFusedRuns pairs two steps only when no later step reads that slot.
        const double t = combined<First>(x[i], y[i]);
        // The side matters for a subtraction: with t = 5 + 3 and z = 1, FirstLeft gives 8 - 1 = 7
        // and the other order 1 - 8 = -7.
        const double value = FirstLeft ? combined<Second>(t, z[i]) : combined<Second>(z[i], t);
        out[i] = value;
        if constexpr (Check)
            carried |= nonFinite(value);
    }
    return (carried >> 63) == 0;
}

using PairKernel = bool (*)(const double*, const double*, const double*, double*, int32_t);

template <FusedOp First, FusedOp Second>
constexpr PairKernel pairKernel(bool firstLeft, bool check)
{
    return firstLeft ? (check ? &pairRows<First, Second, true, true> : &pairRows<First, Second, true, false>)
                     : (check ? &pairRows<First, Second, false, true> : &pairRows<First, Second, false, false>);
}

// The default stands for multiply; divide, scale and negate are kept out by pairable when the
// pairs are chosen.
template <FusedOp First>
PairKernel pairKernelAfter(FusedOp second, bool firstLeft, bool check)
{
    switch (second) {
    case FusedOp::add:
        return pairKernel<First, FusedOp::add>(firstLeft, check);
    case FusedOp::subtract:
        return pairKernel<First, FusedOp::subtract>(firstLeft, check);
    default:
        return pairKernel<First, FusedOp::multiply>(firstLeft, check);
    }
}

// out[i] = third(first(x[i], y[i]), second(z[i], w[i])).
template <FusedOp First, FusedOp Second, FusedOp Third, bool Check>
bool treeRows(const double* KO_RESTRICT x, const double* KO_RESTRICT y, const double* KO_RESTRICT z,
              const double* KO_RESTRICT w, double* KO_RESTRICT out, int32_t count)
{
    uint64_t carried = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Both inner results stay out of memory, so neither slot holds this block's values after
        // the loop.
        const double value = combined<Third>(combined<First>(x[i], y[i]), combined<Second>(z[i], w[i]));
        out[i] = value;
        if constexpr (Check)
            carried |= nonFinite(value);
    }
    return (carried >> 63) == 0;
}

using TreeKernel = bool (*)(const double*, const double*, const double*, const double*, double*, int32_t);

// The kernel of Ops... followed by the operations of ops (the rest, in order).
template <FusedOp... Ops>
TreeKernel treeKernel(const FusedOp* ops, bool check)
{
    // Each level of the recursion turns one run-time operation into a template argument, until
    // three are fixed. For add, subtract, multiply it ends at the loop computing (x + y) * (z -
    // w).
    if constexpr (sizeof...(Ops) == 3) {
        return check ? &treeRows<Ops..., true> : &treeRows<Ops..., false>;
    } else {
        switch (*ops) {
        case FusedOp::add:
            return treeKernel<Ops..., FusedOp::add>(ops + 1, check);
        case FusedOp::subtract:
            return treeKernel<Ops..., FusedOp::subtract>(ops + 1, check);
        default:
            return treeKernel<Ops..., FusedOp::multiply>(ops + 1, check);
        }
    }
}

} // namespace

// ops[0] joins x and y, ops[1] joins z and w, and ops[2] joins the two results. The operands carry
// no bitmaps, so null rows must already be 0.0.
bool runFusedTree(const FusedOp ops[3], const double* x, const double* y, const double* z, const double* w, double* out,
                  int32_t count, bool check)
{
    return treeKernel<>(ops, check)(x, y, z, w, out, count);
}

// These are the operations that combined can compute from two rows; the others take one row
// operand and, for divide and scale, a constant.
bool pairable(FusedOp op)
{
    return op == FusedOp::add || op == FusedOp::subtract || op == FusedOp::multiply;
}

// firstLeft tells whether the first result is the second operation's left operand; z is its other
// operand. As with the tree, the rows must come without bitmaps.
bool runFusedPair(FusedOp first, FusedOp second, bool firstLeft, const double* x, const double* y, const double* z,
                  double* out, int32_t count, bool check)
{
    PairKernel kernel = nullptr;
    switch (first) {
    case FusedOp::add:
        kernel = pairKernelAfter<FusedOp::add>(second, firstLeft, check);
        break;
    case FusedOp::subtract:
        kernel = pairKernelAfter<FusedOp::subtract>(second, firstLeft, check);
        break;
    default:
        kernel = pairKernelAfter<FusedOp::multiply>(second, firstLeft, check);
        break;
    }
    return kernel(x, y, z, out, count);
}

namespace {

// The fused operation of a body over Floats, if it has one.
bool fusedOpOf(ZANArithmetic arithmetic, FusedOp& op)
{
    // By ZANArithmetic, after none.
    static constexpr FusedOp ops[] = {FusedOp::add, FusedOp::subtract, FusedOp::multiply, FusedOp::negate,
                                      FusedOp::divide};
    if (arithmetic == ZANArithmetic::none)
        return false;
    // The table follows the enumerators' order, so a new arithmetic needs its entry in the same
    // position. scale is absent because stepOf makes it from a divide.
    op = ops[int(arithmetic) - 1];
    return true;
}

} // namespace

// Sets up what runFused needs: the runs, the instruction each starts at, and the buffers they
// share. It reads the values of constants, so their rows must be filled before it is called.
void Workspace::findFusedRuns()
{
    const std::vector<Instruction>& instructions = m_program.instructions();
    const std::vector<Register>& registers = m_program.registers();
    // Holds the index in m_fused of the run starting at an instruction, or -1 where none starts.
    m_fusedAt.assign(instructions.size(), -1);
    m_hostRead.assign(registers.size(), 0);
    const auto isFloat = [&](int32_t r) { return r >= 0 && registers[size_t(r)].dataType == dt::Float; };
    const auto isConstant = [&](int32_t r) { return registers[size_t(r)].constant || m_constantRows.count(r); };
    // The step of instruction k, when it has one.
    const auto stepOf = [&](size_t k, FusedStep& step) {
        const Instruction& instruction = instructions[k];
        if (instruction.op != Op::column || instruction.outer >= 0 || !isFloat(instruction.out)
            || !fusedOpOf(instruction.body->arithmetic, step.op))
            return false;
        // An instruction whose operand count does not fit its operation is left to its own column
        // form.
        if (instruction.count != (step.op == FusedOp::negate ? 1 : 2))
            return false;
        for (int i = 0; i < instruction.count; ++i) {
            if (!isFloat(operand(instruction, i)))
                return false;
        }
        if (step.op == FusedOp::divide) {
            // Only by a constant that raises on no row (the body's test of a zero divisor).
            const int32_t divisor = operand(instruction, 1);
            // A null divisor is refused here, so a fused division need not look at null flags.
            if (!isConstant(divisor) || m_rows[size_t(divisor)].nulls[0])
                return false;
            const double value = static_cast<const double*>(m_rows[size_t(divisor)].values)[0];
            // A finite divisor also keeps every quotient of a finite row finite (runFused).
            if (std::fabs(value) <= 1e-12 || !std::isfinite(value))
                return false;
            // frexp gives a fraction of 0.5 exactly for a power of two. For 4.0 it gives 0.5 and
            // exponent 3, and multiplying by 0.25 yields the same bits as dividing by 4. For 3.0
            // it gives 0.75, and as 1/3 has no exact double the division stays. The exponent's
            // bounds keep the reciprocal a normal number.
            int exponent = 0;
            if (std::fabs(std::frexp(value, &exponent)) == 0.5 && exponent > -1020 && exponent < 1020) {
                step.op = FusedOp::scale;
                step.constant = 1.0 / value;
            } else {
                step.constant = value;
            }
        }
        return true;
    };
    // How many instructions read each register, and which variables the regions read.
    std::vector<int32_t> readers(registers.size(), 0);
    // Counts operand places, not instructions: r * r adds two to r. The counts in inside are made
    // the same way, so equal numbers mean that no instruction outside the run reads the register.
    for (const Instruction& instruction : instructions) {
        for (int i = 0; i < instruction.count; ++i)
            ++readers[size_t(operand(instruction, i))];
    }
    std::vector<uint8_t> regionReads(m_program.variables().size(), 0);
    for (const Region& region : m_program.regions()) {
        for (int32_t v : region.variables)
            regionReads[size_t(v)] = 1;
    }
    // This register is read after the program, so it must end up in chunk storage even if no
    // instruction reads it.
    const int32_t result = m_program.resultRegister();
    int32_t slotsNeeded = 0;
    // Per run: readers of each register inside it, and each register's place in it. Made once
    // and cleared after each run for the registers it touched, so that many short runs cost
    // what they touch, not the program's size each.
    std::vector<int32_t> inside(registers.size(), 0);
    std::vector<int32_t> placeOf(registers.size(), -1);
    for (size_t k = 0; k < instructions.size();) {
        FusedRun run;
        run.first = k;
        std::vector<FusedStep> steps;
        std::vector<size_t> made;
        size_t end = k;
        // step is reused from one instruction to the next. A constant left from an earlier
        // division does no harm, since only divide and scale use it and stepOf sets it for both.
        for (FusedStep step; end < instructions.size(); ++end) {
            // A folded instruction neither joins the run nor ends it: with steps at 4 and 6 and a
            // folded 5 between them, the run has two steps.
            if (m_folded[end])
                continue;
            if (!stepOf(end, step))
                break;
            step.instruction = end;
            steps.push_back(step);
            made.push_back(end);
        }
        // Folded conversions at the end belong to what follows.
        while (end > k && m_folded[end - 1])
            --end;
        // With no step found, the trimming above has brought end back to k, so the search moves on
        // by one instruction.
        if (steps.empty()) {
            k = end + 1;
            continue;
        }
        run.end = end;
        for (size_t j : made) {
            for (int i = 0; i < instructions[j].count; ++i)
                ++inside[size_t(operand(instructions[j], i))];
        }
        std::vector<FusedPlace> places;
        const auto placeFor = [&](int32_t r) {
            // A register met before keeps its place, whether it is an operand read again or the
            // result of an earlier step.
            if (placeOf[size_t(r)] >= 0)
                return places[size_t(placeOf[size_t(r)])];
            FusedPlace place{FusedPlace::chunk, r};
            const Register& reg = registers[size_t(r)];
            // A variable no other instruction and no row-by-row subtree reads.
            if (reg.variable >= 0 && r != result && readers[size_t(r)] == inside[size_t(r)]
                && !regionReads[size_t(reg.variable)] && !m_hostRead[size_t(r)]) {
                // Such a register can be read straight from the host's column. A slot is reserved
                // for it as well, because a block may need its nulls masked into a copy; whether
                // the column is used at all is decided per chunk through m_hostNow.
                place = {FusedPlace::column, int32_t(run.columns.size())};
                FusedColumn column;
                column.reg = r;
                column.slot = run.slotCount++;
                run.columns.push_back(column);
                m_hostRead[size_t(r)] = 1;
            }
            placeOf[size_t(r)] = int32_t(places.size());
            places.push_back(place);
            return place;
        };
        // Steps are taken in program order and operands are placed before the output, so a step
        // finds the place that an earlier one gave its result.
        for (size_t s = 0; s < steps.size(); ++s) {
            const Instruction& instruction = instructions[made[s]];
            FusedStep& step = steps[s];
            step.left = placeFor(operand(instruction, 0));
            if (instruction.count == 2)
                step.right = placeFor(operand(instruction, 1));
            // x * x counts as two reads, which makes runFused mask the column once into its slot
            // rather than at each read.
            for (const FusedPlace& place : {step.left, step.right}) {
                if (place.kind == FusedPlace::column)
                    ++run.columns[size_t(place.index)].reads;
            }
            const int32_t out = instruction.out;
            // A value wanted outside the run needs full chunk rows; one used up inside needs just
            // a slot. In t = a + b, r = t * c with r the result, t gets a slot and r its register.
            if (out == result || readers[size_t(out)] != inside[size_t(out)]) {
                step.out = {FusedPlace::chunk, out};
                run.outputs.push_back(out);
            } else {
                step.out = {FusedPlace::slot, run.slotCount++};
            }
            placeOf[size_t(out)] = int32_t(places.size());
            places.push_back(step.out);
        }
        // The last step that reads each slot (-1: none), so that whether steps from `from` on
        // read a slot is one comparison, not a scan of the rest of the run.
        std::vector<int64_t> lastReader(size_t(run.slotCount), -1);
        // Later steps overwrite earlier ones, leaving the last reader. If that is step 4,
        // readLater is true from step 4 and false from step 5.
        for (size_t t = 0; t < steps.size(); ++t) {
            for (const FusedPlace& place : {steps[t].left, steps[t].right}) {
                if (place.kind == FusedPlace::slot)
                    lastReader[size_t(place.index)] = int64_t(t);
            }
        }
        const auto readLater = [&](int32_t slot, size_t from) { return lastReader[size_t(slot)] >= int64_t(from); };
        // Two steps whose slots only a third one reads, the first's on its left and the
        // second's on its right: the three in one loop; else a step whose slot only the next
        // one reads, both of two operands: the two in one loop.
        for (size_t s = 0; s + 1 < steps.size(); ++s) {
            if (s + 2 < steps.size()) {
                const FusedStep& a = steps[s];
                const FusedStep& b = steps[s + 1];
                const FusedStep& c = steps[s + 2];
                // The middle step must not read the first one's slot, and no step after the third
                // may read either slot, because the tree loop leaves both unwritten.
                if (a.out.kind == FusedPlace::slot && b.out.kind == FusedPlace::slot && pairable(a.op)
                    && pairable(b.op) && pairable(c.op) && c.left.kind == FusedPlace::slot
                    && c.left.index == a.out.index && c.right.kind == FusedPlace::slot && c.right.index == b.out.index
                    && !readLater(a.out.index, s + 3) && !readLater(b.out.index, s + 3)
                    && !(b.left.kind == FusedPlace::slot && b.left.index == a.out.index)
                    && !(b.right.kind == FusedPlace::slot && b.right.index == a.out.index)) {
                    // The mark goes on the first step alone and the order of the steps is
                    // unchanged, so runFused can still carry them out one by one.
                    steps[s].pairedAs = 3;
                    s += 2;
                    continue;
                }
            }
            FusedStep& first = steps[s];
            const FusedStep& second = steps[s + 1];
            if (first.out.kind != FusedPlace::slot || !pairable(first.op) || !pairable(second.op))
                continue;
            const auto reads = [&](const FusedPlace& place) {
                return place.kind == FusedPlace::slot && place.index == first.out.index;
            };
            // Equal answers mean that the next step reads the slot on neither side or on both. The
            // pair loop has one position for the first result, so t * t cannot be paired.
            if (reads(second.left) == reads(second.right) || readLater(first.out.index, s + 2))
                continue;
            // 1 puts the first result on the second step's left, 2 on its right. Moving past the
            // second step keeps it from starting a pair of its own.
            first.pairedAs = reads(second.left) ? 1 : 2;
            ++s;
        }
        // Undoes exactly the entries this run set: its operands' counts and places, and its
        // results' places.
        for (size_t j : made) {
            for (int i = 0; i < instructions[j].count; ++i) {
                inside[size_t(operand(instructions[j], i))] = 0;
                placeOf[size_t(operand(instructions[j], i))] = -1;
            }
            placeOf[size_t(instructions[j].out)] = -1;
        }
        run.steps = std::move(steps);
        slotsNeeded = std::max(slotsNeeded, run.slotCount);
        // Taken before the push, the size is the index that the new run will have.
        m_fusedAt[k] = int32_t(m_fused.size());
        m_fused.push_back(std::move(run));
        k = end;
    }
    // The runs share one buffer, sized for the one needing the most slots; slot n starts at n *
    // fusedRows. Nothing in a slot outlives its run.
    m_slots.assign(size_t(slotsNeeded) * size_t(fusedRows), 0.0);
    size_t columns = 0;
    for (const FusedRun& run : m_fused)
        columns = std::max(columns, run.columns.size());
    m_fusedColumns.assign(columns, FusedRows());
    m_fusedNulls.assign(size_t(fusedRows), 0);
}

// Computes one run for the current chunk. Registers read from chunk storage must already hold
// their rows, and m_slots and m_fusedColumns are overwritten.
void Workspace::runFused(const FusedRun& run)
{
    // Outputs are pointed at their own storage before the blocks start, because rowsAt finds the
    // place to write through m_rows. They share the flags that mark no row null, since null column
    // rows are computed as 0.0.
    for (int32_t out : run.outputs) {
        Rows& rows = m_rows[size_t(out)];
        rows.values = m_ownValues[size_t(out)];
        rows.nulls = m_noNulls.data();
        rows.utf8 = {};
        rows.utf8Only = false;
    }
    double* const slotRows = m_slots.data();
    FusedRows* const columnRows = m_fusedColumns.data();
    for (int32_t begin = 0; begin < m_chunkRows; begin += fusedRows) {
        const int32_t count = std::min(fusedRows, m_chunkRows - begin);
        // A column's masked rows of the block, in its slot.
        const auto maskColumn = [&](size_t c) {
            const FusedColumn& fused = run.columns[c];
            const ZANColumn& column = *m_columns[size_t(m_program.registers()[size_t(fused.reg)].variable)];
            const int64_t row = m_chunkStart + begin;
            double* slot = slotRows + size_t(fused.slot) * size_t(fusedRows);
            maskedFloatRows(static_cast<const double*>(column.values) + row, column.validity, column.bitOffset + row, count,
                            slot);
            columnRows[c] = {slot, nullptr};
        };
        for (size_t c = 0; c < run.columns.size(); ++c) {
            const FusedColumn& fused = run.columns[c];
            const ZANColumn& column = *m_columns[size_t(m_program.registers()[size_t(fused.reg)].variable)];
            // The column is not read in place for this chunk, so its rows come from the register.
            // They are counted from the chunk's start, whereas the host's are counted from the
            // column's.
            if (!m_hostNow[size_t(fused.reg)]) {
                columnRows[c] = {static_cast<const double*>(m_rows[size_t(fused.reg)].values) + begin, nullptr};
                continue;
            }
            const int64_t row = m_chunkStart + begin;
            const int64_t bit = column.bitOffset + row;
            if (!column.validity)
                columnRows[c] = {static_cast<const double*>(column.values) + row, nullptr};
            else if (fused.reads == 1 && (bit & 7) == 0)
                columnRows[c] = {static_cast<const double*>(column.values) + row, column.validity + (bit >> 3)};
            else
                maskColumn(c);
        }
        // Chunk rows are offset by the block's begin, while slots hold just one block and are not.
        // Only a column place can come with a bitmap.
        const auto rowsAt = [&](const FusedPlace& place) -> FusedRows {
            switch (place.kind) {
            case FusedPlace::chunk:
                return {static_cast<double*>(m_rows[size_t(place.index)].values) + begin, nullptr};
            case FusedPlace::slot:
                return {slotRows + size_t(place.index) * size_t(fusedRows), nullptr};
            case FusedPlace::column:
                return columnRows[size_t(place.index)];
            }
            return {};
        };
        // Step outputs are placed in chunk registers or slots, never in columns, so the cast does
        // not open the host's values to writing.
        const auto outAt = [&](const FusedPlace& place) { return const_cast<double*>(rowsAt(place).values); };
        // Two NaNs that meet give one of them, which one as the code of the operation has its
        // operands (a loop over rows may swap those of a sum or product): a block that makes
        // an infinity or a NaN anywhere (each step hands either on to an output, which the
        // steps that write outputs check) is made again by the bodies' own column forms.
        bool finite = true;
        for (size_t s = 0; s < run.steps.size(); ++s) {
            const FusedStep& step = run.steps[s];
            const FusedRows left = rowsAt(step.left);
            const FusedRows right = step.right.index >= 0 ? rowsAt(step.right) : left;
            if (step.pairedAs == 3) {
                const FusedStep& second = run.steps[s + 1];
                const FusedStep& third = run.steps[s + 2];
                const FusedRows z = rowsAt(second.left);
                const FusedRows w = rowsAt(second.right);
                // The tree kernels take no bitmaps. If an operand has one, the step runs alone
                // below and the next two follow in turn, passing their values through the slots
                // reserved for them.
                if (!left.validity && !right.validity && !z.validity && !w.validity) {
                    const FusedOp ops[3] = {step.op, second.op, third.op};
                    finite &= runFusedTree(ops, left.values, right.values, z.values, w.values, outAt(third.out), count,
                                           third.out.kind == FusedPlace::chunk);
                    s += 2;
                    continue;
                }
            } else if (step.pairedAs) {
                const FusedStep& next = run.steps[s + 1];
                // The operand of the next step that is not this step's result.
                const FusedRows other = rowsAt(step.pairedAs == 1 ? next.right : next.left);
                if (!left.validity && !right.validity && !other.validity) {
                    finite &= runFusedPair(step.op, next.op, step.pairedAs == 1, left.values, right.values, other.values,
                                           outAt(next.out), count, next.out.kind == FusedPlace::chunk);
                    ++s;
                    continue;
                }
            }
            finite &= runFusedStep(step.op, left, right, step.constant, outAt(step.out), count,
                                   step.out.kind == FusedPlace::chunk);
        }
        if (finite)
            continue;
        // Columns masked during the computation still have their bitmaps, but the calls below pass
        // values with flags saying no row is null. Their null rows must therefore be made 0.0
        // first.
        for (size_t c = 0; c < run.columns.size(); ++c) {
            if (columnRows[c].validity)
                maskColumn(c);
        }
        const std::vector<Instruction>& instructions = m_program.instructions();
        // Every step is repeated in order, including those inside pairs and trees, so slots the
        // combined loops left unwritten are filled before they are read.
        for (const FusedStep& step : run.steps) {
            const Instruction& instruction = instructions[step.instruction];
            ZANColumnCall call;
            call.rows = count;
            const FusedPlace places[2] = {step.left, step.right};
            for (int i = 0; i < instruction.count; ++i) {
                const int32_t r = operand(instruction, i);
                call.types[i] = dt::Float;
                call.constants[i] = m_constants[size_t(r)].get();
                // A division that became a scale is called as the division again, with the
                // divisor's own rows as its second operand.
                call.values[i] = rowsAt(places[i]).values;
                call.nulls[i] = m_noNulls.data();
            }
            // The repeated results replace the first ones in the same places.
            call.result = outAt(step.out);
            // As the instruction alone calls it (the same loop: which NaN a sum of two gives
            // depends on the loop's code): no flags for a result that is never null.
            call.resultNulls = instruction.body->columnNeverNull ? nullptr : m_fusedNulls.data();
            call.function = instruction.function;
            call.raised = [](const ZANColumnCall&, int32_t) {};
            instruction.body->column(call);
        }
    }
}

} // namespace zanbatch
