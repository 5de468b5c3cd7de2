// Conversions between values and their text forms, and GUID helpers. Parsers trim first, read
// base 10 in the C locale and raise a KOLException on text they cannot read.
#pragma once

#include "../KoPlatform.h"

#include <QUuid>

ZAN_API KoString intToStr(int32_t value);
ZAN_API KoString int64ToStr(int64_t value);
ZAN_API KoString uint64ToStr(uint64_t value);
// Shortest text that reads back as the same double, C locale: 0.5, 3, 1e+20, nan, inf, -inf.
ZAN_API KoString floatToStr(double value);
// With useBoolStrs "True"/"False", else "1"/"0".
ZAN_API KoString boolToStr(bool value, bool useBoolStrs = false);

// "'%s' is not a valid integer value" on failure (also when the number does not fit).
ZAN_API int32_t strToInt(const KoString& text);
ZAN_API int64_t strToInt64(const KoString& text, int base = 10);
ZAN_API uint64_t strToUInt64(const KoString& text);
// "'%s' is not a valid floating point value" on failure.
ZAN_API double strToFloat(const KoString& text);
// True/False in any letter case, 1/0; else "'%s' is not a valid boolean value".
ZAN_API bool strToBool(const KoString& text);

ZAN_API bool isInt(const KoString& text);
ZAN_API bool isInt64(const KoString& text);
ZAN_API bool isUInt64(const KoString& text);
ZAN_API bool isNumeric(const KoString& text);

// {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, upper-case hexadecimal.
ZAN_API KoString GUIDToStr(const GUID& value);
// Accepts the dashed and the 32-digit form, each with or without braces, in either case;
// raises "'%s' is not a valid GUID value" otherwise.
ZAN_API GUID strToGUID(const KoString& text);
ZAN_API bool isGUID(const KoString& text);
ZAN_API QUuid GUIDToKoUuid(const GUID& value);
ZAN_API GUID koUuidToGUID(const QUuid& value);
// A variant holding the GUID as a QUuid.
ZAN_API KoVariant GUIDToVariant(const GUID& value);
// Reads a QUuid, a GUID text or 16 raw bytes; raises "'%s' is not a valid GUID value" otherwise.
ZAN_API GUID variantToGUID(const KoVariant& value);
// Orders GUIDs by their 16 bytes in field order: -1, 0 or 1.
ZAN_API int compareGUID(const GUID& a, const GUID& b);
ZAN_API GUID nullGUID();
