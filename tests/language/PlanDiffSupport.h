// Runs one expression through parsers of one engine that evaluate it in different ways (the
// compiled plan from the first evaluation, from the second, and the tree walk alone) and
// expects each to leave a host observing the same (PlanObserver.h).
#pragma once

#include "PlanObserver.h"

#include <gtest/gtest.h>

#include <functional>

namespace plandiff {

// Parses text on three parsers of engine (plan always, plan from the second evaluation, tree
// walk only) with host, then evaluates it steps.size() times, calling before(k) ahead of
// evaluation k of all three, and expects every side to see what the tree walk sees. Answers
// the number of evaluations compared (0 when the text does not parse).
inline int compareEvaluations(IZANEngine* engine, const QString& text, const Host& host, const std::vector<Step>& steps,
                              const std::function<void(int)>& before = {})
{
    Side walk(engine, ZANPlanUse::Never, host);
    Side always(engine, ZANPlanUse::Always, host);
    Side tiered(engine, ZANPlanUse::Tiered, host);
    const QString parsed = walk.parse(text);
    EXPECT_EQ(always.parse(text), parsed) << "plan and tree walk differ on " << text.toStdString();
    EXPECT_EQ(tiered.parse(text), parsed) << "plan and tree walk differ on " << text.toStdString();
    if (parsed != QLatin1String("parsed"))
        return 0;
    for (size_t k = 0; k < steps.size(); ++k) {
        if (before)
            before(static_cast<int>(k));
        const QString expected = walk.evaluate(steps[k]).join(QLatin1Char('\n'));
        for (Side* side : {&always, &tiered}) {
            const QString seen = side->evaluate(steps[k]).join(QLatin1Char('\n'));
            if (seen != expected) {
                ADD_FAILURE() << "plan (" << (side == &always ? "always" : "tiered") << ") and tree walk differ on "
                              << text.toStdString() << " at evaluation " << k + 1 << "\nplan:\n"
                              << seen.toStdString() << "\ntree walk:\n"
                              << expected.toStdString();
                return static_cast<int>(k);
            }
        }
    }
    return static_cast<int>(steps.size());
}

// The comparison for a test that has just run text: three evaluations with the same host, the
// data type center's ANSI-nulls setting flipped for the second, restored afterwards.
inline void compareAfterTest(IZANEngine* engine, const QString& text, IZANQueryVarDataTypeEvent* types,
                             IZANQueryVarValueEvent* values)
{
    // Very long texts are the limits tests' business; their chains are compared in the
    // differential test itself.
    if (text.size() > 2000 || isNondeterministic(text))
        return;
    KoComPtr<IZANDataTypeCenter> center(engine->dataTypeCenter(), true);
    const bool ansiNulls = center->ansiNulls();
    compareEvaluations(engine, text, {types, values, true}, {Step{}, Step{}, Step{}}, [&](int k) {
        center->setAnsiNulls(k == 1 ? !ansiNulls : ansiNulls);
    });
    center->setAnsiNulls(ansiNulls);
}

} // namespace plandiff
