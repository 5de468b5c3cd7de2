// Delimiter settings, the scanners that cut expression text into tokens, and literal tokens
// turned into values.
#include "ZANDiagnostics.h"
#include "ZANParser.h"

#include "functions/ZANFunctionCenter.h"
#include "values/ZANDataTypeCenter.h"

#include <zan/ZANCustomListData.h>
#include <zan/ZANException.h>
#include <zan/ZANLexical.h>
#include <zan/common/KoConvert.h>
#include <zan/common/KoI18n.h>
#include <zan/common/KoText.h>

#include <QStringView>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace {

// Delimiters are given as 8-bit chars and widened with sign extension: 128-255 stand for
// U+FF80-U+FFFF.
QChar widen(char c)
{
    return QChar(static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(c))));
}

void checkNotBlank(QChar prefix, QChar suffix)
{
    if (prefix.unicode() <= 32)
        zanError(getVUNi18nStr("Separator prefix cannot be blank character"), -1);
    if (suffix.unicode() <= 32)
        zanError(getVUNi18nStr("Separator suffix cannot be blank character"), -1);
}

// The classes of the ASCII characters the scanner tells apart: ( ) space and CR delimit
// (CFixDelimiters), letters, digits and the underscore make words, and both delimit a run of
// symbol characters (CFixBoundaryChars). Every other character, any above 127 included, is a
// symbol character.
// Besides, the characters a token of its own opens with: quotes, '[', '(' and ')'.
enum : unsigned char { ccDelimiter = 1, ccWord = 2, ccOpens = 4 };

constexpr std::array<unsigned char, 128> charClasses = [] {
    std::array<unsigned char, 128> classes{};
    for (char16_t c = 0; c < 128; ++c) {
        if (c == u'(' || c == u')' || c == u' ' || c == u'\r')
            classes[c] = ccDelimiter;
        else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_')
            classes[c] = ccWord;
        if (c == zanStringQuote || c == zanListOpen || c == zanDateTimeQuote || c == u'(' || c == u')')
            classes[c] |= ccOpens;
    }
    return classes;
}();

inline unsigned char classOf(char16_t c)
{
    return c < 128 ? charClasses[c] : 0;
}

inline bool isFixBoundary(QChar c)
{
    return classOf(c.unicode()) != 0;
}

// name equals text ignoring case; plain ASCII folding when both are ASCII.
bool equalsIgnoringCase(QStringView name, QStringView text)
{
    bool ascii = true;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t a = name[i].unicode();
        const char16_t b = text[i].unicode();
        if (a >= 128 || b >= 128) {
            ascii = false;
            break;
        }
        const char16_t la = a >= u'A' && a <= u'Z' ? char16_t(a + 32) : a;
        const char16_t lb = b >= u'A' && b <= u'Z' ? char16_t(b + 32) : b;
        if (la != lb)
            return false;
    }
    return ascii || name.compare(text, Qt::CaseInsensitive) == 0;
}

bool isDigitOrDot(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.');
}

// text[start, end) without the characters up to code 32 at either end, as trim does.
inline QStringView trimmedView(const KoString& text, int start, int end)
{
    const QChar* const data = text.constData();
    while (start < end && data[start].unicode() <= 32)
        ++start;
    while (end > start && data[end - 1].unicode() <= 32)
        --end;
    return QStringView(data + start, end - start);
}

// The strings of the 128 ASCII characters as static data, as QStringLiteral makes them: a copy
// or a drop of one counts no reference (tokens are copied into nodes and handed to hosts).
template <size_t... Codes>
constexpr std::array<QStaticStringData<1>, sizeof...(Codes)> asciiStrings(std::index_sequence<Codes...>)
{
    return {{{Q_STATIC_STRING_DATA_HEADER_INITIALIZER(1), {static_cast<qunicodechar>(Codes), 0}}...}};
}

constexpr std::array<QStaticStringData<1>, 128> asciiStringData = asciiStrings(std::make_index_sequence<128>());

// The static string of the ASCII character c.
inline KoString asciiString(char16_t c)
{
    QStringDataPtr data = {asciiStringData[c].data_ptr()};
    return KoString(data);
}

