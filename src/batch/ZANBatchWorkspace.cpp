/*
 * Evaluates a compiled program over a host's columns in chunks of up to 4096 rows and writes the
 * values with their validity and invalid bitmaps. The constructor lays out storage for the
 * registers, fills the constants, folds conversions of constants and marks stretches of
 * instructions to run fused or in blocks. For each chunk, run redirects the result register, lets
 * runChunk load the variables and execute the instructions in order, then writes the rows out.
 * Instructions pass data through m_rows, whose pointers may lead to own storage, host arrays or
 * shared zero flags, and through scope masks with their row counts. All of this is state of one
 * evaluation at a time; what evaluations share is the result's bitmaps and its locked error list.
 */
#include "ZANBatchWorkspace.h"

#include "tree/ZANTreeWalk.h"
#include "values/ZANDataTypeCenter.h"
#include "values/ZANPlanAccess.h"

#include <zan/ZANException.h>
#include <zan/common/KoCompare.h>
#include <zan/common/KoDateTime.h>
#include <zan/common/KoI18n.h>

#include <algorithm>
#include <cstring>

namespace dt = ZANDataTypes;

// zanbatch::ResultRows

namespace {

// Bytes of one row in the result's value array. Integer takes 4 here although a register keeps it
// in 64 bits, so writeResult narrows it. Zero means there is no plain value array: String rows go
// to texts, the remaining types to value objects.
size_t resultSize(unsigned char type)
{
    switch (type) {
    case dt::Integer:
        return 4;
    case dt::Int64:
    case dt::UInt64:
    case dt::Float:
    case dt::DateTime:
        return 8;
    case dt::Boolean:
        return 1;
    case dt::GUID:
        return sizeof(GUID);
    default:
        return 0;
    }
}

} // namespace

// With null host pointers the result makes buffers of its own.
zanbatch::ResultRows::ResultRows(unsigned char type, int64_t count) : ResultRows(type, count, nullptr, nullptr, nullptr) {}

// Each buffer is chosen by itself: the host's where its pointer is given, else one sized here. A
// negative count becomes zero rows, and the bitmaps round up to whole bytes: 10 rows take (10 + 7)
// / 8 = 2 bytes.
zanbatch::ResultRows::ResultRows(unsigned char type, int64_t count, void* hostValues, uint8_t* hostValidity,
                                 uint8_t* hostInvalid)
    : dataType(type), rows(std::max<int64_t>(count, 0)), storage(zanbatch::storageOf(type)),
      m_values(hostValues ? 0 : size_t(rows) * resultSize(type)), m_validity(hostValidity ? 0 : size_t((rows + 7) / 8)),
      m_invalid(hostInvalid ? 0 : size_t((rows + 7) / 8))
{
    if (type == dt::String) {
        // Host texts have to be constructed KoString rows already, since writeResult assigns to
        // them and clears them.
        if (!hostValues)
            m_texts.resize(size_t(rows));
        texts = hostValues ? static_cast<KoString*>(hostValues) : m_texts.data();
    } else if (resultSize(type)) {
        values = hostValues ? static_cast<unsigned char*>(hostValues) : m_values.data();
    } else {
        // Types without a plain size get one object pointer a row, filled by runRows; hostValues
        // plays no part for them.
        objects.resize(size_t(rows));
    }
    validity = hostValidity ? hostValidity : m_validity.data();
    invalid = hostInvalid ? hostInvalid : m_invalid.data();
}

// Writes one bit for each flag, the lowest bit of a byte being its first row. The range is cut at
// byte borders: from 5 with 14 rows makes a partial byte for rows 5 to 7, a whole byte for 8 to 15
// and a partial one for 16 to 18. The flags must be exactly 0 or 1.
void zanbatch::ResultRows::writeBits(unsigned char* bits, int64_t from, int32_t count, const uint8_t* flags)
{
    int64_t row = from;
    const int64_t end = from + count;
    // A byte shared with rows of another evaluation, maybe on another thread: only its bits
    // of [row, stop) change, atomically.
    auto partial = [&](int64_t stop) {
        const int64_t byteStart = row & ~int64_t(7);
        uint8_t set = 0;
        uint8_t mask = 0;
        for (int64_t r = row; r < stop; ++r) {
            const uint8_t bit = uint8_t(1u << (r - byteStart));
            mask |= bit;
            if (flags[r - from])
                set |= bit;
        }
        uint8_t& byte = bits[size_t(row >> 3)];
        // Clearing first and setting second leaves the bits outside mask as they are in both
        // steps. For rows 5 to 7 the mask is 0xE0, so the And uses 0x1F. Between the two steps
        // this range's own bits read as zero.
        KO_ATOMIC_AND_BYTE(byte, uint8_t(~mask));
        KO_ATOMIC_OR_BYTE(byte, set);
        row = stop;
    };
    // Brings row to a byte border, or to end when the whole range lies inside one byte; (5 | 7) +
    // 1 is 8.
    if (row & 7)
        partial(std::min(end, (row | 7) + 1));
    // Whole bytes: the low bit of eight flags at once (each flag is 0 or 1).
    for (; row + 8 <= end; row += 8) {
        // The multiplication moves the flag of byte k to bit 56 + k without carries, and the shift
        // brings those eight bits down: flags 1, 0, 1 and then zeros give 5. It relies on
        // little-endian order, where flags[0] is the lowest byte. A plain store will do because
        // all eight rows belong to this call.
        uint64_t eight;
        std::memcpy(&eight, flags + (row - from), 8);
        bits[size_t(row >> 3)] = uint8_t(((eight & 0x0101010101010101ull) * 0x0102040810204080ull) >> 56);
    }
    if (row < end)
        partial(end);
}

