// The batch program: one bound tree compiled into a flat list of instructions over registers
// of a chunk of rows. Each register holds one node's result for every row of the chunk; each
// instruction computes its register for the rows of one scope (the rows that reach its node:
// all rows, or those an And, Or, IIF or Case lets through), reading the registers of its
// operands. Instructions run in the order the tree walk evaluates the nodes, so that a row's
// first error is the one the row evaluated alone raises.
//
// Instruction set (Op):
//   load      a variable's column rows (or its constant) into its register
//   column    a body's column form (ZANColumns.h) over the operand registers
//   convert   a register read through another type's accessor, stored as that type stores it
//   mask      a scope: the rows of a parent scope where a register's row says so
//   logic     And, Or over the two operands, the right one evaluated on its own scope
//   choose    IIF, Case: each row takes the value of the branch its tests choose
//   caseTest  Case: whether the value matches a candidate
//   nullTest  IsNull, IsInvalid
//   rows      a subtree evaluated row by row by the tree walk, on a copy of the tree
//
// A program never changes once compiled; everything an evaluation writes is in its workspace
// (ZANBatchWorkspace.h).
#pragma once

#include "functions/ZANColumns.h"
#include "language/ZANParser.h"

#include <zan/ZANBatch.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace zanbatch {

// Rows evaluated together: each register holds this many rows.
constexpr int32_t chunkRows = 4096;

// How a register stores its rows.
enum class Storage : uint8_t {
    none,
    bits64,  // Integer (the 64-bit field), Int64: int64_t; UInt64: uint64_t
    float64, // Float, DateTime
    boolean, // uint8_t, 0 or 1
    text,    // KoString, or UTF-8 rows of a column
    guid,
};

Storage storageOf(unsigned char dataType);
size_t storageSize(Storage storage);

struct Register {
    unsigned char dataType = 0;
    Storage storage = Storage::none;
    // A constant's value (the same on every row): the tree's value object, read once per
    // workspace; null for other registers.
    CZANCustomData* constant = nullptr;
    // The variable a load fills, or -1.
    int32_t variable = -1;
    // For a text register: whether the empty text is null (its value object's ANSI-nulls
    // flag is off).
    bool textNulls = true;
};

enum class Op : uint8_t { load, column, convert, mask, logic, choose, caseTest, nullTest, rows };

// How a mask instruction picks the rows of its parent scope from its register.
enum class MaskTest : uint8_t {
    isTrue,    // a Boolean row that is true (a null one reads false)
    isNotTrue,
    // And, Or: the rows the left operand does not settle (decisive: the value that settles).
    undecidedAnd,
    undecidedOr,
    // A function call: the rows its body runs on (with the overload's ANSI nulls on, those
    // whose operands are none of them null).
    bodyRuns,
};

// When a convert instruction reads a null row.
enum class NullRead : uint8_t {
    skip,       // never: a null row stays null (what IIF's take and the casts that see nulls do)
    read,       // always (what a body does reading its operand), for the error of an accessor
    unlessAnsi, // always unless the overload's ANSI nulls are on (a cast that does not see nulls)
};

struct Instruction {
    Op op;
    int32_t scope = 0;
    int32_t out = -1;
    // Operand registers: operands[first .. first + count) of the program.
    int32_t first = 0;
    int32_t count = 0;
    // Where an error of this instruction points (the position of the innermost node the tree
    // walk records for it), -1 for none.
    int32_t position = -1;
    // The node it computes (for a rows instruction, the subtree's root; for errors).
    CZANCustomNode* node = nullptr;
    CZANFunctionBase* function = nullptr;
    // column: the body; for a function call, the scope of the rows that reach the call (those
    // of it outside scope, where the ANSI-null rule stops the body, are null), else -1.
    const ZANBody* body = nullptr;
    int32_t outer = -1;
    // mask: the scope made (out is a scope here) and its test.
    MaskTest test = MaskTest::isTrue;
    // convert: the null rule; the result is a cast's (a null operand makes it null, and a
    // String result is null for the empty text only when textRule).
    NullRead nullRead = NullRead::skip;
    bool textRule = true;
    // logic: the decisive value (false for And).
    bool decisive = false;
    // choose: 1 IIF (operands: test, value, ..., default), 2 Case (the same with the
    // candidates' tests); caseTest: the compare type.
    uint8_t kind = 0;
    unsigned char compareType = 0;
    // rows: the region (Program::regions).
    int32_t region = -1;
};

// A subtree evaluated by the tree walk, row by row.
struct Region {
    CZANCustomNode* root;
    // The variables it reads (indexes of Program::variables).
    std::vector<int32_t> variables;
    // Whether its result goes straight to the result rows as value objects (a root of a type
    // without registers).
    bool toResult = false;
};

struct Variable {
    KoString name;
    unsigned char dataType;
    // Whether the empty text of a String row is null (its value objects' ANSI nulls are off).
    bool textNulls;
};

// A compiled expression. Compiling walks the bound tree twice: first to find what each node can
// be compiled to (a register of its own, or part of a subtree evaluated row by row), then to
// write the instructions in the walk's order.
class Program {
public:
    // text parsed and bound on engine with the variables' types; raises what setExpression
    // raises.
    Program(IZANEngine* engine, const KoString& text, const QVector<QPair<KoString, unsigned char>>& variables);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    const KoString& text() const { return m_text; }
    unsigned char resultType() const { return m_resultType; }
    const std::vector<Variable>& variables() const { return m_variables; }
    const std::vector<Register>& registers() const { return m_registers; }
    const std::vector<Instruction>& instructions() const { return m_instructions; }
    const std::vector<int32_t>& operands() const { return m_operands; }
    const std::vector<Region>& regions() const { return m_regions; }
    int32_t scopeCount() const { return m_scopeCount; }
    // The register of the root's rows, or -1 when a region writes the result.
    int32_t resultRegister() const { return m_result; }
    CZANCustomNode* root() const { return m_parser->rootObj(); }
    CZANDataTypeCenter* dataTypes() const { return m_parser->dataTypeCenter(); }

    // The instructions as text, one a line ("column r3 <- r1 r2 @scope 0", ...), for tests and
    // diagnostics.
    QStringList listing() const;

    // Rows [first, first + count) of columns (one for each variable) into result.
    void evaluate(const ZANColumn* columns, int64_t first, int64_t count, zanbatch::ResultRows& result,
                  ZANBatchErrors errors) const;

    // A workspace to evaluate with: an idle one of an earlier evaluation, or a new one. Only
    // this takes a lock (the one of the idle list), once an evaluation.
    std::unique_ptr<class Workspace> takeWorkspace() const;
    void returnWorkspace(std::unique_ptr<class Workspace> workspace) const;

private:
    friend class Compiler;
    KoString m_text;
    KoComPtr<IZANEngine> m_engine;
    KoComPtr<CZANParser> m_parser;
    unsigned char m_resultType = 0;
    std::vector<Variable> m_variables;
    std::vector<Register> m_registers;
    std::vector<Instruction> m_instructions;
    std::vector<int32_t> m_operands;
    std::vector<Region> m_regions;
    int32_t m_scopeCount = 1;
    int32_t m_result = -1;

    mutable std::mutex m_idleLock;
    mutable std::vector<std::unique_ptr<class Workspace>> m_idle;
};

} // namespace zanbatch

// The public handle's program.
class ZANBatchProgram : public zanbatch::Program {
public:
    using Program::Program;
};
