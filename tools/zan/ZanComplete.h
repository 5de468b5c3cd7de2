// zan complete, and the REPL's Tab: the engine's completion over the tool's variables.
#pragma once

#include "ZanHost.h"

#include <zan/ZANCompletion.h>

#include <QByteArray>

// The completion at cursor in text, with host's variables offered.
ZANCompletion zanCompleteWith(const ZanHost& host, const QString& text, int cursor);

// As one compact JSON object: start, end, prefix, operatorExpected, inLiteral, items (kind,
// text, detail, description, type, signatures) and call (name, position, argument,
// signatures, parameters, description; null when the cursor is in no call).
QByteArray zanCompletionJson(const ZANCompletion& completion);

// As text: each item's text, kind and detail a line; then, in a call, "NAME, argument N: " and
// its signatures. No line break at the end.
QString zanCompletionText(const ZANCompletion& completion);