// The token text[start, end) trimmed as trim does, copied once; a token of one ASCII
// character is a static string instead.
KoString tokenText(const KoString& text, int start, int end)
{
    const QStringView token = trimmedView(text, start, end);
    if (token.size() == 1 && token.front().unicode() < 128)
        return asciiString(token.front().unicode());
    return token.toString();
}

bool isSymbolName(const KoString& name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (CFixBoundaryChars::contains(c))
            return false;
    }
    return true;
}

// A character's case folding as a comparison ignoring case applies it, or 0 for a surrogate
// (folded as part of its pair).
char16_t foldedFirst(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 128)
        return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
    return c.isSurrogate() ? 0 : QChar::toCaseFolded(u);
}

} // namespace

bool CZANParser::SymbolNames::contains(QStringView text) const
{
    if (text.isEmpty())
        return false;
    const char16_t first = foldedFirst(text.front());
    if (text.size() == 1 && first && first < 128 && unfolded.empty())
        return single[first];
    // A folded first character below 128 can only match names filed under it or names whose
    // first character does not fold (a surrogate); any other is compared with every name.
    const std::vector<uint32_t>* candidates = first && first < 128 ? &byFirst[first] : nullptr;
    auto matches = [&](size_t i) {
        const KoString& name = names[i];
        if (name.size() != text.size() || (first && firsts[i] && first != firsts[i]))
            return false;
        return equalsIgnoringCase(name, text);
    };
    if (!candidates) {
        for (size_t i = 0; i < names.size(); ++i)
            if (matches(i))
                return true;
        return false;
    }
    for (const uint32_t i : *candidates)
        if (matches(i))
            return true;
    for (const uint32_t i : unfolded)
        if (matches(i))
            return true;
    return false;
}

const CZANParser::SymbolNames* CZANParser::sharedSymbolNames(CZANFunctionCenter* functions)
{
    // Published on the center for its generation: read without a lock; made by the first
    // parser that needs them (two threads may make them at once: the first published wins).
    const uint64_t generation = functions->generation();
    if (const void* published = functions->derived(generation))
        return static_cast<const SymbolNames*>(published);
    auto names = std::make_shared<SymbolNames>();
    names->generation = generation;
    for (const KoString& name : functions->registeredNames()) {
        if (!isSymbolName(name))
            continue;
        const char16_t first = foldedFirst(name.front());
        const auto index = static_cast<uint32_t>(names->names.size());
        if (!first)
            names->unfolded.push_back(index);
        else if (first < 128)
            names->byFirst[first].push_back(index);
        if (first && first < 128 && name.size() == 1)
            names->single[first] = true;
        names->names.push_back(name);
        names->firsts.push_back(first);
        names->longest = std::max(names->longest, int(name.size()));
    }
    return static_cast<const SymbolNames*>(functions->publishDerived(generation, std::move(names)));
}

void CZANParser::readSymbolNames()
{
    m_symbols = sharedSymbolNames(functionCenter());
    m_symbolsGeneration = m_symbols->generation;
}

inline const CZANParser::SymbolNames& CZANParser::symbolNames()
{
    if (m_symbolsGeneration != functionCenter()->generation())
        readSymbolNames();
    return *m_symbols;
}

// Delimiter registration

void CZANParser::registerCommentDelimiter(char prefix, char suffix)
{
    const Use use(*this);
    const QChar p = widen(prefix);
    const QChar s = widen(suffix);
    checkNotBlank(p, s);
    m_commentPrefix = p;
    m_commentSuffix = s;
}

void CZANParser::unregisterCommentDelimiter()
{
    const Use use(*this);
    m_commentPrefix = QChar();
    m_commentSuffix = QChar();
}

void CZANParser::registerIgnoreCodeDelimiter(char prefix, char suffix)
{
    const Use use(*this);
    const QChar p = widen(prefix);
    const QChar s = widen(suffix);
    checkNotBlank(p, s);
    if (isIgnorePrefix(p))
        zanErrorFmt(getVUNi18nStr("Ignored content separator prefix [%s] has been registered"), int(p.unicode()), -1);
    m_ignoreCodeDelimiters.emplace_back(p, s);
}

