// What the fuzz targets share: the text of an input and the checks every outcome must pass.
#pragma once

#include "frame/ZANEngine.h"

#include <zan/ZANException.h>

#include <QString>

#include <cstdio>
#include <cstdlib>

// An engine kept for the whole run. Its lists stop at 65,536 items so that one input's work stays
// bounded: a range of millions folded into a constant list is written and read back several
// times per input, which under the sanitizers outlasts the run's time limit.
inline CZANEngine* fuzzEngine(bool ansiNulls = false)
{
    auto* engine = new CZANEngine();
    engine->AddRef();
    engine->setAnsiNulls(ansiNulls);
    engine->setMaxListItems(1 << 16);
    return engine;
}

// The input as text: invalid UTF-8 becomes replacement characters, as a host's would.
inline QString fuzzText(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
}

// Stops the run with a message (libFuzzer keeps the input that caused it).
[[noreturn]] inline void fuzzFail(const char* what, const QString& text)
{
    std::fprintf(stderr, "fuzz check failed: %s\n  input: %s\n", what, text.toUtf8().constData());
    std::abort();
}

// An error's position lies inside the text (or is -1 when there is none).
inline void checkPosition(const KOLException& e, const QString& text)
{
    if (e.code < -1 || e.code > text.size())
        fuzzFail("error position outside the text", text);
}

// Whether the semantic checks (written text reads back alike, simplifying keeps the value) run:
// always, unless ZAN_FUZZ_LAX is set to look for crashes alone.
inline bool fuzzStrict()
{
    static const bool strict = std::getenv("ZAN_FUZZ_LAX") == nullptr;
    return strict;
}
