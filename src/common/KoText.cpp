#include <zan/common/KoI18n.h>
#include <zan/common/KoText.h>
#include <zan/ZANException.h>

#include <QTextBoundaryFinder>

#include <QStringMatcher>

#include <algorithm>
#include <vector>

namespace {

inline bool isTrimmed(QChar c)
{
    // Covers the space and the control characters below it; a no-break space (160) is kept.
    return c.unicode() <= 32;
}

// The occurrences of one pattern, found in time linear in the text whatever the pattern: a
// short pattern through Qt's matcher (at most its length of comparisons a character), a long
// one by Knuth-Morris-Pratt, where a search that compares the whole window at every shift would
// take the text's length times the pattern's (a million 'a' against 'b' and 9,999 'a').
class TextSearch {
public:
    explicit TextSearch(const KoString& pattern) : m_pattern(pattern), m_matcher(pattern, Qt::CaseSensitive)
    {
        const int size = pattern.size();
        if (size <= kShortPattern)
            return;
        // m_border[i]: the length of the longest proper border of pattern[0..i].
        const QChar* p = pattern.constData();
        m_border.assign(size_t(size), 0);
        for (int i = 1, k = 0; i < size; ++i) {
            while (k > 0 && p[i] != p[k])
                k = m_border[size_t(k - 1)];
            if (p[i] == p[k])
                ++k;
            m_border[size_t(i)] = k;
        }
    }

    // The 0-based index of the first occurrence at or after from, or -1.
    int indexIn(const KoString& text, int from) const
    {
        if (m_border.empty())
            return m_matcher.indexIn(text, from);
        const QChar* t = text.constData();
        const QChar* p = m_pattern.constData();
        const int size = m_pattern.size();
        for (int i = from, k = 0; i < text.size(); ++i) {
            while (k > 0 && t[i] != p[k])
                k = m_border[size_t(k - 1)];
            if (t[i] == p[k] && ++k == size)
                return i - size + 1;
        }
        return -1;
    }

private:
    static constexpr int kShortPattern = 16;
    KoString m_pattern;
    QStringMatcher m_matcher;
    std::vector<int> m_border;
};

} // namespace

KoString trim(const KoString& text)
{
    int first = 0;
    int last = text.size();
    while (first < last && isTrimmed(text.at(first)))
        ++first;
    while (last > first && isTrimmed(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

KoString trimLeft(const KoString& text)
{
    int first = 0;
    while (first < text.size() && isTrimmed(text.at(first)))
        ++first;
    return text.mid(first);
}

KoString trimRight(const KoString& text)
{
    int last = text.size();
    while (last > 0 && isTrimmed(text.at(last - 1)))
        --last;
    return text.left(last);
}

int length(const KoString& text)
{
    return text.size();
}

int pos(const KoString& pattern, const KoString& text)
{
    if (pattern.isEmpty())
        return -1;
    return TextSearch(pattern).indexIn(text, 0);
}

KoString copy(const KoString& text, int index, int count)
{
    if (count < 1)
        return KoString();
    // A negative index becomes 0 without shortening count: copy("abcd", -2, 3) gives "abc", where
    // mid alone would give "a".
    return text.mid(std::max(index, 0), count);
}

KoString copyForDelphi(const KoString& text, int index, int count)
{
    return copy(text, index, count);
}

KoString quotedStr(const KoString& text, QChar quote)
{
    KoString result;
    result.reserve(text.size() + 2);
    result += quote;
    for (const QChar c : text) {
        result += c;
        if (c == quote)
            result += quote;
    }
    result += quote;
    return result;
}

// Only text that quotedStr could have written is dequoted: it opens and closes with the quote
// and every quote inside is doubled. Anything else is answered unchanged.
KoString dequotedStr(const KoString& text, QChar quote)
{
    const int size = text.size();
    // One quote character can't be both the opening and the closing one, hence the minimum of 2.
    if (size < 2 || text.at(0) != quote || text.at(size - 1) != quote)
        return text;
    KoString result;
    result.reserve(size - 2);
    for (int i = 1; i < size - 1; ++i) {
        const QChar c = text.at(i);
        if (c == quote) {
            // The closing quote can't serve as the second of a pair: 'a'' is returned unchanged,
            // while 'a''' gives a'.
            if (i + 1 >= size - 1 || text.at(i + 1) != quote)
                return text;
            ++i;
        }
        result += c;
    }
    return result;
}

KoString upperCase(const KoString& text)
{
    return text.toUpper();
}

KoString ansiUpperCase(const KoString& text)
{
    return text.toUpper();
}

KoString ansiLowerCase(const KoString& text)
{
    return text.toLower();
}

// Reverses the order of grapheme clusters, each kept as it stands: a surrogate pair, a base
// character with its combining marks or a flag sequence is not split.
KoString reverseString(const KoString& text)
{
    KoString result;
    result.reserve(text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    int end = text.size();
    while (end > 0) {
        const int start = finder.toPreviousBoundary();
        // Without an earlier boundary the rest is appended in one piece, which also guarantees
        // that the loop ends.
        if (start < 0 || start >= end) {
            result += text.leftRef(end);
            break;
        }
        result += text.midRef(start, end - start);
        end = start;
    }
    return result;
}

void checkTextLength(int64_t length)
{
    if (length > kMaxTextLength)
        throw KOLException(format(getKOLi18nStr("A text of %s characters is too long"), QString::number(length), QString()), -1);
}

// Two passes over the text: the occurrences counted, so that the result is made once at its
// final size, then the pieces copied into it.
KoString stringReplace(const KoString& text, const KoString& pattern, const KoString& replacement)
{
    if (pattern.isEmpty())
        return text;
    const TextSearch search(pattern);
    const int stride = pattern.size();
    int64_t count = 0;
    for (int at = search.indexIn(text, 0); at >= 0; at = search.indexIn(text, at + stride))
        ++count;
    if (count == 0)
        return text;
    const int64_t size = text.size() + count * (replacement.size() - stride);
    checkTextLength(size);
    KoString result(static_cast<int>(size), Qt::Uninitialized);
    QChar* out = result.data();
    int from = 0;
    for (int at = search.indexIn(text, 0); at >= 0; at = search.indexIn(text, at + stride)) {
        out = std::copy(text.constData() + from, text.constData() + at, out);
        out = std::copy(replacement.constData(), replacement.constData() + replacement.size(), out);
        from = at + stride;
    }
    std::copy(text.constData() + from, text.constData() + text.size(), out);
    return result;
}

bool containsText(const KoString& text, const KoString& part)
{
    return pos(ansiUpperCase(part), ansiUpperCase(text)) >= 0;
}