void CZANParser::unregisterIgnoreCodeDelimiter(char prefix)
{
    const Use use(*this);
    const QChar p = widen(prefix);
    for (auto it = m_ignoreCodeDelimiters.begin(); it != m_ignoreCodeDelimiters.end(); ++it) {
        if (it->first == p) {
            m_ignoreCodeDelimiters.erase(it);
            return;
        }
    }
    zanErrorFmt(getVUNi18nStr("Ignored content separator prefix [%s] has not been registered"), int(p.unicode()), -1);
}

bool CZANParser::isIgnorePrefix(QChar c) const
{
    return !ignoreSuffixOf(c).isNull();
}

QChar CZANParser::ignoreSuffixOf(QChar prefix) const
{
    for (const auto& pair : m_ignoreCodeDelimiters) {
        if (pair.first == prefix)
            return pair.second;
    }
    return QChar();
}

// Scanners

int CZANParser::calcParenthesisLength(const KoString& text, int start, int offset)
{
    int depth = 1;
    int i = start;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == zanStringQuote) {
            i += calcQuoteStrLength(text, i, offset) + 2;
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && --depth == 0) {
            return i - start;
        }
        ++i;
    }
    zanError(getVUNi18nStr("Parenthesis does not match"), start + offset - 2);
}

int CZANParser::calcListConstLength(const KoString& text, int pos, int offset)
{
    int i = pos + 1;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == zanStringQuote) {
            i += calcQuoteStrLength(text, i, offset) + 2;
            continue;
        }
        if (c == zanListClose)
            return i - pos - 1;
        ++i;
    }
    zanRaiseUnclosed(format(getVUNi18nStr("Invalid list constant %s"), copy(text, pos, text.size() - pos - 1),
                            QStringLiteral("%s")),
                     text, pos, offset, QLatin1Char(']'));
}

int CZANParser::calcCommentLength(const KoString& text, int pos, int offset)
{
    int depth = 1;
    for (int i = pos + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == m_commentPrefix) {
            ++depth;
        } else if (c == m_commentSuffix && --depth == 0) {
            return i - pos - 1;
        }
    }
    zanError(getVUNi18nStr("Note separator does not match"), pos + offset - 1);
}

int CZANParser::calcIgnoreCodeLength(const KoString& text, int pos, int offset)
{
    const QChar prefix = text.at(pos);
    const QChar suffix = ignoreSuffixOf(prefix);
    int depth = 1;
    int i = pos + 1;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == zanStringQuote) {
            i += calcQuoteStrLength(text, i, offset) + 2;
            continue;
        }
        if (c == prefix && prefix != suffix) {
            ++depth;
        } else if (c == suffix && --depth == 0) {
            return i - pos - 1;
        }
        ++i;
    }
    const KoString message = format(getVUNi18nStr("Ignore suffix %s does not match with prefix %s of the resolved"),
                                    KoString(suffix), KoString(prefix));
    zanError(message, pos + offset - 1);
}

// The argument's text up to the first comma outside its tokens: the tokens are found as the
// argument's own parse finds them (a quote, bracket or quotation mark opens a literal only where
// it starts a token, so that "a[b" is one name here as there), a comma ending a token where the
// argument ends. Groups, literals, comments and ignored segments keep the commas inside them.
KoString CZANParser::readParam(const KoString& text, int start, int& end, int offset)
{
    const int size = text.size();
    const QChar* const data = text.constData();
    end = start;
    while (end < size) {
        const QChar c = data[end];
        if (c.unicode() <= 32 || c == QLatin1Char(')')) {
            ++end;
        } else if (c == zanListSeparator) {
            break;
        } else if (c == QLatin1Char('(')) {
            end += calcParenthesisLength(text, end + 1, offset) + 2;
        } else if (c == zanStringQuote) {
            end += calcQuoteStrLength(text, end, offset) + 2;
        } else if (c == zanListOpen) {
            end += calcListConstLength(text, end, offset) + 2;
        } else if (c == zanDateTimeQuote) {
            end += calcDateTimeConstLength(text, end, offset) + 2;
        } else if (!m_commentPrefix.isNull() && c == m_commentPrefix) {
            end += calcCommentLength(text, end, offset) + 2;
        } else {
            end = generalTokenEnd(text, end, offset, tkNone, true);
        }
    }
    return text.mid(start, end - start);
}

