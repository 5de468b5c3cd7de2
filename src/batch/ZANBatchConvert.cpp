/*
 * Decides which column types a lane can read or write, and moves typed rows between columns,
 * values and variable nodes. convertRows first looks for a type pair that a tight loop can handle;
 * other pairs go row by row through one scratch value, filled by storeRow and read back by readAs.
 * The predicates at the top answer from type codes alone, so they must stay in step with the pairs
 * convertRows handles. Each column pairs a value array with null flags, and rows made null here
 * also get the zero or empty value of their type.
 */
#include "ZANBatchConvert.h"

#include "values/ZANPlanAccess.h"

#include <cstring>

namespace zanbatch {

namespace dt = ZANDataTypes;

// True when the lane can take the stored value with no accessor in between. A type outside the
// lane's list may still pass readable, which also admits conversions.
bool readsDirectly(uint8_t lane, unsigned char type)
{
    switch (lane) {
    case zlInt32:
    case zlWide:
        return type == dt::Integer || type == dt::Int64 || type == dt::UInt64;
    case zlInt64:
        return type == dt::Integer || type == dt::Int64;
    // Int64 is accepted here although zlInt64 refuses UInt64. This matches convertRows, where
    // Int64 to UInt64 keeps the 64 bits (-1 becomes 18446744073709551615) but UInt64 to Int64 goes
    // through the accessors.
    case zlUInt64:
        return type == dt::UInt64 || type == dt::Int64;
    case zlFloat:
        return type == dt::Float || type == dt::DateTime;
    case zlBoolean:
        return type == dt::Boolean;
    case zlText:
        return type == dt::String;
    default:
        return false;
    }
}

bool readable(uint8_t lane, unsigned char type)
{
    // zlWide has no single type, so laneType gives Unknown for it and the general test below would
    // refuse every column.
    if (lane == zlWide)
        return readsDirectly(lane, type);
    return laneType(lane) != dt::Unknown && storageOf(type) != Storage::none;
}

unsigned char laneType(uint8_t lane)
{
    switch (lane) {
    case zlInt32:
        return dt::Integer;
    case zlInt64:
        return dt::Int64;
    case zlUInt64:
        return dt::UInt64;
    case zlFloat:
        return dt::Float;
    case zlBoolean:
        return dt::Boolean;
    case zlText:
        return dt::String;
    default:
        return dt::Unknown;
    }
}

// Narrower than readsDirectly: a UInt64 lane may read an Int64 column but not write one, and
// zlWide writes nothing.
bool writesInto(uint8_t lane, unsigned char type)
{
    switch (lane) {
    case zlInt32:
        // setAsInteger sign-extends into the 64 bits of an Integer, Int64 or UInt64.
        return type == dt::Integer || type == dt::Int64 || type == dt::UInt64;
    case zlInt64:
        return type == dt::Integer || type == dt::Int64;
    case zlUInt64:
        return type == dt::UInt64;
    case zlFloat:
        return type == dt::Float || type == dt::DateTime;
    case zlBoolean:
        return type == dt::Boolean;
    case zlText:
        return type == dt::String;
    default:
        return false;
    }
}

// Says only that both types have storage. The conversion of a particular row may still raise.
bool convertible(unsigned char type, unsigned char to)
{
    return storageOf(type) != Storage::none && storageOf(to) != Storage::none;
}

// True for exactly the pairs that convertRows runs without convertThroughValues. A pair added to
// or removed from one must be changed in the other, because readsSafely relies on this answer.
bool convertsPlainly(unsigned char type, unsigned char to)
{
    const bool integer = type == dt::Integer || type == dt::Int64 || type == dt::UInt64;
    switch (to) {
    case dt::Integer:
    case dt::UInt64:
        return integer;
    case dt::Int64:
        return type == dt::Integer || type == dt::Int64;
    case dt::Float:
    case dt::DateTime:
        return integer || type == dt::Float || type == dt::DateTime;
    case dt::Boolean:
    case dt::GUID:
    case dt::String:
        return type == to;
    default:
        return false;
    }
}

bool caseComparable(unsigned char compare)
{
    switch (compare) {
    case dt::Integer:
    case dt::Int64:
    case dt::UInt64:
    case dt::Float:
    case dt::DateTime:
    case dt::String:
    case dt::Boolean:
        return true;
    default:
        return false;
    }
}

bool readsSafely(unsigned char type, unsigned char compare)
{
    // Any value reads as text; otherwise as a plain conversion reads it (a GUID is compared as
    // no Case compares).
    if (compare == dt::String)
        return storageOf(type) != Storage::none;
    return compare != dt::GUID && convertsPlainly(type, compare);
}

KoString textAt(const Rows& rows, int32_t i)
{
    if (!rows.utf8Only)
        return static_cast<const KoString*>(rows.values)[i];
    // Row i runs from its own offset to the next one, so n rows need n + 1 offsets. With offsets
    // 0, 3, 3, row 0 has three bytes and row 1 is empty text.
    const int64_t begin = rows.utf8.offset(i);
    return KoString::fromUtf8(rows.utf8.bytes + begin, int(rows.utf8.offset(i + 1) - begin));
}

namespace {

template <class T>
T* valuesOf(const Rows& rows)
{
    // The cast is unchecked, so T must match the column's storage. Integer columns are held as
    // int64_t, not int32_t, and Boolean columns as uint8_t.
    return static_cast<T*>(rows.values);
}

// The loops that cannot raise: the accessor is a plain reading of the stored number.
template <class From, class To, class Read>
void convertPlain(const Conversion& c, Read read)
{
    const From* in = valuesOf<From>(*c.in);
    To* out = valuesOf<To>(*c.out);
    const uint8_t* nulls = c.in->nulls;
    auto* outNulls = const_cast<uint8_t*>(c.out->nulls);
    for (int32_t i = 0; i < c.rows; ++i) {
        // An inactive row is skipped whole: its old output value and null flag both stay.
        if (c.active && !c.active[i])
            continue;
        const bool isNull = nulls[i] != 0;
        out[i] = isNull ? To() : read(in[i]);
        outNulls[i] = isNull;
    }
}

// Reads row i of the scratch value through to's accessor into out.
void readAs(CZANCustomData* value, const Register& to, Rows& out, int32_t i, bool textRule)
{
    auto* nulls = const_cast<uint8_t*>(out.nulls);
    // Cleared before the accessor runs. If the accessor raises, the flag is already 0 while the
    // value is still the old one.
    nulls[i] = 0;
    switch (to.dataType) {
    case dt::Integer:
        valuesOf<int64_t>(out)[i] = value->asInteger();
        break;
    case dt::Int64:
        valuesOf<int64_t>(out)[i] = value->asInt64();
        break;
    case dt::UInt64:
        valuesOf<uint64_t>(out)[i] = value->asUInt64();
        break;
    case dt::Float:
    case dt::DateTime:
        valuesOf<double>(out)[i] = value->asFloat();
        break;
    case dt::Boolean:
        valuesOf<uint8_t>(out)[i] = value->asBoolean() ? 1 : 0;
        break;
    case dt::GUID:
        valuesOf<GUID>(out)[i] = value->asGUID();
        break;
    case dt::String: {
        KoString text = value->asString();
        // The emptiness test has to come before the move on the next line, which leaves text with
        // unspecified contents.
        nulls[i] = textRule && to.textNulls && text.isEmpty();
        valuesOf<KoString>(out)[i] = std::move(text);
        break;
    }
    default:
        break;
    }
}

void clearRow(const Register& reg, Rows& rows, int32_t i)
{
    // The flag is set whatever the storage, then the value is zeroed so that nothing of an earlier
    // row shows through.
    const_cast<uint8_t*>(rows.nulls)[i] = 1;
    switch (reg.storage) {
    case Storage::bits64:
        valuesOf<uint64_t>(rows)[i] = 0;
        break;
    case Storage::float64:
        valuesOf<double>(rows)[i] = 0.0;
        break;
    case Storage::boolean:
        valuesOf<uint8_t>(rows)[i] = 0;
        break;
    case Storage::text:
        valuesOf<KoString>(rows)[i].clear();
        break;
    case Storage::guid:
        valuesOf<GUID>(rows)[i] = GUID{};
        break;
    case Storage::none:
        break;
    }
}

// Every other conversion: each row set into a value of from's type and read through to's
// accessor, which raises where the value class raises.
void convertThroughValues(const Conversion& c)
{
    for (int32_t i = 0; i < c.rows; ++i) {
        if (c.active && !c.active[i])
            continue;
        const bool isNull = c.in->nulls[i] != 0;
        // Without readsNulls a null row never reaches an accessor. With it, the null is stored and
        // read like any other row so that the accessor can raise, and if it does not, the result
        // is still cleared to null below.
        if (isNull && !c.readsNulls) {
            clearRow(*c.to, *c.out, i);
            continue;
        }
        // The try sits inside the loop, so a row that raises is recorded with its index and
        // c.position and the remaining rows are still converted.
        try {
            storeRow(c.scratch, *c.from, *c.in, i);
            readAs(c.scratch, *c.to, *c.out, i, c.textRule);
            if (isNull)
                clearRow(*c.to, *c.out, i);
        } catch (...) {
            c.errors->raised(i, c.position);
        }
    }
}

} // namespace

void convertRows(const Conversion& c)
{
    const unsigned char from = c.from->dataType;
    const unsigned char to = c.to->dataType;
    const bool fromInteger = from == dt::Integer || from == dt::Int64 || from == dt::UInt64;
    const bool fromFloat = from == dt::Float || from == dt::DateTime;
    switch (to) {
    case dt::Integer:
        // Keeps the low 32 bits and sign-extends them: 2147483648 becomes -2147483648, and
        // 4294967295 becomes -1.
        if (fromInteger)
            return convertPlain<int64_t, int64_t>(c, [](int64_t v) { return int64_t(int32_t(uint32_t(v))); });
        break;
    case dt::Int64:
        // UInt64 is left out on purpose, so it falls through to the accessors instead of having
        // its bits read as signed.
        if (from == dt::Integer || from == dt::Int64)
            return convertPlain<int64_t, int64_t>(c, [](int64_t v) { return v; });
        break;
    case dt::UInt64:
        // The Integer is cut to 32 bits and sign-extended before it turns unsigned, so -1 gives
        // 18446744073709551615, not 4294967295.
        if (from == dt::Integer)
            return convertPlain<int64_t, uint64_t>(c, [](int64_t v) { return uint64_t(int64_t(int32_t(uint32_t(v)))); });
        if (from == dt::Int64 || from == dt::UInt64)
            return convertPlain<uint64_t, uint64_t>(c, [](uint64_t v) { return v; });
        break;
    case dt::Float:
    case dt::DateTime:
        if (from == dt::Integer || from == dt::Int64)
            return convertPlain<int64_t, double>(c, [](int64_t v) { return double(v); });
        // Needs its own loop: read as int64_t, values from 2^63 up would come out negative.
        // Integers beyond 2^53 may be rounded, as 9007199254740993 becomes 9007199254740992.
        if (from == dt::UInt64)
            return convertPlain<uint64_t, double>(c, [](uint64_t v) { return double(v); });
        if (fromFloat)
            return convertPlain<double, double>(c, [](double v) { return v; });
        break;
    case dt::Boolean:
        if (from == dt::Boolean)
            return convertPlain<uint8_t, uint8_t>(c, [](uint8_t v) { return v; });
        break;
    case dt::GUID:
        if (from == dt::GUID)
            return convertPlain<GUID, GUID>(c, [](const GUID& v) { return v; });
        break;
    case dt::String:
        if (from == dt::String) {
            // Takes the KoString array directly, not through textAt, so the input must hold its
            // text there.
            const KoString* in = valuesOf<KoString>(*c.in);
            KoString* out = valuesOf<KoString>(*c.out);
            auto* outNulls = const_cast<uint8_t*>(c.out->nulls);
            for (int32_t i = 0; i < c.rows; ++i) {
                if (c.active && !c.active[i])
                    continue;
                const bool isNull = c.in->nulls[i] != 0;
                out[i] = isNull ? KoString() : in[i];
                // Under the text rule an empty string turns null when the target register has
                // textNulls; otherwise it stays a non-null empty string.
                outNulls[i] = isNull || (c.textRule && c.to->textNulls && out[i].isEmpty());
            }
            return;
        }
        break;
    default:
        break;
    }
    convertThroughValues(c);
}

namespace {

// Row i (not null) set through the accessors of a value or a variable node.
template <class Target>
void setRow(Target* target, const Register& reg, const Rows& rows, int32_t i)
{
    switch (reg.dataType) {
    case dt::Integer:
        // The same cut to the low 32 bits as in convertRows.
        target->setAsInteger(int32_t(uint32_t(valuesOf<int64_t>(rows)[i])));
        break;
    case dt::Int64:
        target->setAsInt64(valuesOf<int64_t>(rows)[i]);
        break;
    case dt::UInt64:
        target->setAsUInt64(valuesOf<uint64_t>(rows)[i]);
        break;
    case dt::Float:
    case dt::DateTime:
        target->setAsFloat(valuesOf<double>(rows)[i]);
        break;
    case dt::Boolean:
        target->setAsBoolean(valuesOf<uint8_t>(rows)[i] != 0);
        break;
    case dt::GUID:
        target->setAsGUID(valuesOf<GUID>(rows)[i]);
        break;
    case dt::String:
        target->setAsString(textAt(rows, i));
        break;
    default:
        break;
    }
}

} // namespace

// The read code of the value, not reg.dataType, selects the class and the element type read from
// the column, so the register must have the storage that class expects. Only zrcVirtual goes by
// reg.dataType, through the setters.
void storeRow(CZANCustomData* value, const Register& reg, const Rows& rows, int32_t i)
{
    const bool isNull = rows.nulls[i] != 0;
    const ZANReadCode code = zanReadCodeOf(value);
    if (code == zrcVirtual) {
        if (isNull)
            value->setIsNull(true);
        else
            setRow(value, reg, rows, i);
        return;
    }
    // The engine's own classes: the stored value (the zero of its type for a null row, so
    // that nothing of an earlier row is left in it) and the flags.
    auto put = [&](auto& data, auto stored) {
        ZANPlanAccess::stored(data) = stored;
        if (isNull)
            ZANPlanAccess::markNull(data);
        else
            ZANPlanAccess::markSet(data);
    };
    switch (code) {
    case zrcInteger:
        // Passes the whole 64-bit number, whereas setRow cuts an Integer to 32 bits.
        put(static_cast<CZANIntegerData&>(*value), isNull ? 0 : valuesOf<int64_t>(rows)[i]);
        break;
    case zrcInt64:
        put(static_cast<CZANInt64Data&>(*value), isNull ? 0 : valuesOf<int64_t>(rows)[i]);
        break;
    case zrcUInt64:
        put(static_cast<CZANUInt64Data&>(*value), isNull ? 0 : valuesOf<uint64_t>(rows)[i]);
        break;
    case zrcFloat:
        put(static_cast<CZANFloatData&>(*value), isNull ? 0.0 : valuesOf<double>(rows)[i]);
        break;
    case zrcDateTime:
        put(static_cast<CZANDateTimeData&>(*value), isNull ? 0.0 : valuesOf<double>(rows)[i]);
        break;
    case zrcBoolean:
        put(static_cast<CZANBooleanData&>(*value), !isNull && valuesOf<uint8_t>(rows)[i] != 0);
        break;
    case zrcString:
        put(static_cast<CZANStringData&>(*value), isNull ? KoString() : textAt(rows, i));
        break;
    case zrcVirtual:
        break;
    }
}

// A node is always set through its own setters; there is no direct route as for the engine's value
// classes.
void storeRow(IZANVarNode* node, const Register& reg, const Rows& rows, int32_t i)
{
    if (rows.nulls[i])
        node->setIsNull(true);
    else
        setRow(node, reg, rows, i);
}

// Returns false for an invalid value and leaves the row untouched, so the caller must check the
// result before using the row. A null value counts as loaded.
bool loadRow(CZANCustomData* value, const Register& reg, Rows& out, int32_t i)
{
    if (value->isInvalid())
        return false;
    if (value->isNull()) {
        clearRow(reg, out, i);
        return true;
    }
    // Counterpart of the zrcInteger case in storeRow: the number is taken back with no accessor in
    // between.
    if (reg.dataType == dt::Integer && zanReadCodeOf(value) == zrcInteger) {
        // The engine's Integer as it stores it.
        const_cast<uint8_t*>(out.nulls)[i] = 0;
        valuesOf<int64_t>(out)[i] = ZANPlanAccess::stored(static_cast<CZANIntegerData&>(*value));
    } else {
        // The text rule is off, so empty text loads as non-null. Nothing is caught here, so
        // whatever an accessor raises reaches the caller.
        readAs(value, reg, out, i, false);
    }
    return true;
}

} // namespace zanbatch
