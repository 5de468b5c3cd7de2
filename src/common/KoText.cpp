/*
 * Text helpers on KoString with zero-based positions, where -1 means not found. They return new
 * text and leave their arguments alone; containsText builds on the case-sensitive pos by
 * upper-casing both sides. When a replacement would lengthen the text, stringReplace works out the
 * new length first and has checkTextLength throw before anything is built.
 */
#include <zan/common/KoI18n.h>
#include <zan/common/KoText.h>
#include <zan/ZANException.h>

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

inline bool isTrimmed(QChar c)
{
    // Covers the space and the control characters below it; a no-break space (160) is kept.
    return c.unicode() <= 32;
}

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
    // indexOf would find an empty pattern at 0; here it is never found, so containsText with an
    // empty part is false.
    if (pattern.isEmpty())
        return -1;
    return text.indexOf(pattern, 0, Qt::CaseSensitive);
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

KoString stringReplace(const KoString& text, const KoString& pattern, const KoString& replacement)
{
    if (pattern.isEmpty())
        return text;
    // Only growth needs the check: 3 matches of a 2-character pattern replaced by 5 characters
    // take a text of 10 to 10 + 3 * 3 = 19. The product is computed in 64 bits, so it can't
    // overflow an int.
    if (replacement.size() > pattern.size())
        checkTextLength(text.size() + int64_t(text.count(pattern)) * (replacement.size() - pattern.size()));
    KoString result = text;
    return result.replace(pattern, replacement, Qt::CaseSensitive);
}

bool containsText(const KoString& text, const KoString& part)
{
    return pos(ansiUpperCase(part), ansiUpperCase(text)) >= 0;
}