KoString CZANParser::nextToken(const KoString& text, int start, int& tokStart, int& tokEnd, int offset, ZANTokenKind prev)
{
    // The common token of one ASCII character is told here, as scanToken would tell it: a
    // letter, digit or underscore that a delimiter, the end or a one-character symbol name
    // follows, or a one-character symbol name that a word character, a delimiter or the end
    // follows (a sign that starts a numeral excepted). Comment and ignore delimiters, which
    // any character may open, leave every token to scanToken.
    const int size = text.size();
    const QChar* const data = text.constData();
    int i = start < 0 ? 0 : start;
    while (i < size && data[i].unicode() <= 32)
        ++i;
    if (i < size && m_commentPrefix.isNull() && m_ignoreCodeDelimiters.empty()) {
        const char16_t u = data[i].unicode();
        const unsigned char cls = classOf(u);
        if (u < 128 && !(cls & (ccDelimiter | ccOpens))) {
            const char16_t next = i + 1 < size ? data[i + 1].unicode() : u' ';
            const unsigned char nextCls = classOf(next);
            bool one = false;
            if (cls & ccWord) {
                one = (nextCls & ccDelimiter)
                      || (!nextCls && next > 32 && next < 128 && symbolNames().unfolded.empty()
                          && symbolNames().single[next]);
            } else if (u > 32 && nextCls) {
                const bool numeral = (u == u'+' || u == u'-')
                                     && (prev == tkNone || prev == tkPrefixOperator || prev == tkBinaryOperator)
                                     && i + 1 < size && isDigitOrDot(data[i + 1]);
                const SymbolNames& symbols = symbolNames();
                one = !numeral && symbols.unfolded.empty() && symbols.single[u];
            }
            if (one) {
                tokStart = i;
                tokEnd = i + 1;
                return asciiString(u);
            }
        }
    }
    return scanToken(text, i, tokStart, tokEnd, offset, prev);
}

// Where the word or symbol token that starts at tokStart ends: a run of word and symbol
// characters up to a delimiter or the comment prefix (an ignored segment inside it included),
// a symbol name ending it before or after itself. In an argument list (argument), a comma ends
// it too, as the end of the argument's text does.
int CZANParser::generalTokenEnd(const KoString& text, int tokStart, int offset, ZANTokenKind prev, bool argument)
{
    const int size = text.size();
    const QChar* const data = text.constData();
    const bool comments = !m_commentPrefix.isNull();
    const bool ignores = !m_ignoreCodeDelimiters.empty();
    // Asked only when a run of symbol characters is met.
    const SymbolNames* symbols = nullptr;
    int end = tokStart;
    while (end < size) {
        const QChar c = data[end];
        const unsigned char cls = classOf(c.unicode());
        if ((cls & ccDelimiter) || (comments && c == m_commentPrefix) || (argument && c == zanListSeparator))
            break;
        if (ignores && isIgnorePrefix(c)) {
            end += calcIgnoreCodeLength(text, end, offset) + 2;
            continue;
        }
        if (cls & ccWord) {
            ++end;
            continue;
        }
        const bool sign = c == QLatin1Char('+') || c == QLatin1Char('-');
        // An exponent's sign belongs to the numeral: 1e-5.
        if (sign && end - tokStart >= 2) {
            const QChar before = data[end - 1];
            if ((before == QLatin1Char('e') || before == QLatin1Char('E'))
                && isNumeric(text.mid(tokStart, end - 1 - tokStart))) {
                ++end;
                continue;
            }
        }
        // A sign where an operand is expected, before a digit or '.', starts a numeral.
        if (sign && end == tokStart && (prev == tkNone || prev == tkPrefixOperator || prev == tkBinaryOperator)
            && end + 1 < size && isDigitOrDot(data[end + 1])) {
            ++end;
            continue;
        }
        // The longest run of symbol characters that names an operator. No name is longer
        // than the longest symbol name, so no longer run is tried, and nothing is copied.
        if (!symbols)
            symbols = &symbolNames();
        const int s = end;
        const int limit = std::min(size, s + symbols->longest);
        // One printable ASCII character (no letter: letters make words) is answered by the
        // table of one-character names.
        const char16_t u = c.unicode();
        const bool oneByTable = u > 32 && u < 128 && symbols->unfolded.empty();
        int e = s;
        bool found = false;
        while (e < limit && !isFixBoundary(data[e]) && !(argument && data[e] == zanListSeparator)) {
            ++e;
            const bool named =
                e == s + 1 && oneByTable ? symbols->single[u] : symbols->contains(trimmedView(text, s, e));
            if (named) {
                // A name after other characters ends the token before it.
                end = s != tokStart ? s : e;
                found = true;
                if (s != tokStart)
                    break;
            } else if (found) {
                break;
            }
        }
        if (found)
            break;
        end = s + 1;
    }
    return end;
}

