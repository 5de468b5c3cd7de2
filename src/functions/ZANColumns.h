// The column form of a body: the same computation over the rows of a chunk, for the batch
// evaluation of one bound expression over many rows (src/batch/).
//
// A chunk holds each operand's rows in one array of the storage its lane names (below): the
// values as the operand's value object would answer the lane's accessor, the zero of the
// storage for a null row, and a null flag a row. The column form of a typed body reads the
// rows as the body's parameters, calls the body on each row to compute (or every row when no
// mask is given) and writes the result rows and their null flags as the body's result would
// be written into the result value. A row whose body raises is handed to the call's raised
// callback, inside the handler, and the rows after it go on.
#pragma once

#include "ZANRows.h"

#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

// A body's column form computes all rows of the call that its mask lets through.
struct ZANColumnCall {
    int32_t rows = 0;
    // Each operand's rows in its lane's storage, and its null flags (1: null).
    const void* values[zanMaxParams] = {};
    const uint8_t* nulls[zanMaxParams] = {};
    // Each operand's data type (the type of its value objects).
    unsigned char types[zanMaxParams] = {};
    // For an operand whose value is the same on every row (a constant), its value object.
    CZANCustomData* constants[zanMaxParams] = {};
    // Text operands also in the UTF-8 layout, for a column form that reads it
    // (ZANBody::columnUtf8): null where the rows are only given as text.
    const struct ZANUtf8Rows* utf8[zanMaxParams] = {};
    // The rows to compute (1: compute); null: every row.
    const uint8_t* active = nullptr;
    // The result rows in the result lane's storage, and their null flags (may be null for a body
    // whose results are never null, ZANBody::columnNeverNull, when no mask is given).
    void* result = nullptr;
    uint8_t* resultNulls = nullptr;
    // For a text result, where a column form that reads UTF-8 may write its rows in that layout
    // instead (and then sets utf8Written): bytes of its own and rows + 1 offsets.
    struct ZANUtf8Out* utf8Result = nullptr;
    // The overload's ANSI-nulls answer (what a ZANAnsiNulls parameter reads).
    bool ansiNulls = false;
    // For a text result: whether the empty text is null (the result value's ANSI-nulls flag is
    // off, as CZANStringData::setAsString decides).
    bool textNulls = true;
    CZANFunctionBase* function = nullptr;
    // Called inside the handler of what row raised.
    void (*raised)(const ZANColumnCall& call, int32_t row) = nullptr;
    // A text operand's rows as KoStrings (made from its UTF-8 the first time), for a column form
    // that reads UTF-8 but takes a chunk as texts after all.
    const KoString* (*texts)(const ZANColumnCall& call, int k) = nullptr;
    void* context = nullptr;
};

// Text rows in the UTF-8 layout of a column: row i is bytes[offset(i), offset(i + 1)).
struct ZANUtf8Rows {
    const char* bytes = nullptr;
    // One of the two: 32-bit or 64-bit offsets, rows + 1 of them.
    const int32_t* offsets32 = nullptr;
    const int64_t* offsets64 = nullptr;

    int64_t offset(int32_t i) const { return offsets32 ? offsets32[i] : offsets64[i]; }
};

// Text rows a column form writes in the UTF-8 layout: the bytes appended to bytes, row i's
// ending at offsets[i + 1] (offsets[0] is 0). Only rows that compute are written; the others
// are empty.
struct ZANUtf8Out {
    std::vector<char>* bytes = nullptr;
    int64_t* offsets = nullptr;
    bool written = false;
};

// Whether test holds for a row the call computes (an active one, or any without a mask) of
// the Float operand k: the check of a form that computes every row at once unless a row would
// raise, and then goes row by row.
template <class Test>
bool zanAnyFloatRow(const ZANColumnCall& call, int k, Test test)
{
    const auto* KO_RESTRICT x = static_cast<const double*>(call.values[k]);
    const uint8_t* KO_RESTRICT active = call.active;
    uint8_t any = 0;
    if (active) {
        for (int32_t i = 0; i < call.rows; ++i)
            any |= uint8_t(test(x[i])) & active[i];
    } else {
        for (int32_t i = 0; i < call.rows; ++i)
            any |= uint8_t(test(x[i]));
    }
    return any != 0;
}