// Sets or clears a range of bits without a flag array from the caller. For from 3 and count 20 it
// writes rows 3 to 7 by writeBits, byte 1 by memset and rows 16 to 22 by writeBits. Neither end is
// longer than seven rows, so the eight-entry arrays are long enough.
void zanbatch::ResultRows::fillBits(unsigned char* bits, int64_t from, int32_t count, bool value)
{
    static const uint8_t ones[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    static const uint8_t zeros[8] = {};
    const uint8_t* flags = value ? ones : zeros;
    const int64_t end = from + count;
    // The bytes at the ends as writeBits writes them, the whole ones between at once.
    const int64_t wholeFrom = std::min(end, (from + 7) & ~int64_t(7));
    // The maximum covers a range inside one byte: from 2 and count 3 give wholeFrom 5 and an end
    // rounded down to 0, so wholeEnd becomes 5. The memset then has length zero and the last step
    // is skipped.
    const int64_t wholeEnd = std::max(wholeFrom, end & ~int64_t(7));
    if (wholeFrom > from)
        writeBits(bits, from, int32_t(wholeFrom - from), flags);
    std::memset(bits + size_t(wholeFrom >> 3), value ? 0xFF : 0, size_t((wholeEnd - wholeFrom) >> 3));
    if (end > wholeEnd)
        writeBits(bits, wholeEnd, int32_t(end - wholeEnd), flags);
}

// Inserts the errors as one block at the place of their first row. The list stays sorted only if
// the block is sorted itself and no other evaluation has errors between its first and last row: a
// block for rows 4100 and 4200 fits between rows 3 and 9000.
void zanbatch::ResultRows::addErrors(std::vector<ZANBatchError>&& errors)
{
    if (errors.empty())
        return;
    // Evaluations of other row ranges may add to the same list from their own threads.
    const std::lock_guard<std::mutex> hold(m_errorsLock);
    auto at = std::lower_bound(m_errors.begin(), m_errors.end(), errors.front().row,
                               [](const ZANBatchError& e, int64_t row) { return e.row < row; });
    m_errors.insert(at, std::make_move_iterator(errors.begin()), std::make_move_iterator(errors.end()));
}

// Copies under the lock, so the caller's list does not change when a later evaluation adds errors.
QVector<ZANBatchError> zanbatch::ResultRows::errorList() const
{
    const std::lock_guard<std::mutex> hold(m_errorsLock);
    return QVector<ZANBatchError>(m_errors.begin(), m_errors.end());
}

namespace zanbatch {

namespace {

// The value a host's ZANColumn::constant gives a variable of type, as the variable table
// reads a defined value.
void setFromVariant(CZANCustomData* value, const KoVariant& given)
{
    // A null string takes the variant path, so it is not turned into an empty text here.
    if (given.userType() == QMetaType::QString && !given.isNull())
        value->setAsString(given.toString());
    else
        value->setAsVariant(given);
}

// Reads one bit, so the column must have a bitmap. With bitOffset 3, row 10 is bit 13: byte 1, bit
// 5.
bool validAt(const ZANColumn& column, int64_t row)
{
    const int64_t bit = column.bitOffset + row;
    return (column.validity[bit >> 3] >> (bit & 7)) & 1;
}

// Null flags of rows [start, start + rows) from the column's validity bitmap; answers whether
// any is null.
// The null flags of eight rows (one byte each) from a byte of a validity bitmap.
struct NullFlags {
    // Indexed by a bitmap byte, with the sense turned round: a clear validity bit becomes a flag
    // of 1. Byte 0xFD, whose bit 1 is clear, gives 0x100, which in little-endian memory is a 1 in
    // the second flag.
    uint64_t of[256];
    constexpr NullFlags() : of()
    {
        for (int byte = 0; byte < 256; ++byte) {
            uint64_t flags = 0;
            for (int bit = 0; bit < 8; ++bit) {
                if (!((byte >> bit) & 1))
                    flags |= uint64_t(1) << (8 * bit);
            }
            of[byte] = flags;
        }
    }
};
// Computed at compile time and only read afterwards, so workspaces on different threads can share
// it.
constexpr NullFlags nullFlags;

// Takes eight rows at a time when the first bit starts a byte, else goes bit by bit. The caller
// uses the answer to share zero flags and to read host rows in place, so a null must not be
// missed.
bool unpackValidity(const ZANColumn& column, int64_t start, int32_t rows, uint8_t* nulls)
{
    const int64_t first = column.bitOffset + start;
    uint8_t any = 0;
    int32_t i = 0;
    if ((first & 7) == 0) {
        const uint8_t* bytes = column.validity + (first >> 3);
        // The And of the bytes stays 0xFF only while each of them is full, so one test after the
        // loop replaces a test for each byte.
        uint8_t all = 0xFF;
        for (; i + 8 <= rows; i += 8) {
            const uint8_t byte = bytes[i >> 3];
            all &= byte;
            std::memcpy(nulls + i, &nullFlags.of[byte], 8);
        }
        any = all != 0xFF;
    }
    // The rows after the last whole byte, or all of them when the first bit does not start a byte.
    for (; i < rows; ++i) {
        nulls[i] = validAt(column, start + i) ? 0 : 1;
        any |= nulls[i];
    }
    return any != 0;
}

// A copy of a constant's value object of its own (the untyped Null has nothing to copy).
KoComPtr<CZANCustomData> copyOf(CZANCustomData* value)
{
    KoComPtr<CZANCustomData> copy(value->createNewData());
    // The null object of the untyped Null is already its whole value.
    if (value->dataType() != dt::Null)
        copy->assign(value);
    return copy;
}

// Host rows into a register's own, a null row as the zero of its type whatever the host's
// buffer holds there.
template <class From, class To>
void copyRows(const From* KO_RESTRICT from, To* KO_RESTRICT to, int32_t count, const uint8_t* KO_RESTRICT nulls)
{
    // No null rows: a plain loop, which also widens or converts where the types differ.
    if (!nulls) {
        for (int32_t i = 0; i < count; ++i)
            to[i] = To(from[i]);
        return;
    }
    if constexpr (std::is_same_v<From, To> && (sizeof(To) == 8 || sizeof(To) == 1) && std::is_trivially_copyable_v<To>) {
        // The bits masked: a null row's flag 1 makes the mask 0 (and the loop has no branch).
        using Bits = std::conditional_t<sizeof(To) == 8, uint64_t, uint8_t>;
        // Reading the rows as unsigned bits lets one loop serve integers and doubles; a double
        // with its bits masked away is +0.0.
        const auto* KO_RESTRICT in = reinterpret_cast<const Bits*>(from);
        auto* KO_RESTRICT out = reinterpret_cast<Bits*>(to);
        for (int32_t i = 0; i < count; ++i)
            out[i] = in[i] & Bits(Bits(nulls[i]) - 1);
    } else {
        // Reached by rows that change type, such as 32-bit integers widened to 64, and by rows of
        // other sizes, such as GUIDs.
        for (int32_t i = 0; i < count; ++i)
            to[i] = nulls[i] ? To() : To(from[i]);
    }
}

// What a column call's callbacks reach: the workspace, the instruction's error position and
// its operands.
struct ColumnContext {
    // The context sits on the caller's stack for the length of one body call, so a body must not
    // keep the pointer.
    Workspace* workspace;
    RowErrors* errors;
    int32_t position;
    // Points at this instruction's first entry in the program's operand list, so that operands[k]
    // is the register of operand k.
    const int32_t* operands;
};

// A body calls this from inside its catch handler, because raised throws the current exception
// again to read its message.
void columnRaised(const ZANColumnCall& call, int32_t row)
{
    const auto* context = static_cast<const ColumnContext*>(call.context);
    context->errors->raised(row, context->position);
}


} // namespace

// The value callback of the variables in the copied subtrees.
class Workspace::VarValues final : public ZANVarValueSource,
                                   public KoNoRefInterfaceObject,
                                   public IZANQueryVarValueEvent {
public:
    // Names itself as the handler, so a copied variable node that asks this source for a value
    // ends in the workspace's answer.
    explicit VarValues(Workspace& workspace) : m_workspace(workspace) { m_valueEvent = this; }
    KO_FORWARD_IUNKNOWN
    KoResult _QueryInterface(const GUID& iid, void** out) override
    {
        if (iid == IID_IZANQueryVarValueEvent)
            return koAnswerInterface(static_cast<IZANQueryVarValueEvent*>(this), out);
        return KoNoRefInterfaceObject::_QueryInterface(iid, out);
    }
    void onQueryVarValue(IZANVarNode* node, void*) override { m_workspace.answer(node); }

private:
    // The workspace creates and holds this object, so the reference refers to its own holder.
    Workspace& m_workspace;
};

// Storage for full chunks is made once here, so that evaluations reuse it. The last steps depend
// on their order: foldConstants reads the constants' rows filled in the loop, and findBlockRuns
// reads both m_folded and the fused runs.
Workspace::Workspace(const Program& program) : m_program(program)
{
    const std::vector<Register>& registers = program.registers();
    const size_t count = registers.size();
    m_rows.resize(count);
    m_ownValues.assign(count, nullptr);
    m_ownNulls.assign(count, nullptr);
    m_texts.resize(count);
    m_utf8Bytes.resize(count);
    m_utf8Offsets.resize(count);
    m_constants.resize(count);
    m_textsMade.assign(count, 0);
    // One slot for each possible value of the unsigned char data type, which indexes it directly.
    m_scratch.resize(256);
    // Shared null flags for rows that are never null. Other code compares pointers with this array
    // to recognise such rows, and many registers may point at it at once, so it must stay all
    // zero.
    m_noNulls.assign(size_t(chunkRows), 0);
    // One flag a row of the chunk: set when the row raised an error or came out invalid.
    m_dead.assign(size_t(chunkRows), 0);
    m_valid.assign(size_t(chunkRows), 0);
    for (size_t r = 0; r < count; ++r) {
        const Register& reg = registers[r];
        if (reg.storage == Storage::text) {
            m_texts[r].reset(new KoString[size_t(chunkRows)]);
            m_ownValues[r] = m_texts[r].get();
            // One entry more than there are rows, because row i ends where offset i + 1 begins.
            m_utf8Offsets[r].assign(size_t(chunkRows) + 1, 0);
        } else if (reg.storage != Storage::none) {
            // The size is counted in units of eight bytes, rounded up: 4096 one-byte Booleans ask
            // for (4096 + 7) / 8 = 512 units.
            m_blocks.emplace_back((size_t(chunkRows) * storageSize(reg.storage) + 7) / 8, 0);
            m_ownValues[r] = m_blocks.back().data();
        }
        if (reg.storage != Storage::none) {
            // One flag byte a row: 4096 / 8 units of eight bytes.
            m_blocks.emplace_back(size_t(chunkRows) / 8, 0);
            m_ownNulls[r] = reinterpret_cast<uint8_t*>(m_blocks.back().data());
        }
        m_rows[r].values = m_ownValues[r];
        m_rows[r].nulls = m_ownNulls[r];
        if (reg.constant) {
            // A copy of its own: a column form may read it (a list asked for an item sorts
            // itself), and other workspaces read theirs on other threads.
            const KoComPtr<CZANCustomData> copy = copyOf(reg.constant);
            m_constants[r] = copy;
            // A constant without row storage stays a value object alone; runColumn hands it to the
            // body that way.
            if (reg.storage != Storage::none) {
                // Row 0 is converted once and then copied to all 4096 rows, so that instructions
                // can read a constant like other registers, whatever the chunk's length.
                loadRow(copy.get(), reg, m_rows[r], 0);
                for (int32_t i = 1; i < chunkRows; ++i) {
                    m_ownNulls[r][i] = m_ownNulls[r][0];
                    if (reg.storage == Storage::text)
                        m_texts[r][size_t(i)] = m_texts[r][0];
                    else
                        std::memcpy(static_cast<unsigned char*>(m_ownValues[r]) + size_t(i) * storageSize(reg.storage),
                                    m_ownValues[r], storageSize(reg.storage));
                }
            }
        }
    }
    // The masks lie one scope after another, chunkRows bytes each, so row i of scope s is at s *
    // 4096 + i.
    m_masks.assign(size_t(program.scopeCount()) * size_t(chunkRows), 0);
    m_scopeCounts.assign(size_t(program.scopeCount()), 0);
    // A placeholder until prepare reads the functions' settings for an evaluation.
    m_ansi.assign(program.instructions().size(), 0);
    foldConstants();
    findFusedRuns();
    findBlockRuns();
    if (!program.regions().empty())
        copyRegions();
}

// Defined here, where VarValues is a complete type and can be destroyed.
Workspace::~Workspace() = default;

namespace {

// What a region's copy keeps beyond the node copies: constants with values of their own (not
// the tree's, which evaluations on other threads read), the ANSI-nulls flags and positions, and
// each node beside its copy.
struct CopyValues final : ZANCopyHook {
    // Called with a node and its copy. The constant gets its own value before the flag is set, so
    // the flag lands on the object the copy keeps.
    void copied(CZANCustomNode* node, CZANCustomNode* copy) override
    {
        if (node->shape() == CZANCustomNode::Shape::Const && node->dataObj())
            copy->assignData(copyOf(node->dataObj()).get());
        if (copy->dataObj() && node->dataObj())
            copy->dataObj()->setAnsiNulls(node->dataObj()->ansiNulls());
        // runRows reports this position when the copied node is the one that raised.
        copy->setSourcePosition(node->sourcePosition());
        pairs.emplace_back(node, copy);
    }

    // The original is first and its copy second; copyRegions works on the second.
    std::vector<std::pair<CZANCustomNode*, CZANCustomNode*>> pairs;
};

} // namespace

namespace {

// Notes whether any row raised.
struct AnyError final : RowErrors {
    // The message is dropped on purpose: a conversion that raises while folding is left for the
    // chunks, where the error is reported for its rows.
    void raised(int32_t, int32_t) override { any = true; }
    bool any = false;
};

} // namespace

// Goes through the conversions in program order, so the output of one folded conversion can be the
// source of the next. A folded instruction is skipped from then on, and its output register holds
// the same value on all 4096 rows.
void Workspace::foldConstants()
{
    // A constant read as another type is converted once, unless a row of it raises (every row
    // then raises in turn) or its nulls depend on the ANSI-nulls setting of an evaluation.
    const std::vector<Instruction>& instructions = m_program.instructions();
    const std::vector<Register>& registers = m_program.registers();
    m_folded.assign(instructions.size(), 0);
    for (size_t k = 0; k < instructions.size(); ++k) {
        const Instruction& instruction = instructions[k];
        if (instruction.op != Op::convert || instruction.nullRead == NullRead::unlessAnsi)
            continue;
        const int32_t in = operand(instruction, 0);
        const Register& from = registers[size_t(in)];
        // Only constants of the tree, or outputs of folded conversions.
        if (!from.constant && !(m_constantRows.count(in)))
            continue;
        KoComPtr<CZANCustomData> scratch(m_program.dataTypes()->newDataObj(from.dataType, !from.textNulls), true);
        // A copy of the pointers, so the conversion works on this local view of the constant's
        // register.
        Rows source = m_rows[size_t(in)];
        Rows& target = m_rows[size_t(instruction.out)];
        target.values = m_ownValues[size_t(instruction.out)];
        target.nulls = m_ownNulls[size_t(instruction.out)];
        AnyError errors;
        // No mask is passed and the row count is the full chunk: the conversion covers all rows,
        // whatever scope the instruction has, because the result must serve chunks of each length.
        Conversion conversion{&from, &source, &registers[size_t(instruction.out)], &target, nullptr, chunkRows,
                              instruction.nullRead == NullRead::read, instruction.textRule, -1, &errors, scratch.get()};
        convertRows(conversion);
        // Left unfolded, the instruction runs with the chunk, where its scope decides which rows
        // raise.
        if (errors.any)
            continue;
        m_folded[k] = 1;
        // runChunk looks in this set before it resets a register's pointers; without the entry the
        // register would be treated as one that is computed anew.
        m_constantRows.insert(instruction.out);
        // Its value as a constant's, for column forms that read constants once.
        const Register& to = registers[size_t(instruction.out)];
        KoComPtr<CZANCustomData> value(m_program.dataTypes()->newDataObj(to.dataType, !to.textNulls), true);
        storeRow(value.get(), to, target, 0);
        m_constants[size_t(instruction.out)] = value;
    }
}

namespace {

// Rows in a block of a run (a few kilobytes a register).
constexpr int32_t blockRows = 1024;

// Storage whose rows are plain bytes of a fixed size and can be cut into blocks by an offset. Text
// and GUID rows are kept out.
bool numeric(Storage storage)
{
    return storage == Storage::bits64 || storage == Storage::float64 || storage == Storage::boolean;
}

} // namespace

// Finds stretches of neighbouring instructions that can be run block by block and notes each
// stretch's end at its first instruction. Instructions 4, 5 and 6 give m_blockEnd[4] = 7; zero
// elsewhere means the instruction is dispatched alone.
void Workspace::findBlockRuns()
{
    const std::vector<Instruction>& instructions = m_program.instructions();
    const std::vector<Register>& registers = m_program.registers();
    auto blockable = [&](size_t k) {
        const Instruction& instruction = instructions[k];
        if (m_fusedAt[k] >= 0)
            return false;
        // A folded conversion has nothing left to run, so it need not break a stretch.
        if (m_folded[k])
            return true;
        // A region that writes value objects alone (a list result) has no register.
        if (instruction.out < 0 || !numeric(registers[size_t(instruction.out)].storage))
            return false;
        for (int i = 0; i < instruction.count; ++i) {
            const int32_t r = operand(instruction, i);
            if (!numeric(registers[size_t(r)].storage))
                return false;
        }
        if (instruction.op == Op::convert)
            return convertsPlainly(registers[size_t(operand(instruction, 0))].dataType, registers[size_t(instruction.out)].dataType);
        // Only pure bodies qualify, since runBlocks computes rows without looking at scopes or
        // errors. A call with an outer scope needs the nulling that runColumn does after the body.
        if (instruction.op != Op::column || !instruction.body->columnPure || instruction.outer >= 0)
            return false;
        for (int i = 0; i < instruction.count; ++i) {
            if (instruction.body->columnReads[i] == zlConstant)
                return false;
        }
        return true;
    };
    m_blockEnd.assign(instructions.size(), 0);
    for (size_t k = 0; k < instructions.size();) {
        if (m_fusedAt[k] >= 0) {
            // The search goes on after the fused run, as its instructions are executed together by
            // runFused.
            k = m_fused[size_t(m_fusedAt[k])].end;
            continue;
        }
        size_t end = k;
        while (end < instructions.size() && blockable(end))
            ++end;
        // A single instruction gains nothing from blocks, because no later step would reuse its
        // rows.
        if (end - k >= 2)
            m_blockEnd[k] = end;
        // When k itself does not qualify, end equals k, and the maximum moves the search on by
        // one.
        k = std::max(end, k + 1);
    }
}

// Takes 1024 rows through all instructions of the stretch before the next 1024, so that an
// instruction finds its operands' rows still in the cache. A chunk of 2500 rows makes blocks of
// 1024, 1024 and 452. Rows outside an instruction's scope are computed as well.
void Workspace::runBlocks(size_t first, size_t end)
{
    const std::vector<Instruction>& instructions = m_program.instructions();
    const std::vector<Register>& registers = m_program.registers();
    // Each output's rows in its own storage; flags of never null results the shared zeros.
    for (size_t k = first; k < end; ++k) {
        if (m_folded[k])
            continue;
        const Instruction& instruction = instructions[k];
        Rows& out = m_rows[size_t(instruction.out)];
        out.values = m_ownValues[size_t(instruction.out)];
        const bool neverNull = instruction.op == Op::column && instruction.body->columnNeverNull;
        out.nulls = neverNull ? m_noNulls.data() : m_ownNulls[size_t(instruction.out)];
        out.utf8 = {};
        out.utf8Only = false;
    }
    // Byte address of a row in a register; the storage sizes differ, so the pointer is moved in
    // bytes.
    auto offset = [](const void* base, Storage storage, int32_t row) {
        return static_cast<const unsigned char*>(base) + size_t(row) * storageSize(storage);
    };
    for (int32_t begin = 0; begin < m_chunkRows; begin += blockRows) {
        const int32_t rows = std::min(blockRows, m_chunkRows - begin);
        for (size_t k = first; k < end; ++k) {
            if (m_folded[k])
                continue;
            const Instruction& instruction = instructions[k];
            const Register& outReg = registers[size_t(instruction.out)];
            Rows& out = m_rows[size_t(instruction.out)];
            if (instruction.op == Op::convert) {
                const int32_t in = operand(instruction, 0);
                // Views that start at the block's first row, so convertRows can count from zero.
                Rows source;
                source.values = const_cast<unsigned char*>(offset(m_rows[size_t(in)].values, registers[size_t(in)].storage, begin));
                source.nulls = m_rows[size_t(in)].nulls + begin;
                Rows target;
                target.values = const_cast<unsigned char*>(offset(out.values, outReg.storage, begin));
                target.nulls = out.nulls + begin;
                // No mask, no reading of nulls and no scratch object are passed: findBlockRuns let
                // in only type pairs that convertsPlainly accepts.
                Conversion conversion{&registers[size_t(in)], &source, &outReg, &target, nullptr, rows, false,
                                      instruction.textRule, instruction.position, this, nullptr};
                convertRows(conversion);
                continue;
            }
            ZANColumnCall call;
            call.rows = rows;
            for (int i = 0; i < instruction.count; ++i) {
                const int32_t r = operand(instruction, i);
                call.types[i] = registers[size_t(r)].dataType;
                call.constants[i] = m_constants[size_t(r)].get();
                call.values[i] = offset(m_rows[size_t(r)].values, registers[size_t(r)].storage, begin);
                call.nulls[i] = m_rows[size_t(r)].nulls + begin;
            }
            call.result = const_cast<unsigned char*>(offset(out.values, outReg.storage, begin));
            // A null pointer tells the body that there are no flags to write; passing the shared
            // zeros would let it change flags that other registers use.
            call.resultNulls = out.nulls == m_noNulls.data() ? nullptr : const_cast<uint8_t*>(out.nulls) + begin;
            call.ansiNulls = m_ansi[k];
            call.function = instruction.function;
            ColumnContext context{this, this, instruction.position, m_program.operands().data() + instruction.first};
            call.context = &context;
            call.raised = &columnRaised;
            call.texts = &Workspace::columnTexts;
            instruction.body->column(call);
        }
    }
}

// Clones each subtree that is walked row by row, since walking writes into the nodes' values and
// the program's tree is shared. The copies stand in the order of the program's regions, so a
// region's index finds its copy and its list of values.
void Workspace::copyRegions()
{
    m_varValues.reset(new VarValues(*this));
    // Each variable node by its name's variable.
    QHash<KoString, int32_t> variables;
    // Names are compared case-folded, here and at the lookup below.
    for (size_t v = 0; v < m_program.variables().size(); ++v)
        variables.insert(m_program.variables()[v].name.toCaseFolded(), int32_t(v));
    for (const Region& region : m_program.regions()) {
        CopyValues copy;
        KoComPtr<CZANCustomNode> root(zanCloneTree(region.root, &copy));
        // The values of operator and function nodes, which runRows resets before each row.
        // Constants and variables are not in it, so a constant keeps its value from row to row.
        std::vector<CZANCustomData*> computed;
        for (const auto& pair : copy.pairs) {
            // Lets runRows tell a raising node of these copies from a node of some other tree.
            m_copyNodes.insert(pair.second);
            if ((pair.second->operatorNodeObj() || pair.second->funcNodeObj()) && pair.second->dataObj())
                computed.push_back(pair.second->dataObj());
            if (pair.second->shape() != CZANCustomNode::Shape::Var)
                continue;
            auto* var = static_cast<CZANVarNode*>(pair.second);
            var->setValueSource(m_varValues.get());
            // Keyed by the interface pointer, because that is what answer receives. A name that is
            // not among the variables gets -1.
            m_copyVariables[static_cast<IZANVarNode*>(var)] =
                variables.value(trim(var->varCode()).toCaseFolded(), -1);
        }
        m_regionCopies.push_back(std::move(root));
        m_regionValues.push_back(std::move(computed));
    }
}

// Fills a copied variable node with the current row of its register. runRows sets m_row before it
// walks the tree, and the variable's rows must have been loaded for this chunk.
void Workspace::answer(IZANVarNode* node)
{
    const auto found = m_copyVariables.find(node);
    // A node that is not known, or whose name matched no variable, is left as it is.
    if (found == m_copyVariables.end() || found->second < 0)
        return;
    // The variable's register holds the row already (every variable is loaded with the chunk).
    const int32_t variable = found->second;
    for (size_t r = 0; r < m_program.registers().size(); ++r) {
        const Register& reg = m_program.registers()[r];
        if (reg.variable == variable) {
            storeRow(node, reg, m_rows[r], m_row);
            return;
        }
    }
}

// Records a row's error and takes the row out of further work. It has to be called while an
// exception is being handled.
void Workspace::raised(int32_t row, int32_t position)
{
    KoString message;
    try {
        // Throws the current exception again to get at its message; with no exception in flight,
        // this throw would end the process.
        zanGuard([] { throw; });
    } catch (const KOLException& e) {
        message = e.message;
    }
    // A row keeps its first error. Instructions that compute all rows can meet the same row again,
    // and a second entry would break the rule of one error a row.
    if (m_dead[size_t(row)])
        return;
    m_dead[size_t(row)] = 1;
    m_anyDead = true;
    m_errors.push_back({m_chunkStart + row, message, position});
    // Removes the row from the scopes that hold it, so that scoped instructions and masks made
    // from these scopes later leave it out. The counts follow because empty scopes are recognised
    // by them.
    for (size_t s = 0; s < m_scopeCounts.size(); ++s) {
        uint8_t& in = m_masks[s * size_t(chunkRows) + size_t(row)];
        if (in) {
            in = 0;
            --m_scopeCounts[s];
        }
    }
}

// A null answer means that all rows of the chunk count, which saves callers the test for each row.
// Once a row is dead, scope 0 needs its mask too.
const uint8_t* Workspace::activeRows(int32_t scope) const
{
    if (scope == 0 && !m_anyDead)
        return nullptr;
    return m_masks.data() + size_t(scope) * size_t(chunkRows);
}

// Sets up what stays the same for all chunks of one evaluation: the host's columns, the functions'
// null settings and the variables given as constants.
void Workspace::prepare(const ZANColumn* columns)
{
    const std::vector<Variable>& variables = m_program.variables();
    m_columns.assign(variables.size(), nullptr);
    for (size_t v = 0; v < variables.size(); ++v)
        m_columns[v] = &columns[v];
    // A Float variable only fused runs read is read in place when given as an array.
    m_hostNow.assign(m_hostRead.size(), 0);
    for (size_t r = 0; r < m_hostRead.size(); ++r) {
        const int32_t v = m_program.registers()[r].variable;
        // m_hostRead is tested first because v is -1 for a register without a variable. Other
        // layouts and types are still loaded by load.
        m_hostNow[r] = m_hostRead[r] && columns[v].layout == ZANColumnLayout::Values && columns[v].dataType == dt::Float;
    }
    const std::vector<Instruction>& instructions = m_program.instructions();
    // Read again for each evaluation, because the setting belongs to the function object and not
    // to the compiled program.
    for (size_t k = 0; k < instructions.size(); ++k)
        m_ansi[k] = instructions[k].function && instructions[k].function->checkAnsiNulls();
    // The variables given as constants: their rows once for the whole evaluation.
    const std::vector<Register>& registers = m_program.registers();
    // Row 0 is loaded and copied to the full 4096 rows, and load returns at once for such a
    // variable, so these rows serve all chunks.
    for (size_t r = 0; r < registers.size(); ++r) {
        const Register& reg = registers[r];
        if (reg.variable < 0 || columns[reg.variable].layout != ZANColumnLayout::Constant)
            continue;
        KoComPtr<CZANCustomData> value(m_program.dataTypes()->newDataObj(reg.dataType, !reg.textNulls), true);
        setFromVariant(value.get(), columns[reg.variable].constant);
        Rows& rows = m_rows[r];
        rows.values = m_ownValues[r];
        rows.nulls = m_ownNulls[r];
        rows.utf8 = {};
        rows.utf8Only = false;
        loadRow(value.get(), reg, rows, 0);
        for (int32_t i = 1; i < chunkRows; ++i) {
            m_ownNulls[r][i] = m_ownNulls[r][0];
            if (reg.storage == Storage::text)
                m_texts[r][size_t(i)] = m_texts[r][0];
            else
                std::memcpy(static_cast<unsigned char*>(m_ownValues[r]) + size_t(i) * storageSize(reg.storage),
                            m_ownValues[r], storageSize(reg.storage));
        }
    }
}

// Evaluates rows first to first + count into the same row numbers of the result. A count of 10000
// is done as chunks of 4096, 4096 and 1808 rows. With Stop the first error is thrown, otherwise
// the errors are gathered and added to the result at the end.
void Workspace::run(const ZANColumn* columns, int64_t first, int64_t count, zanbatch::ResultRows& result,
                    ZANBatchErrors errors)
{
    m_result = &result;
    m_errors.clear();
    prepare(columns);
    const int32_t reg = m_program.resultRegister();
    m_resultInPlace = false;
    if (reg >= 0) {
        const Register& info = m_program.registers()[size_t(reg)];
        // Written by an instruction (not a variable's or constant's rows), in the result's
        // storage.
        m_resultInPlace = info.variable < 0 && !info.constant && info.dataType != dt::Integer
                          && storageOf(result.dataType) == info.storage;
        // Kept so that placeResult can put the register's own storage back after each chunk.
        m_resultOwn = m_ownValues[size_t(reg)];
    }
    std::vector<ZANBatchError> collected;
    for (int64_t done = 0; done < count; done += chunkRows) {
        m_chunkStart = first + done;
        m_chunkRows = int32_t(std::min<int64_t>(chunkRows, count - done));
        placeResult(result, true);
        // The destructor also runs when an error is thrown below, so the register does not go on
        // pointing into a result that the caller may free.
        struct Restore {
            Workspace& workspace;
            ResultRows& result;
            ~Restore() { workspace.placeResult(result, false); }
        } restore{*this, result};
        runChunk();
        if (errors == ZANBatchErrors::Stop && !m_errors.empty()) {
            // Each instruction runs over the whole chunk before the next, so errors arrive in
            // instruction order. If the first instruction fails at row 7 and the second at row 3,
            // row 3 must be reported.
            const auto firstError = std::min_element(m_errors.begin(), m_errors.end(),
                                                     [](const ZANBatchError& a, const ZANBatchError& b) { return a.row < b.row; });
            const ZANBatchError error = *firstError;
            // The rows before the failing one are still delivered: in a chunk that starts at 4096,
            // an error at row 4100 leaves four rows to write.
            writeResult(result, int32_t(error.row - m_chunkStart));
            m_errors.clear();
            throw ZANBatchException(error.row, error.message, error.position);
        }
        writeResult(result, m_chunkRows);
        for (ZANBatchError& error : m_errors)
            collected.push_back(std::move(error));
        m_errors.clear();
    }
    // addErrors expects ascending rows, while a chunk's errors come in the order of its
    // instructions. There are no ties, as raised keeps one error a row.
    std::sort(collected.begin(), collected.end(), [](const ZANBatchError& a, const ZANBatchError& b) { return a.row < b.row; });
    result.addErrors(std::move(collected));
    m_result = nullptr;
}

// Resets the chunk's state, loads the variables and then executes the instructions in program
// order. Variables are loaded whatever their scope, because subtrees walked row by row may ask for
// them.
void Workspace::runChunk()
{
    const int32_t rows = m_chunkRows;
    // Scope 0 holds the chunk's rows; the bytes past a short chunk are cleared so that they never
    // count as active.
    std::memset(m_masks.data(), 1, size_t(rows));
    std::memset(m_masks.data() + rows, 0, size_t(chunkRows - rows));
    m_scopeCounts[0] = rows;
    std::memset(m_dead.data(), 0, size_t(chunkRows));
    m_anyDead = false;
    // Texts decoded for the chunk before are out of date, so textRows has to decode again.
    std::fill(m_textsMade.begin(), m_textsMade.end(), 0);
    const std::vector<Register>& registers = m_program.registers();
    for (size_t r = 0; r < registers.size(); ++r) {
        if (registers[r].variable >= 0) {
            // These columns are read by the fused steps straight from the host's array.
            if (!m_hostNow[r])
                load(int32_t(r));
        } else if (!registers[r].constant && !m_constantRows.count(int32_t(r))) {
            // An instruction that runs on no row of this chunk leaves its rows here, not where
            // an earlier chunk (or evaluation, or result) had them.
            Rows& rows = m_rows[r];
            rows.values = m_ownValues[r];
            rows.nulls = m_ownNulls[r];
            rows.utf8 = {};
            rows.utf8Only = false;
        }
    }
    const std::vector<Instruction>& instructions = m_program.instructions();
    for (size_t k = 0; k < instructions.size(); ++k) {
        const Instruction& instruction = instructions[k];
        if (m_fusedAt[k] >= 0) {
            const FusedRun& run = m_fused[size_t(m_fusedAt[k])];
            runFused(run);
            // The loop adds one, so the next instruction is the one at the run's end.
            k = run.end - 1;
            continue;
        }
        if (m_blockEnd[k]) {
            runBlocks(k, m_blockEnd[k]);
            k = m_blockEnd[k] - 1;
            continue;
        }
        // Its output rows were filled in the constructor and stay valid for all chunks.
        if (m_folded[k])
            continue;
        // A function call is run for the rows that reach it even when its body runs on none
        // (they are null).
        if (isEmpty(instruction.outer >= 0 ? instruction.outer : instruction.scope)) {
            // The zero count alone marks the new scope as empty, which makes the instructions in
            // that scope be skipped in turn.
            if (instruction.op == Op::mask)
                m_scopeCounts[size_t(instruction.out)] = 0;
            continue;
        }
        switch (instruction.op) {
        // The variables were loaded above, before the first instruction.
        case Op::load:
            break;
        case Op::column:
            runColumn(instruction, k);
            break;
        case Op::convert:
            runConvert(instruction, k);
            break;
        case Op::mask:
            runMask(instruction, k);
            break;
        case Op::logic:
            runLogic(instruction, k);
            break;
        case Op::choose:
            runChoose(instruction);
            break;
        case Op::caseTest:
            runCaseTest(instruction, k);
            break;
        case Op::nullTest:
            runNullTest(instruction);
            break;
        case Op::rows:
            runRows(instruction);
            break;
        }
    }
}

// Makes the current chunk's rows of a variable readable through its register. Fixed-size rows
// without nulls are read in place where the layouts agree; otherwise they are copied, with null
// rows as zero. UTF-8 columns are only pointed at.
void Workspace::load(int32_t reg)
{
    const Register& info = m_program.registers()[size_t(reg)];
    const ZANColumn& column = *m_columns[size_t(info.variable)];
    Rows& rows = m_rows[size_t(reg)];
    // prepare has filled these rows already.
    if (column.layout == ZANColumnLayout::Constant)
        return;
    const int64_t start = m_chunkStart;
    const int32_t count = m_chunkRows;
    uint8_t* nulls = m_ownNulls[size_t(reg)];
    const bool anyNull = column.validity && unpackValidity(column, start, count, nulls);
    // Without nulls the shared zeros are used, and the register's own flag array is left as it
    // was, possibly from an earlier chunk.
    rows.nulls = anyNull ? nulls : m_noNulls.data();
    rows.utf8 = {};
    rows.utf8Only = false;
    rows.values = m_ownValues[size_t(reg)];
    auto copyValues = [&](const auto* from, auto* to) { copyRows(from, to, count, anyNull ? nulls : nullptr); };
    switch (column.layout) {
    case ZANColumnLayout::Values: {
        const size_t size = storageSize(info.storage);
        const auto* base = static_cast<const unsigned char*>(column.values);
        if (info.dataType == dt::Integer) {
            // The host gives 32 bits a row and the register holds 64, so Integer is copied even
            // when no row is null.
            copyValues(static_cast<const int32_t*>(column.values) + start, static_cast<int64_t*>(rows.values));
        } else if (!anyNull) {
            // The host's rows, read in place.
            rows.values = const_cast<unsigned char*>(base + size_t(start) * size);
        } else if (info.storage == Storage::float64) {
            copyValues(static_cast<const double*>(column.values) + start, static_cast<double*>(rows.values));
        } else if (info.storage == Storage::bits64) {
            copyValues(static_cast<const uint64_t*>(column.values) + start, static_cast<uint64_t*>(rows.values));
        } else if (info.storage == Storage::boolean) {
            copyValues(static_cast<const uint8_t*>(column.values) + start, static_cast<uint8_t*>(rows.values));
        } else if (info.storage == Storage::guid) {
            copyValues(static_cast<const GUID*>(column.values) + start, static_cast<GUID*>(rows.values));
        }
        break;
    }
    case ZANColumnLayout::Bits: {
        auto* to = static_cast<uint8_t*>(rows.values);
        const auto* bits = static_cast<const uint8_t*>(column.values);
        for (int32_t i = 0; i < count; ++i) {
            // The bits are addressed from the column's bitOffset, the same offset the validity
            // bitmap uses.
            const int64_t bit = column.bitOffset + start + i;
            to[i] = anyNull && nulls[i] ? 0 : (bits[bit >> 3] >> (bit & 7)) & 1;
        }
        break;
    }
    case ZANColumnLayout::Utf8:
    case ZANColumnLayout::LargeUtf8: {
        // The offsets move to the chunk's first row but the bytes do not, because offsets count
        // from the start of the byte buffer.
        rows.utf8.bytes = static_cast<const char*>(column.values);
        if (column.layout == ZANColumnLayout::Utf8)
            rows.utf8.offsets32 = static_cast<const int32_t*>(column.offsets) + start;
        else
            rows.utf8.offsets64 = static_cast<const int64_t*>(column.offsets) + start;
        // Decoding waits until textRows is asked, so a body that reads UTF-8 never pays for it.
        rows.utf8Only = true;
        // anyNull is tested before nulls[i] because the flags are not written at all for a column
        // without a bitmap.
        if (info.textNulls) {
            // The empty text is null as well.
            for (int32_t i = 0; i < count; ++i)
                nulls[i] = (anyNull && nulls[i]) || rows.utf8.offset(i) == rows.utf8.offset(i + 1);
            rows.nulls = nulls;
        }
        break;
    }
    case ZANColumnLayout::Strings: {
        const QString* from = static_cast<const QString*>(column.values) + start;
        if (!anyNull) {
            // The host's QString rows are read later as KoString rows through an untyped pointer,
            // so both types need the same layout.
            rows.values = const_cast<QString*>(from);
        } else {
            // Copied when there are nulls, so that a null row reads as the empty text whatever the
            // host has there.
            KoString* to = m_texts[size_t(reg)].get();
            for (int32_t i = 0; i < count; ++i)
                to[i] = nulls[i] ? KoString() : from[i];
        }
        if (info.textNulls) {
            const auto* texts = static_cast<const KoString*>(rows.values);
            for (int32_t i = 0; i < count; ++i)
                nulls[i] = (anyNull && nulls[i]) || texts[i].isEmpty();
            rows.nulls = nulls;
        }
        break;
    }
    default:
        break;
    }
}

// Returns a text register's rows as KoString, decoding UTF-8 at the first request in a chunk and
// reusing the result after that. It also sets the register's values pointer, which some callers
// rely on instead of the answer.
const KoString* Workspace::textRows(int32_t reg)
{
    Rows& rows = m_rows[size_t(reg)];
    if (!rows.utf8Only)
        return static_cast<const KoString*>(rows.values);
    if (!m_textsMade[size_t(reg)]) {
        auto* texts = static_cast<KoString*>(m_ownValues[size_t(reg)]);
        for (int32_t i = 0; i < m_chunkRows; ++i) {
            if (rows.nulls[i]) {
                // The storage is reused, so a null row could otherwise show a text of an earlier
                // chunk.
                texts[i].clear();
                continue;
            }
            const int64_t begin = rows.utf8.offset(i);
            texts[i] = KoString::fromUtf8(rows.utf8.bytes + begin, int(rows.utf8.offset(i + 1) - begin));
        }
        m_textsMade[size_t(reg)] = 1;
        // utf8Only stays set, so bodies that take UTF-8 still get the bytes.
        rows.values = texts;
    }
    return static_cast<const KoString*>(m_ownValues[size_t(reg)]);
}

namespace {


} // namespace

// The callback for a body that needs decoded texts after all; k is the operand's place in the
// call, not a register number.
const KoString* Workspace::columnTexts(const ZANColumnCall& call, int k)
{
    const auto* context = static_cast<const ColumnContext*>(call.context);
    return context->workspace->textRows(context->operands[k]);
}

// Calls a body once for the whole chunk. It gathers the operands, picks the form in which texts
// are passed, and afterwards nulls the rows that reached the call but not its body.
void Workspace::runColumn(const Instruction& instruction, size_t index)
{
    const ZANBody& body = *instruction.body;
    const std::vector<Register>& registers = m_program.registers();
    ZANColumnCall call;
    call.rows = m_chunkRows;
    for (int k = 0; k < instruction.count; ++k) {
        const int32_t r = operand(instruction, k);
        const Register& reg = registers[size_t(r)];
        call.types[k] = reg.dataType;
        call.constants[k] = m_constants[size_t(r)].get();
        // Operands without row storage, such as a list, reach the body as a type and a constant
        // object.
        if (reg.storage == Storage::none)
            continue;
        Rows& rows = m_rows[size_t(r)];
        call.nulls[k] = rows.nulls;
        // UTF-8 rows go to the body undecoded when it can read them; otherwise textRows decodes
        // them now.
        if (reg.storage == Storage::text && body.columnUtf8 && rows.utf8Only)
            call.utf8[k] = &rows.utf8;
        else
            call.values[k] = reg.storage == Storage::text ? textRows(r) : rows.values;
    }
    const int32_t out = instruction.out;
    Rows& result = m_rows[size_t(out)];
    result.values = m_ownValues[size_t(out)];
    result.nulls = m_ownNulls[size_t(out)];
    result.utf8 = {};
    result.utf8Only = false;
    // Offers the body a place for UTF-8 output; whether it was used shows in written after the
    // call.
    ZANUtf8Out utf8;
    if (registers[size_t(out)].storage == Storage::text && body.columnUtf8) {
        utf8.bytes = &m_utf8Bytes[size_t(out)];
        utf8.offsets = m_utf8Offsets[size_t(out)].data();
        call.utf8Result = &utf8;
    }
    // A body that raises nothing computes every row; only those of its scope are read.
    call.active = body.columnPure ? nullptr : activeRows(instruction.scope);
    call.result = m_ownValues[size_t(out)];
    call.resultNulls = m_ownNulls[size_t(out)];
    // A result that is never null on every row (no row of an enclosing call nulled) writes no
    // flags: the register's flags are the shared zeros.
    const bool noNulls = body.columnNeverNull && !call.active
                         && (instruction.outer < 0
                             || m_scopeCounts[size_t(instruction.outer)] == m_scopeCounts[size_t(instruction.scope)]);
    // The shared zeros must not be written, so the body gets no flag pointer. This case also
    // requires that no row was stopped before the body, since the loop at the end would have to
    // flag it.
    if (noNulls) {
        call.resultNulls = nullptr;
        result.nulls = m_noNulls.data();
    }
    call.ansiNulls = m_ansi[index];
    call.textNulls = registers[size_t(out)].textNulls;
    call.function = instruction.function;
    ColumnContext context{this, this, instruction.position, m_program.operands().data() + instruction.first};
    call.context = &context;
    call.raised = &columnRaised;
    call.texts = &Workspace::columnTexts;
    // The scope can be empty while the outer one is not: the body is skipped and the rows are made
    // null below.
    if (!isEmpty(instruction.scope))
        body.column(call);
    // The register now holds bytes and offsets instead of texts, so an earlier decoding no longer
    // counts.
    if (utf8.written) {
        result.utf8.bytes = m_utf8Bytes[size_t(out)].data();
        result.utf8.offsets64 = m_utf8Offsets[size_t(out)].data();
        result.utf8Only = true;
        m_textsMade[size_t(out)] = 0;
    }
    // The body's scope is a part of the outer one, so equal counts mean equal rows and nothing is
    // left to null.
    if (instruction.outer >= 0 && m_scopeCounts[size_t(instruction.outer)] != m_scopeCounts[size_t(instruction.scope)]) {
        // The rows of the call its body did not run on: null.
        const uint8_t* outer = m_masks.data() + size_t(instruction.outer) * size_t(chunkRows);
        const uint8_t* inner = m_masks.data() + size_t(instruction.scope) * size_t(chunkRows);
        const Register& reg = registers[size_t(out)];
        for (int32_t i = 0; i < m_chunkRows; ++i) {
            if (!outer[i] || inner[i])
                continue;
            m_ownNulls[size_t(out)][i] = 1;
            // The value is cleared along with the flag, because code that ignores nulls, such as a
            // mask's truth test, expects zero there.
            switch (reg.storage) {
            case Storage::text:
                static_cast<KoString*>(m_ownValues[size_t(out)])[i].clear();
                break;
            default:
                std::memset(static_cast<unsigned char*>(m_ownValues[size_t(out)]) + size_t(i) * storageSize(reg.storage),
                            0, storageSize(reg.storage));
                break;
            }
        }
    }
}

// Converts the rows of the instruction's scope. The mask matters here, because the conversion may
// raise and a row outside the scope must not produce an error.
void Workspace::runConvert(const Instruction& instruction, size_t index)
{
    const std::vector<Register>& registers = m_program.registers();
    const int32_t in = operand(instruction, 0);
    const Register& from = registers[size_t(in)];
    if (from.storage == Storage::text)
        textRows(in);
    Rows source = m_rows[size_t(in)];
    // The local view shows decoded texts only, while the register itself keeps its UTF-8 form for
    // other readers.
    if (from.storage == Storage::text) {
        source.values = const_cast<KoString*>(textRows(in));
        source.utf8Only = false;
    }
    const int32_t out = instruction.out;
    Rows& target = m_rows[size_t(out)];
    target.values = m_ownValues[size_t(out)];
    target.nulls = m_ownNulls[size_t(out)];
    // One object for each source type, made at first use and kept for later chunks.
    KoComPtr<CZANCustomData>& scratch = m_scratch[from.dataType];
    if (!scratch)
        scratch = KoComPtr<CZANCustomData>(m_program.dataTypes()->newDataObj(from.dataType, !from.textNulls), true);
    Conversion conversion;
    conversion.from = &from;
    conversion.in = &source;
    conversion.to = &registers[size_t(out)];
    conversion.out = &target;
    conversion.active = activeRows(instruction.scope);
    conversion.rows = m_chunkRows;
    // With unlessAnsi, nulls are read when the function's ANSI setting is off and stay null when
    // it is on.
    conversion.readsNulls = instruction.nullRead == NullRead::read
                            || (instruction.nullRead == NullRead::unlessAnsi && !m_ansi[index]);
    conversion.textRule = instruction.textRule;
    conversion.position = instruction.position;
    conversion.errors = this;
    conversion.scratch = scratch.get();
    convertRows(conversion);
}

// Makes a scope as a part of its parent. The bytes are 0 or 1 and are combined with And, so rows
// missing from the parent, dead ones included, stay out.
void Workspace::runMask(const Instruction& instruction, size_t index)
{
    const uint8_t* parent = m_masks.data() + size_t(instruction.scope) * size_t(chunkRows);
    uint8_t* mask = m_masks.data() + size_t(instruction.out) * size_t(chunkRows);
    const int32_t rows = m_chunkRows;
    const bool ansi = m_ansi[index];
    switch (instruction.test) {
    case MaskTest::isTrue:
    case MaskTest::isNotTrue: {
        // A null row reads as false through its zero value, so it falls under isNotTrue.
        const auto* values = static_cast<const uint8_t*>(m_rows[size_t(operand(instruction, 0))].values);
        const uint8_t want = instruction.test == MaskTest::isTrue ? 1 : 0;
        for (int32_t i = 0; i < rows; ++i)
            mask[i] = parent[i] & uint8_t((values[i] != 0) == want);
        break;
    }
    case MaskTest::undecidedAnd:
    case MaskTest::undecidedOr: {
        const Rows& left = m_rows[size_t(operand(instruction, 0))];
        const auto* values = static_cast<const uint8_t*>(left.values);
        const uint8_t decisive = instruction.test == MaskTest::undecidedOr ? 1 : 0;
        const uint8_t nullsCount = ansi ? 1 : 0;
        for (int32_t i = 0; i < rows; ++i) {
            // For And, a left false settles the row and drops it from the right operand's scope. A
            // null left with ANSI nulls on settles nothing, so the right operand runs; with them
            // off, the null reads as false and settles the And.
            const uint8_t decided = uint8_t(!(nullsCount & left.nulls[i])) & uint8_t(values[i] == decisive);
            mask[i] = parent[i] & uint8_t(decided ^ 1);
        }
        break;
    }
    case MaskTest::bodyRuns:
        // Without ANSI nulls the body sees all rows of the parent, null operands included.
        std::memcpy(mask, parent, size_t(rows));
        if (ansi) {
            for (int k = 0; k < instruction.count; ++k) {
                const uint8_t* nulls = m_rows[size_t(operand(instruction, k))].nulls;
                for (int32_t i = 0; i < rows; ++i)
                    mask[i] &= uint8_t(nulls[i] ^ 1);
            }
        }
        break;
    }
    // Clears what a longer chunk may have left past this one's end.
    std::memset(mask + rows, 0, size_t(chunkRows - rows));
    // The exact number is needed and not just whether there are rows, because runColumn compares
    // the counts of two scopes.
    int32_t count = 0;
    for (int32_t i = 0; i < rows; ++i)
        count += mask[i];
    m_scopeCounts[size_t(instruction.out)] = count;
}

// Combines both operands for And and Or without branches. The right operand's row may hold
// anything where the left one decides, so its value and flag are masked out there.
void Workspace::runLogic(const Instruction& instruction, size_t index)
{
    const Rows& left = m_rows[size_t(operand(instruction, 0))];
    const Rows& right = m_rows[size_t(operand(instruction, 1))];
    const int32_t out = instruction.out;
    auto* KO_RESTRICT values = static_cast<uint8_t*>(m_ownValues[size_t(out)]);
    uint8_t* KO_RESTRICT nulls = m_ownNulls[size_t(out)];
    m_rows[size_t(out)].values = values;
    m_rows[size_t(out)].nulls = nulls;
    const auto* KO_RESTRICT leftValues = static_cast<const uint8_t*>(left.values);
    const auto* KO_RESTRICT rightValues = static_cast<const uint8_t*>(right.values);
    const uint8_t* KO_RESTRICT leftNulls = left.nulls;
    const uint8_t* KO_RESTRICT rightNulls = right.nulls;
    const uint8_t decisive = instruction.decisive ? 1 : 0;
    const uint8_t ansi = m_ansi[index] ? 1 : 0;
    // Every row: those outside the scope are never read. The right operand's rows count only
    // where the left one does not decide (there it was evaluated).
    for (int32_t i = 0; i < m_chunkRows; ++i) {
        // For And with ANSI nulls, a null left and a true right give decided 0 and isNull 1, so
        // the row is null with value 0. With a false right, isNull is 0 and the row is plain
        // false.
        const uint8_t leftNull = ansi & leftNulls[i];
        const uint8_t decided = (leftNull ^ 1) & uint8_t(leftValues[i] == decisive);
        const uint8_t outcome = rightValues[i];
        // Undecided: null when the right operand is, or when it is not decisive and the left
        // operand was null.
        const uint8_t isNull = (decided ^ 1) & ((ansi & rightNulls[i]) | (leftNull & uint8_t(outcome != decisive)));
        values[i] = decided ? decisive : uint8_t(outcome & (isNull ^ 1));
        nulls[i] = isNull;
    }
}

namespace {

// Rows of from where take holds, into to (a branch of a choice over the rows it is chosen for).
template <class T>
void takeRows(const void* from, void* to, const uint8_t* KO_RESTRICT take, int32_t rows)
{
    const T* KO_RESTRICT in = static_cast<const T*>(from);
    T* KO_RESTRICT out = static_cast<T*>(to);
    if constexpr (std::is_integral_v<T>) {
        for (int32_t i = 0; i < rows; ++i) {
            // A take of 1 gives a mask of all ones and 0 gives zero, so each row is either
            // replaced or written back unchanged, with no branch in the loop.
            const T mask = T(0) - T(take[i] != 0);
            out[i] = T((in[i] & mask) | (out[i] & ~mask));
        }
    } else {
        // Texts and GUIDs are assigned only where taken, which spares copying the others.
        for (int32_t i = 0; i < rows; ++i) {
            if (take[i])
                out[i] = in[i];
        }
    }
}

void takeBranch(Storage storage, const void* from, void* to, const uint8_t* take, int32_t rows)
{
    switch (storage) {
    case Storage::bits64:
    // Doubles are moved as 64-bit integers, which keeps their bits and allows the loop without
    // branches.
    case Storage::float64:
        return takeRows<uint64_t>(from, to, take, rows);
    case Storage::boolean:
        return takeRows<uint8_t>(from, to, take, rows);
    case Storage::text:
        return takeRows<KoString>(from, to, take, rows);
    case Storage::guid:
        return takeRows<GUID>(from, to, take, rows);
    case Storage::none:
        break;
    }
}

} // namespace

// Builds the result by overwriting. Five operands are test, value, test, value, default: the
// default fills all rows, then pair 1 and at last pair 0 replace the rows where their tests hold.
void Workspace::runChoose(const Instruction& instruction)
{
    const int32_t out = instruction.out;
    const Register& reg = m_program.registers()[size_t(out)];
    Rows& result = m_rows[size_t(out)];
    result.values = m_ownValues[size_t(out)];
    result.nulls = m_ownNulls[size_t(out)];
    const int32_t rows = m_chunkRows;
    // The default's rows first, then each pair's from the last to the first, each over the
    // rows its test holds for: the first that holds wins. A later test's rows where an earlier
    // one held may hold anything (they were not evaluated); the earlier pair overwrites them.
    auto branch = [&](int k) -> const Rows& {
        const int32_t from = operand(instruction, k);
        // Called for its effect: it points the register's values at decoded texts.
        if (m_program.registers()[size_t(from)].storage == Storage::text)
            textRows(from);
        return m_rows[size_t(from)];
    };
    const Rows& fallback = branch(instruction.count - 1);
    std::memcpy(m_ownNulls[size_t(out)], fallback.nulls, size_t(rows));
    if (reg.storage == Storage::text) {
        const auto* from = static_cast<const KoString*>(fallback.values);
        auto* to = static_cast<KoString*>(m_ownValues[size_t(out)]);
        for (int32_t i = 0; i < rows; ++i)
            to[i] = from[i];
    } else {
        // Rows for which the default was not evaluated are copied too; a pair whose test holds
        // replaces them afterwards.
        std::memcpy(m_ownValues[size_t(out)], fallback.values, size_t(rows) * storageSize(reg.storage));
    }
    for (int p = (instruction.count - 1) / 2 - 1; p >= 0; --p) {
        const auto* tests = static_cast<const uint8_t*>(m_rows[size_t(operand(instruction, 2 * p))].values);
        const Rows& chosen = branch(2 * p + 1);
        takeBranch(reg.storage, chosen.values, m_ownValues[size_t(out)], tests, rows);
        // The null flags follow the same test as the values, or a row would mix one branch's value
        // with another's null.
        takeRows<uint8_t>(chosen.nulls, m_ownNulls[size_t(out)], tests, rows);
    }
}

// Tests the case value against one candidate, row by row. The result is never null, and rows
// outside the scope keep whatever the register held, which runChoose allows for.
void Workspace::runCaseTest(const Instruction& instruction, size_t index)
{
    const int32_t valueReg = operand(instruction, 0);
    const int32_t candidateReg = operand(instruction, 1);
    const Rows& value = m_rows[size_t(valueReg)];
    const Rows& candidate = m_rows[size_t(candidateReg)];
    const int32_t out = instruction.out;
    auto* result = static_cast<uint8_t*>(m_ownValues[size_t(out)]);
    m_rows[size_t(out)].values = result;
    m_rows[size_t(out)].nulls = m_noNulls.data();
    const bool ansi = m_ansi[index];
    const uint8_t* active = activeRows(instruction.scope);
    const unsigned char compare = instruction.compareType;
    const KoString* valueTexts = compare == dt::String ? textRows(valueReg) : nullptr;
    const KoString* candidateTexts = compare == dt::String ? textRows(candidateReg) : nullptr;
    for (int32_t i = 0; i < m_chunkRows; ++i) {
        if (active && !active[i])
            continue;
        const bool valueNull = value.nulls[i];
        const bool candidateNull = candidate.nulls[i];
        bool holds;
        if (valueNull || candidateNull) {
            // Two nulls match only with ANSI nulls off; a null never matches a value.
            holds = !ansi && valueNull && candidateNull;
        } else {
            switch (compare) {
            case dt::Integer:
                // Compares the low 32 bits, the width of an Integer, although the register holds
                // 64: 4294967297 and 1 count as equal.
                holds = int32_t(static_cast<const int64_t*>(value.values)[i])
                        == int32_t(static_cast<const int64_t*>(candidate.values)[i]);
                break;
            case dt::Int64:
            case dt::UInt64:
                // Equality depends on the bits alone, so signed and unsigned rows share one
                // comparison.
                holds = static_cast<const uint64_t*>(value.values)[i] == static_cast<const uint64_t*>(candidate.values)[i];
                break;
            case dt::Float:
                holds = sameValue(static_cast<const double*>(value.values)[i],
                                  static_cast<const double*>(candidate.values)[i], 1e-12);
                break;
            case dt::DateTime:
                holds = sameDateTime(static_cast<const double*>(value.values)[i],
                                     static_cast<const double*>(candidate.values)[i]);
                break;
            case dt::String:
                holds = sameText(valueTexts[i], candidateTexts[i]);
                break;
            // The remaining types are read as one byte a row, the way Boolean rows are stored.
            default:
                holds = static_cast<const uint8_t*>(value.values)[i] == static_cast<const uint8_t*>(candidate.values)[i];
                break;
            }
        }
        result[i] = holds;
    }
}

// The null flag itself is the answer to the null test. With kind 1 the answer is 0 for each row,
// since invalid rows are tracked in m_dead and not in the registers.
void Workspace::runNullTest(const Instruction& instruction)
{
    const Rows& in = m_rows[size_t(operand(instruction, 0))];
    const int32_t out = instruction.out;
    auto* values = static_cast<uint8_t*>(m_ownValues[size_t(out)]);
    m_rows[size_t(out)].values = values;
    m_rows[size_t(out)].nulls = m_noNulls.data();
    const bool invalid = instruction.kind == 1;
    for (int32_t i = 0; i < m_chunkRows; ++i)
        values[i] = invalid ? 0 : in.nulls[i];
}

// Walks the region's copied tree once for each active row and stores the root's value in a
// register or, for types without registers, straight in the result's objects.
void Workspace::runRows(const Instruction& instruction)
{
    const Region& region = m_program.regions()[size_t(instruction.region)];
    CZANCustomNode* root = m_regionCopies[size_t(instruction.region)].get();
    const int32_t out = instruction.out;
    const Register* reg = out >= 0 ? &m_program.registers()[size_t(out)] : nullptr;
    if (out >= 0) {
        m_rows[size_t(out)].values = m_ownValues[size_t(out)];
        m_rows[size_t(out)].nulls = m_ownNulls[size_t(out)];
    }
    const uint8_t* active = activeRows(instruction.scope);
    IZANNode* node = root;
    for (int32_t i = 0; i < m_chunkRows; ++i) {
        // m_dead is tested as well because a row that came out invalid without an error is marked
        // there but stays in the masks.
        if ((active && !active[i]) || m_dead[size_t(i)])
            continue;
        // answer reads this to know which row a variable node wants.
        m_row = i;
        // Takes away a node left by an earlier error, so that the handler below cannot blame it
        // for this row.
        zanTakeRaisingNode();
        try {
            // Starts the computed nodes as null, so a node that sets nothing for this row does not
            // show the value of the row before.
            for (CZANCustomData* value : m_regionValues[size_t(instruction.region)]) {
                value->clearData();
                value->setIsNull(true);
            }
            node->evaluate();
            CZANCustomData* value = root->dataObj();
            if (region.toResult) {
                if (value) {
                    // The tree reuses its value object for the next row, so the result needs a
                    // copy.
                    KoComPtr<CZANCustomData> copy(value->createNewData());
                    if (value->isNull())
                        copy->setIsNull(true);
                    else
                        copy->assign(value);
                    m_result->objects[size_t(m_chunkStart + i)] = KoComPtr<IZANData>(copy.get());
                }
                if (!value || value->isInvalid()) {
                    // An invalid row is marked without an entry in the error list; writeResult
                    // then sets its invalid bit.
                    m_dead[size_t(i)] = 1;
                    m_anyDead = true;
                }
            } else if (!value || !loadRow(value, *reg, m_rows[size_t(out)], i)) {
                // Invalid without an error (a host's function may leave it so): the row is.
                m_dead[size_t(i)] = 1;
                m_anyDead = true;
            }
        } catch (...) {
            CZANCustomNode* raising = zanTakeRaisingNode();
            // The node's own position is used when it belongs to this workspace's copies; for
            // other nodes the instruction's position has to do.
            const bool own = raising && m_copyNodes.count(raising);
            raised(i, own ? raising->sourcePosition() : instruction.position);
        }
    }
}

// Copies the first rows of the chunk into the result and sets both bitmaps. With Stop, rows can be
// fewer than the chunk has, so that nothing from the failing row on is written.
void Workspace::writeResult(ResultRows& result, int32_t rows)
{
    const int64_t start = m_chunkStart;
    if (rows <= 0)
        return;
    const int32_t reg = m_program.resultRegister();
    uint8_t* KO_RESTRICT valid = m_valid.data();
    const uint8_t* KO_RESTRICT dead = m_dead.data();
    // No row raised and the result is never null (its flags the shared zeros).
    const bool allValid = reg >= 0 && !m_anyDead && m_rows[size_t(reg)].nulls == m_noNulls.data();
    if (reg >= 0) {
        const Rows& out = m_rows[size_t(reg)];
        const Register& info = m_program.registers()[size_t(reg)];
        const uint8_t* KO_RESTRICT nulls = out.nulls;
        uint8_t anyMissing = 0;
        if (allValid) {
            std::memset(valid, 1, size_t(rows));
        } else {
            for (int32_t i = 0; i < rows; ++i) {
                // A row is missing when it is dead or null. A value, a null and an error in turn
                // give valid 1, 0, 0 and invalid bits 0, 0, 1.
                const uint8_t missing = dead[i] | nulls[i];
                valid[i] = missing ^ 1;
                anyMissing |= missing;
            }
        }
        switch (info.dataType) {
        case dt::Integer: {
            auto* to = reinterpret_cast<int32_t*>(result.values) + start;
            const auto* from = static_cast<const int64_t*>(out.values);
            // Narrows to 32 bits and zeroes missing rows without a branch: valid 1 becomes a mask
            // of all ones, valid 0 a mask of zero.
            for (int32_t i = 0; i < rows; ++i)
                to[i] = int32_t(uint32_t(from[i])) & -int32_t(valid[i]);
            break;
        }
        case dt::String: {
            KoString* to = result.texts + start;
            const KoString* from = textRows(reg);
            // The pointers are equal when the register was redirected by placeResult, in which
            // case the texts are already in the result.
            if (from != to) {
                for (int32_t i = 0; i < rows; ++i)
                    to[i] = from[i];
            }
            if (anyMissing) {
                for (int32_t i = 0; i < rows; ++i) {
                    if (!valid[i])
                        to[i].clear();
                }
            }
            break;
        }
        default: {
            // In place already when the last instruction wrote the result's own rows.
            const size_t size = storageSize(info.storage);
            unsigned char* to = result.values + size_t(start) * size;
            const auto* from = static_cast<const unsigned char*>(out.values);
            if (from != to)
                std::memcpy(to, from, size_t(rows) * size);
            // Missing rows are zeroed, so the host finds a fixed value there and not a leftover of
            // the computation.
            if (anyMissing) {
                for (int32_t i = 0; i < rows; ++i) {
                    if (!valid[i])
                        std::memset(to + size_t(i) * size, 0, size);
                }
            }
            break;
        }
        }
    } else {
        // Without a result register runRows has already stored the objects; an empty pointer
        // counts as missing just like a null value.
        for (int32_t i = 0; i < rows; ++i) {
            const KoComPtr<IZANData>& value = result.objects[size_t(start + i)];
            valid[i] = !m_dead[size_t(i)] && value && !value->isNull();
        }
    }
    if (allValid) {
        ResultRows::fillBits(result.validity, start, rows, true);
        ResultRows::fillBits(result.invalid, start, rows, false);
        return;
    }
    ResultRows::writeBits(result.validity, start, rows, valid);
    ResultRows::writeBits(result.invalid, start, rows, m_dead.data());
}

// Where the result register's rows are written: straight into the result's rows when the last
// instruction makes them in the result's own storage.
void Workspace::placeResult(ResultRows& result, bool inPlace)
{
    // Instructions take their target from m_ownValues, so changing that one pointer sends the last
    // step's output into the result. It has to happen before runChunk, which copies the pointer
    // into m_rows.
    const int32_t reg = m_program.resultRegister();
    if (reg < 0 || !m_resultInPlace)
        return;
    if (!inPlace) {
        // Back to the register's own storage once the chunk is written.
        m_ownValues[size_t(reg)] = m_resultOwn;
        return;
    }
    if (m_program.registers()[size_t(reg)].storage == Storage::text)
        m_ownValues[size_t(reg)] = result.texts + m_chunkStart;
    else
        m_ownValues[size_t(reg)] = result.values + size_t(m_chunkStart) * storageSize(m_program.registers()[size_t(reg)].storage);
}

} // namespace zanbatch
