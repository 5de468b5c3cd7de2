// Runs one expression through parsers of one engine that evaluate it in different ways (the
// compiled plan from the first evaluation, from the second, and the tree walk alone; keeping
// every node's value or only the result) and expects each to leave a host observing the same
// (PlanObserver.h).
#pragma once

#include "PlanObserver.h"

#include <gtest/gtest.h>

#include <functional>

namespace plandiff {

// Parses text on five parsers of engine (plan always, plan from the second evaluation, tree
// walk only; and result-only evaluations, compiled always and from the second evaluation) with
// host, then evaluates it rounds.size() times, calling before(k) ahead of evaluation k of all,
// and expects every side to see what the tree walk sees (a result-only side all but the other
// nodes' values). Answers the number of evaluations compared (0 when the text does not parse).
inline int compareEvaluations(IZANEngine* engine, const QString& text, const Host& host,
                              const std::vector<Round>& rounds, const std::function<void(int)>& before = {})
{
    Side walk(engine, ZANPlanUse::Never, host);
    Side always(engine, ZANPlanUse::Always, host);
    Side tiered(engine, ZANPlanUse::Tiered, host);
    Side resultAlways(engine, ZANPlanUse::Always, host, Keeps::result);
    Side resultTiered(engine, ZANPlanUse::Tiered, host, Keeps::result);
    const struct {
        Side* side;
        const char* name;
    } sides[] = {{&always, "plan (always)"},
                 {&tiered, "plan (tiered)"},
                 {&resultAlways, "result-only (always)"},
                 {&resultTiered, "result-only (tiered)"}};
    const QString parsed = walk.parse(text);
    for (const auto& other : sides)
        EXPECT_EQ(other.side->parse(text), parsed) << other.name << " and tree walk differ on " << text.toStdString();
    if (parsed != QLatin1String("parsed"))
        return 0;
    for (size_t k = 0; k < rounds.size(); ++k) {
        if (before)
            before(static_cast<int>(k));
        const QStringList walked = walk.evaluate(rounds[k]);
        for (const auto& other : sides) {
            const QString expected = (other.side->keepsEverything() ? walked : resultLines(walked)).join(QLatin1Char('\n'));
            const QString seen = other.side->evaluate(rounds[k]).join(QLatin1Char('\n'));
            if (seen != expected) {
                ADD_FAILURE() << other.name << " and tree walk differ on " << text.toStdString() << " at evaluation "
                              << k + 1 << "\n" << other.name << ":\n"
                              << seen.toStdString() << "\ntree walk:\n"
                              << expected.toStdString();
                return static_cast<int>(k);
            }
        }
    }
    return static_cast<int>(rounds.size());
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
    compareEvaluations(engine, text, {types, values, true}, {Round{}, Round{}, Round{}}, [&](int k) {
        center->setAnsiNulls(k == 1 ? !ansiNulls : ansiNulls);
    });
    center->setAnsiNulls(ansiNulls);
}

} // namespace plandiff