Q_NEVER_INLINE KoString CZANParser::scanToken(const KoString& text, int start, int& tokStart, int& tokEnd, int offset,
                                              ZANTokenKind prev)
{
    const int size = text.size();
    const QChar* const data = text.constData();
    int i = start < 0 ? 0 : start;
    while (i < size && data[i].unicode() <= 32)
        ++i;
    tokStart = i;
    tokEnd = i;
    if (i >= size)
        return KoString();

    const QChar first = data[i];
    const bool opens = (classOf(first.unicode()) & ccOpens) || (!m_commentPrefix.isNull() && first == m_commentPrefix);
    if (!opens) {
        // A run of word and symbol characters, scanned below.
    } else if (first == zanStringQuote) {
        tokEnd += calcQuoteStrLength(text, tokEnd, offset) + 2;
    } else if (first == zanListOpen) {
        tokEnd += calcListConstLength(text, tokEnd, offset) + 2;
    } else if (first == zanDateTimeQuote) {
        tokEnd += calcDateTimeConstLength(text, tokEnd, offset) + 2;
    } else if (!m_commentPrefix.isNull() && first == m_commentPrefix) {
        tokEnd += calcCommentLength(text, tokEnd, offset) + 2;
    } else if (first == QLatin1Char('(')) {
        tokEnd += 1;
    } else if (first == QLatin1Char(')')) {
        zanError(getVUNi18nStr("Parenthesis does not match"), tokStart + offset - 1);
    }
    if (!opens)
        tokEnd = generalTokenEnd(text, i, offset, prev, false);
    // The token starts after the blanks: one ASCII character needs no trimming.
    if (tokEnd == tokStart + 1 && first.unicode() < 128)
        return asciiString(first.unicode());
    return tokenText(text, tokStart, tokEnd);
}

// Literals

unsigned char CZANParser::listItemDataType(const KoString& item)
{
    using Test = bool (*)(const KoString&);
    // The one-argument literal tests, in the order they are tried.
    static const struct {
        Test test;
        unsigned char type;
    } tests[] = {
        {isNullConst, ZANDataTypes::Null},
        {static_cast<Test>(isStringConst), ZANDataTypes::String},
        {static_cast<Test>(isDateTimeConst), ZANDataTypes::DateTime},
        {static_cast<Test>(isBooleanConst), ZANDataTypes::Boolean},
        {static_cast<Test>(isIntegerConst), ZANDataTypes::Integer},
        {static_cast<Test>(isInt64Const), ZANDataTypes::Int64},
        {static_cast<Test>(isUInt64Const), ZANDataTypes::UInt64},
        {static_cast<Test>(isGUIDConst), ZANDataTypes::GUID},
        {static_cast<Test>(isFloatConst), ZANDataTypes::Float},
    };
    for (const auto& each : tests) {
        if (each.test(item))
            return each.type;
    }
    return ZANDataTypes::Unknown;
}

