#include "ZANLikeOperator.h"

#include <zan/ZANException.h>
#include <zan/common/KoI18n.h>

#include "common/KoThreadLocal.h"

#include <algorithm>
#include <new>
#include <optional>
#include <vector>

namespace {

// Pattern and text characters are compared upper-cased one UTF-16 unit at a time, so that each
// stays one character (upper-casing a whole text turns ß into SS). ASCII is done inline: it
// is most of what is matched, character by character.
char16_t upper(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u >= 'a' && u <= 'z' ? char16_t(u - ('a' - 'A')) : u;
    return c.toUpper().unicode();
}

// position is 1-based.
[[noreturn]] void invalidMask(const KoString& pattern, int position)
{
    KoString message = getZANEnginei18nStr("'%s'' is an invalid mask at (%d)");
    // Filled in one pass, so that placeholders inside the pattern stay as written.
    message.replace(QLatin1String("%d"), QLatin1String("%2"));
    zanError(format(message, pattern, QString::number(position)));
}

} // namespace

// ZANLikePattern

ZANLikePattern::ZANLikePattern(const KoString& pattern)
{
    const QChar* text = pattern.constData();
    const int size = pattern.size();
    bool skip = false;
    int wildcards = 0;
    // Adds element as compiled at the 0-based index at; a pending skip goes to it and counts.
    auto add = [&](Element element, int at) {
        element.skip = skip;
        if (skip && ++wildcards > maxWildcards)
            invalidMask(pattern, at + 1);
        skip = false;
        m_elements.push_back(element);
    };
    auto simple = [](Match match, char16_t literal) { return Element{match, false, false, literal, 0, 0}; };

    int i = 0;
    while (i < size) {
        const QChar c = text[i];
        if (c == QLatin1Char('%')) {
            skip = true;
        } else if (c == QLatin1Char('_')) {
            // Right after a skip one more character changes nothing: the skip takes it.
            if (!skip)
                add(simple(Match::anyChar, 0), i);
        } else if (c == QLatin1Char('[')) {
            Element set{Match::set, false, false, 0, static_cast<int>(m_ranges.size()), 0};
            int j = i + 1;
            if (j < size && text[j] == QLatin1Char('!')) {
                set.negated = true;
                ++j;
            }
            // x-y takes the character written before the - and the one after it.
            bool hasPrevious = false;
            char16_t previous = 0;
            while (j < size && text[j] != QLatin1Char(']')) {
                if (text[j] == QLatin1Char('-')) {
                    if (!hasPrevious)
                        invalidMask(pattern, j + 1);
                    if (j + 1 >= size)
                        invalidMask(pattern, size + 1);
                    const char16_t last = upper(text[j + 1]);
                    if (previous <= last)
                        m_ranges.push_back({previous, last});
                    previous = last;
                    j += 2;
                } else {
                    previous = upper(text[j]);
                    hasPrevious = true;
                    m_ranges.push_back({previous, previous});
                    ++j;
                }
            }
            if (j >= size)
                invalidMask(pattern, size + 1);
            set.rangeCount = static_cast<int>(m_ranges.size()) - set.firstRange;
            if (set.rangeCount == 0)
                invalidMask(pattern, j + 1);
            add(set, j);
            i = j;
        } else {
            add(simple(Match::literal, upper(c)), i);
        }
        ++i;
    }
    add(simple(Match::end, 0), size);
}

bool ZANLikePattern::fits(const Element& element, char16_t c) const
{
    if (element.match == Match::literal)
        return c == element.literal;
    const auto first = m_ranges.begin() + element.firstRange;
    const bool inSet = std::any_of(first, first + element.rangeCount,
                                   [c](const Range& r) { return r.first <= c && c <= r.last; });
    return inSet != element.negated;
}

// The stack matcher of these patterns backtracks: from each skipping element it tries, one
// after another, every later character that fits it, keeping one alternative per skipping
// element on a stack, and answers whether some placement of the elements fits the whole text;
// its time can grow exponentially with the number of skipping elements. This matcher answers
// exactly what the stack matcher answers: it reads the text once, carrying the set of every
// (element reached, skip under way) state that any of those placements can be in at the
// current character, so its work is bounded by text length times element count.
bool ZANLikePattern::matches(const KoString& text) const
{
    const QChar* chars = text.constData();
    return matchesAt(text.size(), [chars](int p) { return upper(chars[p]); });
}

bool ZANLikePattern::matchesAscii(const char* text, int size) const
{
    return matchesAt(size, [text](int p) {
        const char16_t c = static_cast<unsigned char>(text[p]);
        return c >= 'a' && c <= 'z' ? char16_t(c - ('a' - 'A')) : c;
    });
}

