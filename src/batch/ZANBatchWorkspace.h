// What one evaluation of a batch program writes: the registers of a chunk, the scopes, the
// copy of the tree its row-by-row subtrees run on, the errors. A workspace is used by one
// thread at a time; a program keeps the idle ones for the next evaluation. Its memory grows
// with the program (registers of chunkRows rows), never with the rows evaluated.
#pragma once

#include "ZANBatchConvert.h"
#include "ZANBatchFusion.h"

#include "tree/ZANConstNode.h"

#include <cstdlib>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zanbatch {

// Bytes that start as zeros, from calloc: a large block comes from the system already zero, so
// that making a result for many rows costs nothing until the evaluations (on their threads)
// write its rows.
class ZeroedBytes {
public:
    explicit ZeroedBytes(size_t size = 0) : m_data(size ? static_cast<unsigned char*>(std::calloc(size, 1)) : nullptr), m_size(size)
    {
        if (size && !m_data)
            throw std::bad_alloc();
    }
    ~ZeroedBytes() { std::free(m_data); }
    ZeroedBytes(const ZeroedBytes&) = delete;
    ZeroedBytes& operator=(const ZeroedBytes&) = delete;

    unsigned char* data() const { return m_data; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    unsigned char& operator[](size_t i) const { return m_data[i]; }

private:
    unsigned char* m_data;
    size_t m_size;
};

// The rows of a result (ZANBatchResult): the result's own memory, or the host's.
class ResultRows {
public:
    ResultRows(unsigned char dataType, int64_t rows);
    // Over the host's arrays: values (of the type's C++ type, QString for String), and the two
    // bitmaps where given (else the result's own).
    ResultRows(unsigned char dataType, int64_t rows, void* values, uint8_t* validity, uint8_t* invalid);

    unsigned char dataType;
    int64_t rows;
    Storage storage;
    // One value a row for the types with a fixed size (int32_t for Integer), else null.
    unsigned char* values = nullptr;
    // One text a row for String, else null.
    KoString* texts = nullptr;
    // The rows of a type without registers (lists, blobs): a value object a row.
    std::vector<KoComPtr<IZANData>> objects;
    unsigned char* validity = nullptr;
    unsigned char* invalid = nullptr;

    // Sets bits [from, from + count) of bits from flags (one byte a row); the bytes at the two
    // ends, which an evaluation of the rows next to these may share, are changed atomically.
    static void writeBits(unsigned char* bits, int64_t from, int32_t count, const uint8_t* flags);
    // The same with every flag value.
    static void fillBits(unsigned char* bits, int64_t from, int32_t count, bool value);

    // Adds errors (of rows no other evaluation has), keeping the list in row order.
    void addErrors(std::vector<ZANBatchError>&& errors);
    QVector<ZANBatchError> errorList() const;

private:
    ZeroedBytes m_values;
    std::vector<KoString> m_texts;
    ZeroedBytes m_validity;
    ZeroedBytes m_invalid;
    mutable std::mutex m_errorsLock;
    std::vector<ZANBatchError> m_errors;
};

class Workspace final : private RowErrors {
public:
    explicit Workspace(const Program& program);
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // Rows [first, first + count) of columns (one for each variable) into result; with Stop,
    // raises ZANBatchException for the first row that raises, after the rows before it.
    void run(const ZANColumn* columns, int64_t first, int64_t count, ResultRows& result,
             ZANBatchErrors errors);

    // A variable node of a copied subtree asking for its value.
    void answer(IZANVarNode* node);

private:
    void raised(int32_t row, int32_t position) override;

    void prepare(const ZANColumn* columns);
    void runChunk();
    void load(int32_t reg);
    // The rows of a text register as KoStrings (made from its UTF-8 the first time).
    const KoString* textRows(int32_t reg);
    // The same for a column call's operand k (ZANColumnCall::texts).
    static const KoString* columnTexts(const ZANColumnCall& call, int k);
    const uint8_t* activeRows(int32_t scope) const;
    bool isEmpty(int32_t scope) const { return m_scopeCounts[size_t(scope)] == 0; }

    void runColumn(const Instruction& instruction, size_t index);
    void runConvert(const Instruction& instruction, size_t index);
    void runMask(const Instruction& instruction, size_t index);
    void runLogic(const Instruction& instruction, size_t index);
    void runChoose(const Instruction& instruction);
    void runCaseTest(const Instruction& instruction, size_t index);
    void runNullTest(const Instruction& instruction);
    void runRows(const Instruction& instruction);
    void writeResult(ResultRows& result, int32_t rows);
    void placeResult(ResultRows& result, bool inPlace);

