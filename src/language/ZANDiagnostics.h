// The parser's and binder's errors about expression text, raised as ZANDiagnosticException:
// the message as it has always read, with the kind of fault, names near a misspelt one, the operand
// types and overloads of a call that binds to none, and hints. Every raiser is out of line and
// cold: only an error pays for what it works out.
#pragma once

#include <zan/ZANDiagnostics.h>

class CZANParser;
class CZANCustomNode;
class CZANVarNode;

// "Invalid identifier[%s]" for token at position: before "(" (prev an operator or nothing)
// a name no function has, after an operand a word that is no operator.
[[noreturn]] void zanRaiseInvalidIdentifier(const CZANParser& parser, const KoString& token, int position,
                                            bool afterOperand, bool beforeGroup);

// "Illegal expression" (code -1) of a group at position: kind EmptyGroup for "()", else an
// operand or group where an operator is expected.
[[noreturn]] void zanRaiseIllegalGroup(const CZANParser& parser, ZANDiagnosticKind kind, int position, int length);

// A literal the text ends inside: message (the key's translation, its argument filled in), its
// opening character at index pos of text, reported at pos + offset - 1, and the character that
// would close it.
[[noreturn]] void zanRaiseUnclosed(const KoString& message, const KoString& text, int pos, int offset, QChar closer);

// "Variable [%s] is not defined" of variable (or, for a quoted name, "Invalid date/time
// constant[%1]"), at position.
[[noreturn]] void zanRaiseUndefined(const CZANParser& parser, CZANVarNode* variable, int position);

// "Function [%s] parameter does not match" of node, whose operator or function is name, at
// position.
[[noreturn]] void zanRaiseNoMatch(const CZANParser& parser, CZANCustomNode* node, const KoString& name, int position);