namespace {

namespace dt = ZANDataTypes;

// The list type a list constant has after one more item: (state, item type, next state).
// A pair not listed refuses the item.
struct ListTypeTransition {
    unsigned char state;
    unsigned char item;
    unsigned char next;
};

const ListTypeTransition listTypeTransitions[] = {
    {dt::Unknown, dt::Integer, dt::IntegerList},
    {dt::Unknown, dt::Float, dt::FloatList},
    {dt::Unknown, dt::String, dt::StringList},
    {dt::Unknown, dt::Boolean, dt::BooleanList},
    {dt::Unknown, dt::DateTime, dt::DateTimeList},
    {dt::Unknown, dt::Int64, dt::Int64List},
    {dt::Unknown, dt::GUID, dt::GUIDList},
    {dt::Unknown, dt::UInt64, dt::UInt64List},
    {dt::IntegerList, dt::Integer, dt::IntegerList},
    {dt::IntegerList, dt::Float, dt::FloatList},
    {dt::IntegerList, dt::Int64, dt::Int64List},
    {dt::IntegerList, dt::UInt64, dt::UInt64List},
    {dt::FloatList, dt::Integer, dt::FloatList},
    {dt::FloatList, dt::Float, dt::FloatList},
    {dt::StringList, dt::String, dt::StringList},
    {dt::BooleanList, dt::Boolean, dt::BooleanList},
    {dt::DateTimeList, dt::DateTime, dt::DateTimeList},
    {dt::Int64List, dt::Integer, dt::Int64List},
    {dt::Int64List, dt::Int64, dt::Int64List},
    {dt::Int64List, dt::Float, dt::FloatList},
    {dt::Int64List, dt::UInt64, dt::UInt64List},
    {dt::GUIDList, dt::GUID, dt::GUIDList},
    {dt::GUIDList, dt::Float, dt::FloatList},
    {dt::UInt64List, dt::Integer, dt::UInt64List},
    {dt::UInt64List, dt::Int64, dt::UInt64List},
    {dt::UInt64List, dt::UInt64, dt::UInt64List},
    {dt::UInt64List, dt::Float, dt::FloatList},
};

// 0 for a refused item.
unsigned char nextListType(unsigned char state, unsigned char item)
{
    for (const ListTypeTransition& transition : listTypeTransitions) {
        if (transition.state == state && transition.item == item)
            return transition.next;
    }
    return 0;
}

} // namespace

KoComPtr<CZANCustomData> CZANParser::createListConstData(const KoString& inner, int position, const KoString& token)
{
    // The characters that trim drops in front (leftSpace would also count every character
    // above 127, which trim keeps).
    int dropped = 0;
    while (dropped < inner.size() && inner.at(dropped).unicode() <= 32)
        ++dropped;
    const int first = dropped + 1;
    const KoString items = trim(inner);
    CZANDataTypeCenter* center = dataTypeCenter();
    if (items.isEmpty())
        return KoComPtr<CZANCustomData>(center->createDataObj(dt::NullList));

    // Raised at the opening bracket.
    auto invalid = [&] { zanErrorFmt(getVUNi18nStr("Invalid list constant %s"), token, position); };
    unsigned char state = dt::Unknown;
    int start = 0;
    while (start < items.size()) {
        int end = 0;
        const int itemStart = start;
        // items[i] is the character at position i + first + position of the whole text.
        const KoString item = readListConstItem(items, start, end, first + position + 1);
        if (item.isEmpty())
            zanError(getVUNi18nStr("The list item cannot be empty"), itemStart + first + position);
        start = end + 1;
        if (isNullConst(item))
            continue;
        state = nextListType(state, listItemDataType(item));
        if (state == 0)
            invalid();
    }
    if (state == dt::Unknown)
        invalid();
    KoComPtr<CZANCustomData> list(center->createDataObj(state));
    list->setAsString(inner);
    return list;
}

namespace {

// A literal test with a value and a null flag: on success the value is stored, or the new
// value is marked null.
template <class T, class Test, class Store>
bool readLiteral(const KoString& token, Test test, Store store, CZANDataTypeCenter* center, unsigned char type,
                 KoComPtr<CZANCustomData>& out)
{
    T value{};
    bool isNull = false;
    if (!test(token, value, isNull))
        return false;
    out = KoComPtr<CZANCustomData>(center->createDataObj(type));
    if (isNull)
        out->setIsNull(true);
    else
        store(out.get(), value);
    return true;
}

} // namespace

