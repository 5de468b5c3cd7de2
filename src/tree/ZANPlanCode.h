// The instruction set of the compiled evaluation (ZANPlan): the instructions a plan is a vector of,
// the kernels that fuse runs of instructions into register code, and the state a run keeps for the
// instructions that need it. The compiler (ZANPlanCompiler.cpp) writes instructions in the order the
// evaluation walk takes the nodes, kernel fusion (ZANPlanFusion.cpp) puts kernels in front of
// runs of them, and the interpreters (ZANPlanRun.cpp) run both.
//
// A plan holds no references: it runs only while no tree has been edited since it was
// compiled, so every node and value pointer below is the tree's own.
#pragma once

#include "functions/ZANPlanReaders.h"
#include "values/ZANPlanAccess.h"

#include <cstdint>
#include <string>

class CZANCustomNode;
class CZANCustomData;
class CZANFunctionBase;
class CZANVarNode;

namespace zan_plan {

// What an instruction does. An instruction stands for one node (Instruction::node), whose value
// object is Instruction::value unless said otherwise.
enum Opcode : uint8_t {
    // An operator whose row has a typed body: the body's plan form on the operands' values
    // (index.call: its ZANPlanCall).
    kTyped,
    // The same after reading operands that are variables bound to host doubles: the instructions of
    // those variables, which came right before, are folded in (the same effects in the same
    // order); code.loads says which operands.
    kTypedLoading,
    // The operator node's evaluateExcluding over its evaluated operands, as the walk takes it.
    kOperator,
    // An operator that evaluates its own operands, reached inside a walk: its evaluateIncluding.
    kOwnOperator,
    // The node's own evaluate: a function call, a leaf of a foreign class, or a root that
    // evaluates its operands itself.
    kEvaluate,
    // A variable node asking the host; code.read is its value's read code (never zrcVirtual).
    // Float, the commonest, has an instruction of its own.
    kVarAsk,
    kVarAskFloat,
    // A variable bound to host storage (Instruction::storage), read into the engine's own class of
    // the storage's type.
    kVarDouble,
    kVarInt64,
    kVarInt32,
    kVarBoolean,
    kVarString,
    kVarUtf8,
    // A variable bound to host storage of the source code.source, through the value's setters.
    kVarStored,
    // One And or Or (index.logic: its Logic): before its operands, after the left one (which may
    // settle the result and jump past the right one, to Instruction::jump), after the right one.
    // Each link of a chain of one operator is one such And or Or.
    kLogicBegin,
    kLogicLeft,
    kLogicRight,
    // A run of the instructions after it fused (index.kernel: its Kernel); see Kernel.
    kKernel,
    // A function call whose overload has a typed body (index.state: its CallState): before its
    // parameters (where a run of it starts again); after each parameter (index.param, value its
    // value; an invalid one makes the result invalid and jumps to Instruction::jump, past the
    // body); then the body (a null parameter with ANSI nulls makes the result null).
    kCallBegin,
    kCallParam,
    kCallBody,
};

// Which operands of a kTypedLoading instruction are read from host doubles before its body.
enum InstructionLoads : uint8_t {
    loadsLeft = 1,
    loadsRight = 2,
};

// The byte of an instruction that says more about what it reads, by opcode.
union InstructionCode {
    uint8_t read;    // variable instructions asking the host, kCallParam: a ZANReadCode
    uint8_t source;  // kVarStored: the ZANVariableSource of the storage
    uint8_t loads;   // kTypedLoading: InstructionLoads
};

// The index of what an instruction runs with in the plan's tables, by opcode.
union InstructionIndex {
    int32_t call;   // kTyped, kTypedLoading: m_calls
    int32_t logic;  // logic instructions: m_logic
    int32_t state;  // call instructions but kCallParam: m_callStates
    int32_t param;  // kCallParam: the parameter's index
    int32_t kernel; // kKernel: m_kernels
};

struct Instruction {
    Opcode opcode;
    // Whether the walk would record the node as raising when this instruction raises.
    bool records;
    InstructionCode code;
    InstructionIndex index;
    // The innermost enclosing frame in m_frames, or -1.
    int32_t frame;
    // Logic and parameter instructions: where a settled result goes on; kKernel: the instruction
    // after its run.
    int32_t jump;
    CZANCustomNode* node;
    CZANCustomData* value;
    union {
        ZANPlanBody body;    // typed and call-body instructions
        const void* storage; // variables bound to host storage
    };
};

// A node whose evaluation encloses instructions: when one of them raises, the node is recorded as
// raising (unless an inner one is) and marked invalid, as its own evaluation would.
struct Frame {
    CZANCustomNode* node;
    int32_t up; // the next enclosing frame, or -1
    bool records;
    bool marks;
};

// The running state of one And or Or.
struct Logic {
    CZANFunctionBase* function;
    bool ansiNulls; // the overload's answer when the plan was compiled
    bool nullTerm;
    bool decisive; // the left value that settles the result: false for And, true for Or
    // The operands' and the result's value objects with their read codes.
    uint8_t leftCode;
    uint8_t rightCode;
    uint8_t resultCode;
    CZANCustomData* left;
    CZANCustomData* right;
};

// One function call.
struct CallState {
    CZANCustomFunction* function;
    int count;
    bool nullsStop; // a null parameter makes the result null (the overload's ANSI nulls)
    int32_t call; // its body's call in m_calls
};

// A run of instructions that compute doubles and Booleans from doubles alone (variables bound to
// host doubles or asked of the host, operators and function calls whose bodies are functions of
// doubles), fused: the values are computed in registers and stored into the nodes' values in the
// instructions' order, so a host asked on the way sees what the instructions would have left. The
// instructions themselves follow the kernel's instruction: when a value read from outside the run
// is not a plain value (null, invalid or unassigned), or a host answers with one, the evaluation
// goes on through the instructions from there, and when a body raises, from that body's
// instruction, which raises again as it would have.
struct Kernel {
    int32_t firstOp;
    int32_t endOp;
    int32_t firstInput;
    int32_t endInput;
    int32_t first; // the run's first instruction
    int32_t next;  // the instruction after the run
    // Whether the run asks the host: outside values are then read when used, since an answer
    // may change them; else all are read first.
    bool asks;
};

// What a kernel op computes.
enum KernelForm : uint8_t {
    // A host double read into its variable's value and a register.
    fromHost,
    // A double body of one or two operands, a Boolean test of two.
    ofOne,
    ofTwo,
    testing,
    // A Float variable asked of the host.
    fromAsk,
    // A single And or Or settled by its left operand (KernelOp::left) when that is decisive,
    // skipping to op KernelOp::right; else taking its right operand (truthRight).
    truthLeft,
    truthRight,
};

// A kernel op's form and which of its operands it first reads from host doubles (storing
// them into those variables' values, as the variables' instructions would), packed in one byte for
// the interpreter's dispatch.
struct KernelCode {
    static constexpr uint8_t loadLeft = 8;
    static constexpr uint8_t loadRight = 16;
    uint8_t bits;

