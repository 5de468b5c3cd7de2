// Character classes of the expression language and the tests and scanners of its literal
// constants. Stateless free functions; the parser and the list values build on them, and hosts
// may use them without a parser.
#pragma once

#include "KoPlatform.h"

#include <QChar>

class IZANData;

// The fixed characters of literals.
inline constexpr QChar zanStringQuote{u'\''};
inline constexpr QChar zanDateTimeQuote{u'"'};
inline constexpr QChar zanListOpen{u'['};
inline constexpr QChar zanListClose{u']'};
inline constexpr QChar zanListSeparator{u','};

// a-z
struct ZAN_API CLowChars {
    static bool contains(QChar c);
};
// A-Z
struct ZAN_API CUpChars {
    static bool contains(QChar c);
};
// 0-9
struct ZAN_API CNumberChars {
    static bool contains(QChar c);
};
// Letters a-z and A-Z, digits 0-9 and '_': the characters of an identifier.
struct ZAN_API CVarChars {
    static bool contains(QChar c);
};
// '(', ')', space and carriage return: the characters that end a token inside a line.
struct ZAN_API CFixDelimiters {
    static bool contains(QChar c);
};
// The delimiters and the identifier characters.
struct ZAN_API CFixBoundaryChars {
    static bool contains(QChar c);
};

// Bit n - 1 of value, bits counted from 1; the shift is taken modulo 64, so n = 0 is bit 63.
ZAN_API bool getBit(uint64_t value, unsigned char n);
// value with bit n - 1 set, numbered as for getBit.
ZAN_API uint64_t setBit(uint64_t value, unsigned char n);

// Scanners for the parser and the list reader. pos, start and end are 0-based indexes into
// text; an error about index i is raised with code i + offset - 1.

// Length of the raw content (doubled apostrophes counted as written) of the quoted string whose
// opening apostrophe is at pos; the literal occupies the result plus 2 characters. Raises
// "Invalid character string constant[%1]" when the string is not closed.
ZAN_API int32_t calcQuoteStrLength(const KoString& text, int32_t& pos, int32_t offset);
// Length of the content of the date-time constant whose opening quotation mark is at pos.
// Raises "Invalid date/time constant[%1]" when no quotation mark closes it.
ZAN_API int32_t calcDateTimeConstLength(const KoString& text, int32_t& pos, int32_t& offset);
// The trimmed list item that begins at start; commas inside quoted strings and date-time
// constants do not separate. end is left on the separating comma or at the text's length.
ZAN_API KoString readListConstItem(const KoString& text, int32_t& start, int32_t& end,
                                   int32_t offset);

// Counts of leading and trailing blanks, a blank being any character outside codes 33 to 127.
// rightSpace never counts position 0.
ZAN_API int32_t leftSpace(const KoString& text);
ZAN_API int32_t rightSpace(const KoString& text);

// Null keywords, compared without regard to case: Null, NullString, NullInteger, NullInt64,
// NullUInt64, NullGUID, NullFloat, NullDateTime, NullBoolean.
ZAN_API bool isNullConst(const KoString& text);
ZAN_API bool isNullStringConst(const KoString& text);
ZAN_API bool isNullIntegerConst(const KoString& text);
ZAN_API bool isNullInt64Const(const KoString& text);
ZAN_API bool isNullUInt64Const(const KoString& text);
ZAN_API bool isNullGUIDConst(const KoString& text);
ZAN_API bool isNullFloatConst(const KoString& text);
ZAN_API bool isNullDateTimeConst(const KoString& text);
ZAN_API bool isNullBooleanConst(const KoString& text);

// Literal tests. Each three- or four-argument form writes its outputs only when it has a verdict
// about them; the one-argument forms answer the same question without outputs.

// True, False or NullBoolean, in any letter case.
ZAN_API bool isBooleanConst(const KoString& text, bool& value, bool& isNull);
ZAN_API bool isBooleanConst(const KoString& text);
// 'text' with inner apostrophes doubled, or NullString. With ansiNulls off, '' is a null String.
// The four-argument form does not examine the inner apostrophes; the one-argument form does.
ZAN_API bool isStringConst(const KoString& text, bool ansiNulls, KoString& value, bool& isNull);
ZAN_API bool isStringConst(const KoString& text);
// [ ... ]; isEmpty is true for []. The items are not examined.
ZAN_API bool isListConst(const KoString& text, bool& isEmpty);
ZAN_API bool isListConst(const KoString& text);
// "date-time text", or NullDateTime. The three-argument form also converts the text and answers
// false when it is not a date-time; the one-argument form checks the quotation marks only.
ZAN_API bool isDateTimeConst(const KoString& text, double& value, bool& isNull);
ZAN_API bool isDateTimeConst(const KoString& text);
// Base-10 numerals that start with a decimal digit, or with '.', '+' or '-' when at least two
// characters long; or '$' and a numeral starting with a digit. Or the type's null keyword.
ZAN_API bool isIntegerConst(const KoString& text, int32_t& value, bool& isNull);
ZAN_API bool isIntegerConst(const KoString& text);
ZAN_API bool isInt64Const(const KoString& text, int64_t& value, bool& isNull);
ZAN_API bool isInt64Const(const KoString& text);
ZAN_API bool isUInt64Const(const KoString& text, uint64_t& value, bool& isNull);
ZAN_API bool isUInt64Const(const KoString& text);
// A GUID text of 10 to 36 characters, optionally in apostrophes, starting with a decimal digit
// or '{'; or NullGUID (quoted, to reach the length). The one-argument form reads the text as it
// stands: a numeral-like start and a GUID, or NullGUID.
ZAN_API bool isGUIDConst(const KoString& text, GUID& value, bool& isNull);
ZAN_API bool isGUIDConst(const KoString& text);
// As the integers without the '$' form, or NullFloat. The one-argument form reads single
// precision, so it refuses numerals outside the float range that the three-argument form takes.
ZAN_API bool isFloatConst(const KoString& text, double& value, bool& isNull);
ZAN_API bool isFloatConst(const KoString& text);

// Identifier checks, true for the empty text. checkVarCodeCharSet accepts only a-z, A-Z, 0-9
// and '_'; checkVarCodeCharSetEx also accepts every character with a code of 128 or above.
ZAN_API bool checkVarCodeCharSet(const KoString& text);
ZAN_API bool checkVarCodeCharSetEx(const KoString& text);

// The literal a constant node of value writes, so that the text reads back as the same value:
// Null for the Null type; the type's null keyword for a null value ('' for a null String with
// ANSI nulls off, 'NullGUID' quoted to reach the GUID literal's length, [] for a null list);
// Strings in apostrophes with inner apostrophes doubled, DateTimes in quotation marks, lists in
// brackets, GUIDs as '{' + 32 hexadecimal digits + '}' in apostrophes; any other value its
// text. The empty text for a null pointer.
ZAN_API KoString zanLiteralOf(IZANData* value);

// A String, Integer, Float, Boolean, DateTime or List literal (Int64, UInt64, GUID and the plain
// Null are not consulted).
ZAN_API bool isConst(const KoString& text);