template <class At>
bool ZANLikePattern::matchesAt(int size, At at) const
{
    const int count = static_cast<int>(m_elements.size());
    // reached[i]: elements 0 .. i-1 fitted the text read so far. skipping[i]: element i skips,
    // and its skip began at or before the current character. Short patterns keep them on the
    // stack.
    constexpr int kept = 32;
    char stackFlags[3 * (kept + 1)];
    std::vector<char> heapFlags;
    char* flags = stackFlags;
    if (count > kept) {
        heapFlags.resize(3 * size_t(count + 1));
        flags = heapFlags.data();
    }
    std::fill(flags, flags + 3 * (count + 1), 0);
    char* reached = flags;
    char* nextReached = flags + count + 1;
    char* skipping = flags + 2 * (count + 1);
    reached[0] = 1;
    const bool endSkips = m_elements.back().skip;

    for (int p = 0;; ++p) {
        const bool atEnd = p == size;
        const char16_t c = atEnd ? 0 : at(p);
        bool alive = false;
        // In element order: _ and the end element fit the end of the text without reading,
        // which reaches the next element at the same character.
        for (int i = 0; i < count; ++i) {
            const Element& e = m_elements[i];
            const bool here = reached[i] || skipping[i];
            if (e.skip)
                skipping[i] = here;
            bool advances = false;
            if (here) {
                switch (e.match) {
                case Match::end:
                    if (atEnd)
                        reached[i + 1] = 1;
                    break;
                case Match::anyChar:
                    if (atEnd)
                        reached[i + 1] = 1;
                    advances = !atEnd;
                    break;
                default:
                    advances = !atEnd && fits(e, c);
                    break;
                }
                alive = alive || advances || e.skip;
            }
            nextReached[i + 1] = advances;
        }
        if (atEnd)
            return reached[count] != 0;
        // A trailing % that has begun fits whatever is left.
        if (endSkips && skipping[count - 1])
            return true;
        if (!alive)
            return false;
        nextReached[0] = 0;
        std::swap(reached, nextReached);
    }
}

// CZANLikeOperator

namespace {

struct CompiledEntry {
    KoString text;
    ZANLikePattern pattern;
};
using CompiledCache = std::vector<CompiledEntry>;

// The patterns this thread compiled last, newest first: each evaluation of a bound Like with a
// constant pattern finds it here. Made on the thread's first use and freed at its end; found
// through the thread key, which costs little beside the match itself.
const ZANLikePattern& compiled(const KoString& pattern)
{
    constexpr size_t kept = 8;
    static KoThreadEnd end([](void* cache) { delete static_cast<CompiledCache*>(cache); });
    CompiledCache* own = end.own<CompiledCache>();
    if (!own)
        throw std::bad_alloc();
    CompiledCache& cache = *own;
    for (size_t i = 0; i < cache.size(); ++i) {
        if (cache[i].text == pattern) {
            if (i > 0)
                std::swap(cache[i], cache[0]);
            return cache[0].pattern;
        }
    }
    ZANLikePattern made(pattern);
    if (cache.size() == kept)
        cache.pop_back();
    cache.insert(cache.begin(), CompiledEntry{pattern, std::move(made)});
    return cache[0].pattern;
}

bool like(KoString text, KoString pattern)
{
    return compiled(pattern).matches(text);
}

// Like over a column: a constant pattern compiled once for the chunk (a mask that does not
// compile raises on every row, as each row's evaluation would), ASCII rows matched as their
// bytes; any other operands as the typed body takes them.
void likeColumn(const ZANColumnCall& call)
{
    const ZANTextOperand text(call, 0);
    const ZANTextOperand pattern(call, 1);
    auto* out = static_cast<uint8_t*>(call.result);
    if (!pattern.constant() || pattern.isUtf8()) {
        for (int32_t i = 0; i < call.rows; ++i) {
            if (call.active && !call.active[i])
                continue;
            try {
                out[i] = like(text.decoded(i), pattern.decoded(i));
                call.resultNulls[i] = 0;
            } catch (...) {
                call.raised(call, i);
            }
        }
        return;
    }
    std::optional<ZANLikePattern> compiledPattern;
    try {
        compiledPattern.emplace(pattern.text(0));
    } catch (...) {
        for (int32_t i = 0; i < call.rows; ++i) {
            if (!call.active || call.active[i])
                call.raised(call, i);
        }
        return;
    }
    const bool ascii = text.isUtf8() && text.allAscii(call.rows);
    for (int32_t i = 0; i < call.rows; ++i) {
        if (call.active && !call.active[i])
            continue;
        out[i] = ascii ? compiledPattern->matchesAscii(text.bytes(i), int(text.size(i)))
                       : compiledPattern->matches(text.decoded(i));
        call.resultNulls[i] = 0;
    }
}

constexpr ZANRow likeRow =
    ZANRow("Like", zanWithColumn(zanTyped<&like>(), &likeColumn, {zlText, zlText}, zlBoolean, true))
        .inCatalog("Compare operator")
        .describedAs("In a character field to retrieve column contains the corresponding substring (usually with a "
                     "wildcard) supports% and _ matching symbols (% match multiple characters _ matches a single "
                     "character)")
        .withPriority(10);

} // namespace

CZANLikeOperator::CZANLikeOperator() : CZANRowT(likeRow) {}