    static constexpr uint8_t of(KernelForm form, bool left = false, bool right = false)
    {
        return uint8_t(form | (left ? loadLeft : 0) | (right ? loadRight : 0));
    }
    KernelForm form() const { return KernelForm(bits & 7); }
};

struct KernelOp {
    KernelCode code;
    bool decisive; // truthLeft: the left value that settles the result
    // How many of its operands are values from outside the run (m_kernelInputs from input),
    // read when it runs.
    uint8_t inputCount;
    int32_t input;
    int32_t result; // its register
    int32_t left;   // the operands' registers
    int32_t right;  // truthLeft: the op after the And or Or
    // The instruction it stands for: the run goes on from there when an outside operand is not
    // plain or its body raises (inside function calls and Ands and Ors, from the outermost one's
    // first instruction).
    int32_t instruction;
    // Its operands read from host doubles first: their KernelLoads from loads (left first).
    int32_t loads;
    CZANCustomData* value; // a Float value (a Boolean one for a test)
    union {
        const double* host;
        double (*unary)(double);
        double (*binary)(double, double);
        bool (*test)(double, double);
        CZANVarNode* asked; // fromAsk: the variable the host is asked for
    };
};

// An operand a kernel op reads from a host double, storing it into the variable's value first
// (as the variable's instruction would).
struct KernelLoad {
    const double* host;
    CZANCustomData* variable;
};

// A value the run reads from outside it, of an engine's own numeric class.
struct KernelInput {
    CZANCustomData* value;
    int32_t reg;
    uint8_t code;
};

// The result-only form of a tree (ZANResultPlan): ops that compute its result alone, every
// intermediate in a register and no node's value written but the root's. It runs only while
// every value it reads is plain (valid, assigned, not null) and no body raises; else it stops
// and the evaluation is the default one, which leaves what the walk leaves (the ops change
// nothing a host can see). Numbers and truths (0 or 1) are doubles, texts KoStrings; an
// operand is a pointer: to a register, to the host's own double, or to a constant's stored
// value (checked plain first).
enum ResultCode : uint8_t {
    // A value from outside (a constant's value object): plain, or the run stops.
    rCheck,
    // A number or truth into a register: from the host's 32- or 64-bit integer or bool
    // (source), or from a checked constant's Integer, Int64 or Boolean value (value).
    rHostInt32,
    rHostInt64,
    rHostBoolean,
    rValueInteger,
    rValueInt64,
    rValueBoolean,
    // A text from the host: its QString, which must not be empty (leftText), or its UTF-8
    // text converted into a register (textResult) when it changed (empty: the run stops).
    rHostText,
    rHostUtf8,
    // A number from one or two numbers, a truth from two numbers, a truth from one or two
    // truths, by the body's function; the Float arithmetic done in place.
    rAdd,
    rSubtract,
    rMultiply,
    rNegate,
    rDivide, // a divisor that isZero stops the run (the body raises)
    rUnary,
    rBinary,
    rTest,
    rTruthUnary,
    rTruthBinary,
    // An And or Or: its left operand settles it when that is decisive (the result, then on at
    // jump); else the right one's truth is the result (rTruth).
    rSettle,
    rTruth,
    // A truth from two texts, a text joining two.
    rTextTest,
    rJoin,
};

// The body's function a result-only op or direct node computes with, by its code.
union ResultFunction {
    double (*unary)(double);
    double (*binary)(double, double);
    bool (*test)(double, double);
    bool (*truthUnary)(bool);
    bool (*truthBinary)(bool, bool);
    bool (*textTest)(const KoString&, const KoString&);
};

struct ResultOp {
    ResultCode code;
    bool decisive;            // rSettle
    uint8_t textComparison;   // rTextTest: its ZANTextComparison
    int32_t jump;             // rSettle: the op after the And or Or
    union {
        double* result;
        KoString* textResult; // rHostUtf8, rJoin
    };
    union {
        const double* left;
        const KoString* leftText; // rHostText, rTextTest, rJoin
    };
    union {
        const double* right;
        const KoString* rightText; // rTextTest, rJoin
        std::string* seen;         // rHostUtf8: the text as last converted
    };
    union {
        const void* source;    // host storage
        CZANCustomData* value; // rCheck and the constants' loads
        ResultFunction function;
    };
};

// The direct form of a result-only form without texts whose tree is shallow (at most
// maxDirectDepth operators deep): each op a node that computes its value by calling its
// operand nodes' functions; an operand that is no op's result (a host's variable, a constant's
// stored value) is read in place. No loop and no registers: a small expression costs about one
// call per operator. The constants are checked plain first; a node that calls a body may raise.
struct DirectNode;

// How a direct node reads an operand: from its node, or in place as a double, a 64-bit integer
// (an Integer or Int64 value, the host's int64_t), the host's int32_t or a bool; a text in
// place: a constant's, the host's QString or its UTF-8 text (the host's must not be empty).
enum class DirectOperand : uint8_t { node, number, integer, int32, truth, text, hostText, utf8 };

struct DirectNode {
    double (*evaluate)(const DirectNode* node);
    const DirectNode* leftNode;
    const DirectNode* rightNode;
    const void* left;
    const void* right;
    bool decisive; // rSettle
    ResultFunction function;
};

constexpr int maxDirectDepth = 48;

// The function of a direct node for an op of code (an operator's or a call's, or rCheck: the
// root of a form that is one operand, read in place) with operands read as left and right
// say; null for a code the direct form does not take (joined texts) or operands it does not
// read so. A text test of the host's UTF-8 text is taken when it is the texts' (in)equality
// (comparison, a ZANTextComparison).
double (*directFunction(ResultCode code, DirectOperand left, DirectOperand right, uint8_t comparison = 0))(
    const DirectNode*);

// The operands a typed body's call reads.
inline int operandCount(const ZANPlanCall& call)
{
    int count = 0;
    while (count < zanMaxParams && call.operands[count])
        ++count;
    return count;
}

} // namespace zan_plan