KoComPtr<CZANCustomData> CZANParser::createConstData(const KoString& token, int position)
{
    if (!zanMayBeLiteral(token))
        return {};
    CZANDataTypeCenter* center = dataTypeCenter();
    // Up to nine ASCII digits read as the Integer they spell, whatever the tests below make
    // of them, without Qt's general conversion.
    if (!token.isEmpty() && token.size() <= 9) {
        int32_t number = 0;
        bool digits = true;
        for (const QChar c : token) {
            if (c.unicode() < u'0' || c.unicode() > u'9') {
                digits = false;
                break;
            }
            number = number * 10 + (c.unicode() - u'0');
        }
        if (digits) {
            KoComPtr<CZANCustomData> value(center->createDataObj(dt::Integer));
            value->setAsInteger(number);
            return value;
        }
    }
    KoComPtr<CZANCustomData> value;
    auto guidTest = [](const KoString& text, GUID& out, bool& isNull) { return isGUIDConst(text, out, isNull); };
    auto storeGUID = [](CZANCustomData* v, const GUID& g) { v->setAsGUID(g); };
    {
        // A quoted GUID is a GUID, any other quoted text a String.
        KoString text;
        bool isNull = false;
        if (isStringConst(token, center->ansiNulls(), text, isNull)) {
            if (readLiteral<GUID>(token, guidTest, storeGUID, center, dt::GUID, value))
                return value;
            value = KoComPtr<CZANCustomData>(center->createDataObj(dt::String));
            if (isNull)
                value->setIsNull(true);
            else
                value->setAsString(text);
            return value;
        }
    }
    bool isEmpty = false;
    if (isListConst(token, isEmpty))
        return createListConstData(token.mid(1, token.size() - 2), position, token);
    auto dateTest = [](const KoString& text, double& out, bool& isNull) { return isDateTimeConst(text, out, isNull); };
    if (readLiteral<double>(token, dateTest, [](CZANCustomData* v, double d) { v->setAsFloat(d); }, center,
                            dt::DateTime, value))
        return value;
    auto boolTest = [](const KoString& text, bool& out, bool& isNull) { return isBooleanConst(text, out, isNull); };
    if (readLiteral<bool>(token, boolTest, [](CZANCustomData* v, bool b) { v->setAsBoolean(b); }, center,
                          dt::Boolean, value))
        return value;
    if (isNullConst(token))
        return KoComPtr<CZANCustomData>(center->createDataObj(dt::Null));
    // Numerals get the narrowest type that holds them.
    auto intTest = [](const KoString& text, int32_t& out, bool& isNull) { return isIntegerConst(text, out, isNull); };
    auto int64Test = [](const KoString& text, int64_t& out, bool& isNull) { return isInt64Const(text, out, isNull); };
    auto uint64Test = [](const KoString& text, uint64_t& out, bool& isNull) { return isUInt64Const(text, out, isNull); };
    auto floatTest = [](const KoString& text, double& out, bool& isNull) { return isFloatConst(text, out, isNull); };
    if (readLiteral<int32_t>(token, intTest, [](CZANCustomData* v, int32_t n) { v->setAsInteger(n); }, center,
                             dt::Integer, value)
        || readLiteral<int64_t>(token, int64Test, [](CZANCustomData* v, int64_t n) { v->setAsInt64(n); }, center,
                                dt::Int64, value)
        || readLiteral<uint64_t>(token, uint64Test, [](CZANCustomData* v, uint64_t n) { v->setAsUInt64(n); }, center,
                                 dt::UInt64, value)
        || readLiteral<GUID>(token, guidTest, storeGUID, center, dt::GUID, value)
        || readLiteral<double>(token, floatTest, [](CZANCustomData* v, double d) { v->setAsFloat(d); }, center,
                               dt::Float, value))
        return value;
    return {};
}

KoComPtr<CZANCustomNode> CZANParser::createConstNode(const KoString& token, int position)
{
    KoComPtr<CZANCustomData> value;
    try {
        value = createConstData(token, position);
    } catch (const KOLException& e) {
        // A located error of the literal's own (an empty list item, items that disagree)
        // stands; whatever else went wrong inside it, the user sees the token and where it is.
        if (e.code >= 0)
            throw;
        bool isEmpty = false;
        if (isListConst(token, isEmpty))
            zanErrorFmt(getVUNi18nStr("Invalid list constant %s"), token, position);
        zanError(token, position);
    }
    if (!value)
        return {};
    KoComPtr<CZANCustomNode> node(new CZANConstNode(nullptr));
    node->adoptData(value.Detach());
    return node;
}
