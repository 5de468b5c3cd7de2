// The result-only form of a bound tree, for hosts that read nothing but the result (see
// zan_plan::ResultCode): compiled from the tree by ZANResultCompiler.cpp, run by the
// interpreter in ZANPlanRun.cpp.
#pragma once

#include "ZANPlanCode.h"
#include "ZANPlanStamp.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

class CZANCustomNode;
class ZANVarValueSource;

class ZANResultPlan {
public:
    // The form of the bound tree of root, or null when a part of it is not one the form
    // computes: a variable the host is asked for, a value of a host's class, an overload
    // without a body of numbers, truths or texts, a call with a body of its own. Variables
    // whose value source is source are read from the storage event binds them to (event must
    // answer ZANPlanVariables: a variable table).
    static std::unique_ptr<ZANResultPlan> compile(CZANCustomNode* root, ZANVarValueSource* source,
                                                  IZANQueryVarValueEvent* event, void* info);
    ~ZANResultPlan();

    bool isCurrent(IZANQueryVarValueEvent* event, void* info) const { return m_stamp.current(event, info); }
    // The count of changes (zanTreeEdits) the form was compiled at.
    uint64_t stampedAt() const { return m_stamp.edits; }

    // Computes the result into the root's value, which it leaves as the default evaluation
    // would; false when a value read was not plain or a body raised: then nothing a host can
    // see has changed, and the default evaluation is the one to run.
    bool run()
    {
        if (m_text || !m_direct)
            return runOps();
        if (!runDirect(m_lastNumber))
            return false;
        storeNumber(m_lastNumber);
        return true;
    }
    // The same for a result that is a number or a truth (0 or 1), answered through number
    // instead: the root's value may be left as it was too.
    bool runNumber(double& number)
    {
        if (m_direct)
            return runDirect(number);
        if (!runOps())
            return false;
        number = *m_number;
        return true;
    }
    // The read code of the root's value: zrcFloat, zrcBoolean (runNumber answers their
    // results) or zrcString.
    uint8_t rootCode() const { return m_rootCode; }

private:
    ZANResultPlan() = default;
    class Compiler;
    // The interpreters (ZANPlanRun.cpp): of the ops, and of the direct form.
    bool runOps();
    bool runDirect(double& number);
    void storeNumber(double number);
    // Makes the direct form of the ops when they have one.
    void makeDirect();

    std::vector<zan_plan::ResultOp> m_ops;
    // The registers, which the ops point to (a deque keeps them in place as it grows).
    std::deque<double> m_numbers;
    std::deque<KoString> m_texts;
    // The host's UTF-8 texts as last converted, one for each rHostUtf8 op.
    std::deque<std::string> m_utf8Seen;
    // The root's value with its read code, and where its result is.
    CZANCustomData* m_rootValue = nullptr;
    uint8_t m_rootCode = 0;
    const double* m_number = nullptr;
    const KoString* m_text = nullptr;
    double m_lastNumber = 0;
    // The direct form (null: none), its nodes and the constants it checks first.
    const zan_plan::DirectNode* m_direct = nullptr;
    std::deque<zan_plan::DirectNode> m_directNodes;
    std::vector<CZANCustomData*> m_checks;
    ZANPlanStamp m_stamp;
};