    // The copy of a region's subtree that its rows instruction evaluates.
    void copyRegions();
    // The conversions of constants, made once.
    void foldConstants();
    // The runs of instructions over numbers that raise nothing (pure column forms, plain
    // conversions): run a block of rows at a time, so that their registers' rows stay in the
    // cache from one instruction to the next.
    void findBlockRuns();
    void runBlocks(size_t first, size_t end);
    // The runs of Float arithmetic fused a block at a time (ZANBatchFusion.h).
    void findFusedRuns();
    void runFused(const FusedRun& run);

    int32_t operand(const Instruction& instruction, int k) const
    {
        return m_program.operands()[size_t(instruction.first + k)];
    }

    const Program& m_program;
    std::vector<Rows> m_rows;
    // Each register's own rows (values and null flags), made once.
    std::vector<void*> m_ownValues;
    std::vector<uint8_t*> m_ownNulls;
    std::vector<std::unique_ptr<KoString[]>> m_texts;
    // Text registers' rows written in the UTF-8 layout: bytes and chunkRows + 1 offsets.
    std::vector<std::vector<char>> m_utf8Bytes;
    std::vector<std::vector<int64_t>> m_utf8Offsets;
    std::vector<std::vector<uint64_t>> m_blocks;
    // Copies of the constants' value objects (read by column forms that take constants).
    std::vector<KoComPtr<CZANCustomData>> m_constants;
    // Scratch values for conversions through accessors, by register.
    std::vector<KoComPtr<CZANCustomData>> m_scratch;
    // The scope masks, chunkRows bytes each, and how many rows each holds.
    std::vector<uint8_t> m_masks;
    std::vector<int32_t> m_scopeCounts;
    // Null flags of no null row.
    std::vector<uint8_t> m_noNulls;
    // Rows that raised (or ended invalid) in this chunk.
    std::vector<uint8_t> m_dead;
    bool m_anyDead = false;
    // Which rows of the chunk have a value, for the result's bitmap.
    std::vector<uint8_t> m_valid;
    // Whether the result register's rows are written straight into the result, and its own
    // rows meanwhile.
    bool m_resultInPlace = false;
    void* m_resultOwn = nullptr;
    // Instructions whose rows were made once (conversions of constants), and the registers
    // they fill.
    std::vector<uint8_t> m_folded;
    // For an instruction that starts a run of block instructions, the instruction after it;
    // else 0.
    std::vector<size_t> m_blockEnd;
    std::unordered_set<int32_t> m_constantRows;
    // The fused runs; for an instruction that starts one, its index, else -1.
    std::vector<FusedRun> m_fused;
    std::vector<int32_t> m_fusedAt;
    // Float variables that only fused runs read (in the host's array, not loaded), and which
    // of them this evaluation gives as an array.
    std::vector<uint8_t> m_hostRead;
    std::vector<uint8_t> m_hostNow;
    // The fused runs' slots, and the rows of their columns in a block.
    std::vector<double> m_slots;
    std::vector<FusedRows> m_fusedColumns;
    // The null flags a column form of a fused step writes (never a null row).
    std::vector<uint8_t> m_fusedNulls;
    // The overload's ANSI-nulls answer of each instruction, for this evaluation.
    std::vector<uint8_t> m_ansi;
    // Where each variable's rows come from in this evaluation, and the rows of those given as
    // constants.
    std::vector<const ZANColumn*> m_columns;

    // The copied subtrees, their variable nodes and every node of them.
    std::vector<KoComPtr<CZANCustomNode>> m_regionCopies;
    // For each region, the values its operators and functions compute: made afresh before each
    // row, so that no row reads what an earlier one left (a null date-time still holding its
    // number, a null list its items).
    std::vector<std::vector<CZANCustomData*>> m_regionValues;
    std::unordered_map<IZANVarNode*, int32_t> m_copyVariables;
    std::unordered_set<CZANCustomNode*> m_copyNodes;
    class VarValues;
    std::unique_ptr<VarValues> m_varValues;

    // The chunk being evaluated: its first row in the columns, its rows, the row a copied
    // subtree is evaluating.
    int64_t m_chunkStart = 0;
    int32_t m_chunkRows = 0;
    int32_t m_row = 0;
    std::vector<uint8_t> m_textsMade;
    std::vector<ZANBatchError> m_errors;
    ResultRows* m_result = nullptr;
};

} // namespace zanbatch