// Whether bytes decode to the text they spell, one for one: well-formed UTF-8 (no overlong
// forms, no surrogates, nothing beyond U+10FFFF) that does not open with a byte-order mark,
// which QString::fromUtf8 drops. Two such rows are the same text exactly when their bytes are
// the same, and the UTF-8 of such a text is such a row.
inline bool zanUtf8Exact(const char* text, int64_t size)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return false;
    for (int64_t i = 0; i < size;) {
        const unsigned char c = bytes[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length;
        uint32_t code;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            code = c & 0x07;
        } else {
            return false;
        }
        if (i + length > size)
            return false;
        for (int k = 1; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (bytes[i + k] & 0x3F);
        }
        if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += length;
    }
    return true;
}

// Whether every byte is ASCII (so each row of them is one that zanUtf8Exact holds for).
inline bool zanAscii(const char* text, int64_t size)
{
    uint64_t any = 0;
    int64_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, text + i, 8);
        any |= word;
    }
    for (; i < size; ++i)
        any |= uint64_t(static_cast<unsigned char>(text[i]));
    return (any & 0x8080808080808080ull) == 0;
}

// Whether a text's UTF-8 is a row zanUtf8Exact holds for: no lone surrogate, no leading
// byte-order mark.
inline bool zanUtf8RoundTrips(const KoString& text)
{
    if (!text.isEmpty() && text.front().unicode() == 0xFEFF)
        return false;
    const QChar* chars = text.constData();
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        if (chars[i].isHighSurrogate()) {
            if (i + 1 >= size || !chars[i + 1].isLowSurrogate())
                return false;
            ++i;
        } else if (chars[i].isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

// How a column form reads an operand (as the accessor of a value object reads it) and writes
// its result (as a setter writes it); the storage of each lane's rows.
enum ZANLane : uint8_t {
    zlNone = 0,
    // asInteger: the 64-bit rows of an Integer, Int64 or UInt64 (int64_t), their low 32 bits.
    zlInt32,
    // asInt64: the rows of an Integer or Int64 (int64_t).
    zlInt64,
    // asUInt64: the rows of an UInt64 or Int64 (uint64_t); an Integer is converted first.
    zlUInt64,
    // A signed or unsigned 64-bit operand as its number: the rows of an Integer, Int64 or
    // UInt64 (uint64_t) read by the operand's type.
    zlWide,
    // asFloat: the rows of a Float or DateTime (double); integers are converted first.
    zlFloat,
    // asBoolean (uint8_t, 0 or 1).
    zlBoolean,
    // asString (KoString).
    zlText,
    // The operand must be a constant; its value object is read (ZANColumnCall::constants).
    zlConstant,
};

// The lane of a C++ parameter or result type of a typed body; types without one give bodies
// without a column form.
template <class T>
struct ZANColumnLane {
    static constexpr uint8_t lane = zlNone;
};

template <>
struct ZANColumnLane<int32_t> {
    static constexpr uint8_t lane = zlInt32;
    using Storage = int64_t;
    static int32_t read(const Storage* rows, int32_t i, unsigned char) { return static_cast<int32_t>(static_cast<uint32_t>(rows[i])); }
    // setAsInteger: sign-extended into the 64-bit field.
    static Storage stored(int32_t value) { return value; }
};

// A type stored in its lane as it is.
template <class T, uint8_t Lane>
struct ZANPlainLane {
    static constexpr uint8_t lane = Lane;
    using Storage = T;
    static T read(const Storage* rows, int32_t i, unsigned char) { return rows[i]; }
    static Storage stored(T value) { return value; }
};

template <>
struct ZANColumnLane<int64_t> : ZANPlainLane<int64_t, zlInt64> {};

template <>
struct ZANColumnLane<uint64_t> : ZANPlainLane<uint64_t, zlUInt64> {};

template <>
struct ZANColumnLane<double> : ZANPlainLane<double, zlFloat> {};

template <>
struct ZANColumnLane<ZANDateTime> {
    static constexpr uint8_t lane = zlFloat;
    using Storage = double;
    static ZANDateTime read(const Storage* rows, int32_t i, unsigned char) { return {rows[i]}; }
    static Storage stored(ZANDateTime value) { return value.days; }
};

template <>
struct ZANColumnLane<bool> {
    static constexpr uint8_t lane = zlBoolean;
    using Storage = uint8_t;
    static bool read(const Storage* rows, int32_t i, unsigned char) { return rows[i] != 0; }
    static Storage stored(bool value) { return value ? 1 : 0; }
};

template <>
struct ZANColumnLane<KoString> {
    static constexpr uint8_t lane = zlText;
    using Storage = KoString;
    static const KoString& read(const Storage* rows, int32_t i, unsigned char) { return rows[i]; }
};

namespace zan_detail {

template <class T>
constexpr bool hasColumnLane = ZANColumnLane<T>::lane != zlNone;

// A lane's storage; a placeholder for a type without a lane (whose body gets no column form).
template <class Lane, class = void>
struct LaneStorage {
    using type = unsigned char;
};
template <class Lane>
struct LaneStorage<Lane, std::void_t<typename Lane::Storage>> {
    using type = typename Lane::Storage;
};

template <class T>
struct ColumnParam {
    using Lane = ZANColumnLane<T>;
    static constexpr bool isOperand = true;
    static constexpr bool fits = hasColumnLane<T>;
    static constexpr uint8_t lane = Lane::lane;
    using Storage = typename LaneStorage<Lane>::type;
    struct Source {
        const Storage* rows;
        unsigned char type;
    };
    static Source source(const ZANColumnCall& call, int k)
    {
        return {static_cast<const Storage*>(call.values[k]), call.types[k]};
    }
    static decltype(auto) read(const Source& s, int32_t i) { return Lane::read(s.rows, i, s.type); }
};

template <class T>
struct ColumnParam<ZANArg<T>> : ColumnParam<T> {
    using Base = ColumnParam<T>;
    struct Source {
        typename Base::Source value;
        const uint8_t* nulls;
    };
    static Source source(const ZANColumnCall& call, int k) { return {Base::source(call, k), call.nulls[k]}; }
    static ZANArg<T> read(const Source& s, int32_t i) { return {Base::read(s.value, i), s.nulls[i] != 0}; }
};

template <>
struct ColumnParam<ZANAnsiNulls> {
    static constexpr bool isOperand = false;
    static constexpr bool fits = true;
    static constexpr uint8_t lane = zlNone;
    using Source = bool;
    static Source source(const ZANColumnCall& call, int) { return call.ansiNulls; }
    static ZANAnsiNulls read(Source on, int32_t) { return {on}; }
};

// Where a result row goes: the value as ResultOf writes it into a value object of the lane's
// own class, the zero of the storage for a null result.
template <class R>
struct ColumnResult {
    using Lane = ZANColumnLane<R>;
    static constexpr bool fits = hasColumnLane<R>;
    static constexpr uint8_t lane = Lane::lane;
    using Storage = typename LaneStorage<Lane>::type;
    // Such a result is never null.
    static constexpr bool neverNull = true;
    static void write(const ZANColumnCall&, Storage* rows, uint8_t* nulls, int32_t i, R value)
    {
        rows[i] = Lane::stored(value);
        nulls[i] = 0;
    }
};

template <>
struct ColumnResult<KoString> {
    static constexpr bool fits = true;
    static constexpr bool neverNull = false;
    static constexpr uint8_t lane = zlText;
    using Storage = KoString;
    static void write(const ZANColumnCall& call, Storage* rows, uint8_t* nulls, int32_t i, KoString value)
    {
        const bool isNull = call.textNulls && value.isEmpty();
        rows[i] = std::move(value);
        nulls[i] = isNull;
    }
};

template <class R>
struct ColumnResult<std::optional<R>> {
    using Inner = ColumnResult<R>;
    static constexpr bool fits = Inner::fits;
    static constexpr bool neverNull = false;
    static constexpr uint8_t lane = Inner::lane;
    using Storage = typename Inner::Storage;
    static void write(const ZANColumnCall& call, Storage* rows, uint8_t* nulls, int32_t i, std::optional<R> value)
    {
        if (value) {
            Inner::write(call, rows, nulls, i, std::move(*value));
        } else {
            rows[i] = Storage();
            nulls[i] = 1;
        }
    }
};

template <class Params, size_t... I>
constexpr bool paramsFit(std::index_sequence<I...>)
{
    return (true && ... && ColumnParam<std::tuple_element_t<I, Params>>::fits);
}

template <class Params, size_t... I>
constexpr void columnLanes(uint8_t* lanes, std::index_sequence<I...>)
{
    int count = 0;
    ((ColumnParam<std::tuple_element_t<I, Params>>::isOperand
          ? void(lanes[count++] = ColumnParam<std::tuple_element_t<I, Params>>::lane)
          : void()),
     ...);
}

// The rows from row on: each one the mask lets through (Masked), else every one.
// The rows from row on: each one the mask lets through (Masked), else every one; the null flags
// written unless NoNulls (a result that is never null, whose flags the caller does not want).
template <auto Body, bool Masked, bool NoNulls, size_t... I>
void columnRows(const ZANColumnCall& call, int32_t& row, std::index_sequence<I...>)
{
    using Traits = BodyTraits<decltype(Body)>;
    using Params = typename Traits::Params;
    using Result = ColumnResult<typename Traits::Result>;
    const std::tuple<typename ColumnParam<std::tuple_element_t<I, Params>>::Source...> sources{
        ColumnParam<std::tuple_element_t<I, Params>>::source(call, operandIndex<Params, I>())...};
    auto* const out = static_cast<typename Result::Storage*>(call.result);
    uint8_t* const nulls = call.resultNulls;
    const uint8_t* const active = call.active;
    const int32_t rows = call.rows;
    for (int32_t i = row; i < rows; ++i) {
        if constexpr (Masked) {
            if (!active[i])
                continue;
        }
        // The row reached is kept where the handler can see it: a body that raises stops here.
        row = i;
        if constexpr (NoNulls)
            out[i] = Result::Lane::stored(
                Body(ColumnParam<std::tuple_element_t<I, Params>>::read(std::get<I>(sources), i)...));
        else
            Result::write(call, out, nulls, i,
                          Body(ColumnParam<std::tuple_element_t<I, Params>>::read(std::get<I>(sources), i)...));
    }
    row = rows;
}

} // namespace zan_detail

// The column form of a typed body.
template <auto Body>
void zanTypedColumn(const ZANColumnCall& call)
{
    using Traits = zan_detail::BodyTraits<decltype(Body)>;
    constexpr bool neverNull = zan_detail::ColumnResult<typename Traits::Result>::neverNull;
    constexpr auto operands = std::make_index_sequence<Traits::arity>();
    int32_t row = 0;
    while (row < call.rows) {
        try {
            if (call.active)
                zan_detail::columnRows<Body, true, false>(call, row, operands);
            else if (neverNull && !call.resultNulls)
                zan_detail::columnRows<Body, false, neverNull>(call, row, operands);
            else
                zan_detail::columnRows<Body, false, false>(call, row, operands);
        } catch (...) {
            call.raised(call, row);
            ++row;
        }
    }
}

// Fills body's column form and lanes when every parameter and the result of Body have one.
template <auto Body>
constexpr void zanDeclareColumn(ZANBody& body)
{
    using Traits = zan_detail::BodyTraits<decltype(Body)>;
    using Params = typename Traits::Params;
    if constexpr (zan_detail::paramsFit<Params>(std::make_index_sequence<Traits::arity>())
                  && zan_detail::ColumnResult<typename Traits::Result>::fits) {
        body.column = &zanTypedColumn<Body>;
        body.columnPure = Traits::pure;
        body.columnNeverNull = zan_detail::ColumnResult<typename Traits::Result>::neverNull;
        zan_detail::columnLanes<Params>(body.columnReads, std::make_index_sequence<Traits::arity>());
        body.columnWrites = zan_detail::ColumnResult<typename Traits::Result>::lane;
    }
}

// One text operand of a column call, row by row: its UTF-8 bytes where the rows are given in
// that layout, else its KoStrings. A null row reads as the empty text, as the typed readers
// read it.
class ZANTextOperand {
public:
    ZANTextOperand(const ZANColumnCall& call, int k)
        : m_utf8(call.utf8[k]), m_texts(static_cast<const KoString*>(call.values[k])), m_nulls(call.nulls[k]),
          m_constant(call.constants[k])
    {
    }

    bool isUtf8() const { return m_utf8 != nullptr; }
    // Whether the bytes of rows [0, rows) are all ASCII (isUtf8).
    bool allAscii(int32_t rows) const
    {
        const int64_t first = m_utf8->offset(0);
        return zanAscii(m_utf8->bytes + first, m_utf8->offset(rows) - first);
    }
    bool isNull(int32_t i) const { return m_nulls[i] != 0; }
    // A constant operand's value object (the same text on every row), or null.
    CZANCustomData* constant() const { return m_constant; }
    // Row i in the UTF-8 layout (isUtf8): its bytes and their count.
    const char* bytes(int32_t i) const { return m_utf8->bytes + m_utf8->offset(i); }
    int64_t size(int32_t i) const { return isNull(i) ? 0 : m_utf8->offset(i + 1) - m_utf8->offset(i); }
    // Row i as KoStrings (not isUtf8).
    const KoString& text(int32_t i) const { return m_texts[i]; }
    // Row i as a KoString, in either layout.
    KoString decoded(int32_t i) const
    {
        if (!m_utf8)
            return m_texts[i];
        return KoString::fromUtf8(bytes(i), int(size(i)));
    }

private:
    const ZANUtf8Rows* m_utf8;
    const KoString* m_texts;
    const uint8_t* m_nulls;
    CZANCustomData* m_constant;
};

// The column form of a typed body of one text operand that, on ASCII text, is a function of the
// bytes alone: Ascii::text(bytes, size, out) appends the result text's bytes (a text result),
// Ascii::value(bytes, size) answers the result (any other). A chunk whose rows are ASCII text in
// the UTF-8 layout is computed from the bytes (a text result in that layout); any other by the
// body. The body must raise nothing.
template <auto Body, class Ascii>
void zanAsciiTextColumn(const ZANColumnCall& call)
{
    using Result = typename zan_detail::BodyTraits<decltype(Body)>::Result;
    constexpr bool textResult = std::is_same_v<Result, KoString>;
    const ZANTextOperand text(call, 0);
    if (text.isUtf8() && (!textResult || call.utf8Result) && text.allAscii(call.rows)) {
        if constexpr (textResult) {
            std::vector<char>& bytes = *call.utf8Result->bytes;
            int64_t* offsets = call.utf8Result->offsets;
            bytes.clear();
            offsets[0] = 0;
            for (int32_t i = 0; i < call.rows; ++i) {
                if (!call.active || call.active[i]) {
                    const size_t before = bytes.size();
                    Ascii::text(text.bytes(i), text.size(i), bytes);
                    call.resultNulls[i] = call.textNulls && bytes.size() == before;
                }
                offsets[i + 1] = int64_t(bytes.size());
            }
            call.utf8Result->written = true;
        } else {
            auto* out = static_cast<typename zan_detail::ColumnResult<Result>::Storage*>(call.result);
            for (int32_t i = 0; i < call.rows; ++i) {
                if (call.active && !call.active[i])
                    continue;
                zan_detail::ColumnResult<Result>::write(call, out, call.resultNulls, i, Ascii::value(text.bytes(i), text.size(i)));
            }
        }
        return;
    }
    ZANColumnCall texts = call;
    texts.values[0] = call.texts(call, 0);
    texts.utf8[0] = nullptr;
    zanTypedColumn<Body>(texts);
}

// A typed body of one text operand with zanAsciiTextColumn as its column form.
template <auto Body, class Ascii>
constexpr ZANBody zanTypedAscii()
{
    ZANBody body = zanTyped<Body>();
    body.column = &zanAsciiTextColumn<Body, Ascii>;
    body.columnUtf8 = true;
    body.columnNeverNull = false;
    return body;
}
