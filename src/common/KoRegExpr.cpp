#include <zan/common/KoRegExpr.h>
#include <zan/common/KoI18n.h>
#include <zan/common/KoText.h>
#include <zan/ZANException.h>

#include <QCache>
#include <QRegularExpression>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

const char* const kInvalidRegExpr = "Invalid regular expression[%s]";
const char* const kRegExprLimit = "Regular expression[%s] exceeds the matching limit";

[[noreturn]] void raise(const char* key, const KoString& pattern)
{
    throw KOLException(format(getKOLi18nStr(key), pattern, QString()), -1);
}

// Compiled patterns by pattern text. A bound expression evaluates the same pattern every time,
// so compiling (and JIT-compiling) it once pays. The cache hands out copies, which share the
// compiled pattern; QRegularExpression guards its own lazy state, so copies may match in
// several threads at once. The lock only covers the cache itself.
QRegularExpression compiled(const KoString& pattern)
{
    static std::mutex lock;
    static QCache<KoString, QRegularExpression> cache(kRegExprCacheSize);
    {
        std::lock_guard<std::mutex> guard(lock);
        if (const QRegularExpression* found = cache.object(pattern))
            return *found;
    }
    auto* re = new QRegularExpression(pattern);
    if (re->isValid())
        re->optimize();
    const QRegularExpression result = *re;
    std::lock_guard<std::mutex> guard(lock);
    cache.insert(pattern, re);
    return result;
}

// One piece of a parsed replacement: literal text, or a group number (group < 0 for text).
struct Piece {
    int group;
    KoString text;
};

// Splits replacement into literal text and group references; groups is the pattern's capture
// count, so that $12 names group 12 only when it exists (else group 1 and the digit 2).
std::vector<Piece> parseReplacement(const KoString& replacement, int groups)
{
    std::vector<Piece> pieces;
    KoString literal;
    const int size = replacement.size();
    for (int i = 0; i < size; ++i) {
        const QChar c = replacement.at(i);
        if ((c == QLatin1Char('$') || c == QLatin1Char('\\')) && i + 1 < size) {
            const QChar next = replacement.at(i + 1);
            if (next == c) {
                literal += c;
                ++i;
                continue;
            }
            if (next.unicode() >= '0' && next.unicode() <= '9') {
                int group = next.unicode() - '0';
                int used = 1;
                if (i + 2 < size) {
                    const ushort u = replacement.at(i + 2).unicode();
                    if (u >= '0' && u <= '9' && group * 10 + (u - '0') <= groups) {
                        group = group * 10 + (u - '0');
                        used = 2;
                    }
                }
                if (!literal.isEmpty())
                    pieces.push_back({-1, literal});
                literal.clear();
                pieces.push_back({group, KoString()});
                i += used;
                continue;
            }
        }
        literal += c;
    }
    if (!literal.isEmpty())
        pieces.push_back({-1, literal});
    return pieces;
}

} // namespace

// Two steps: the matches are found and the result's length summed, then, once the length is
// known to be acceptable, the result is built in one allocation.
KoString regExprReplace(const KoString& text, const KoString& pattern, const KoString& replacement)
{
    const QRegularExpression re = compiled(pattern);
    if (!re.isValid())
        raise(kInvalidRegExpr, pattern);
    const std::vector<Piece> pieces = parseReplacement(replacement, re.captureCount());
    std::vector<int> groupPieces; // the pieces that are group references
    for (const Piece& piece : pieces) {
        if (piece.group >= 0 && piece.group <= re.captureCount())
            groupPieces.push_back(piece.group);
    }

    // Per match: its start and end, then the start and length of each referenced group.
    std::vector<int> spans;
    int64_t total = text.size();
    int copied = 0;
    QRegularExpressionMatchIterator it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        spans.push_back(m.capturedStart());
        spans.push_back(m.capturedEnd());
        total -= m.capturedLength();
        for (const Piece& piece : pieces) {
            if (piece.group < 0)
                total += piece.text.size();
        }
        for (const int group : groupPieces) {
            const int length = std::max(m.capturedLength(group), 0);
            spans.push_back(m.capturedStart(group));
            spans.push_back(length);
            total += length;
        }
        copied = m.capturedEnd();
    }
    // The iterator stops alike at the last match and at a match the engine gave up on; a
    // fresh search from where it stopped tells the two apart.
    if (!re.match(text, copied).isValid())
        raise(kRegExprLimit, pattern);
    if (spans.empty())
        return text;
    checkTextLength(total);

    KoString result;
    result.reserve(static_cast<int>(total));
    copied = 0;
    for (size_t k = 0; k < spans.size();) {
        const int start = spans[k];
        const int end = spans[k + 1];
        k += 2;
        result += text.midRef(copied, start - copied);
        for (const Piece& piece : pieces) {
            if (piece.group < 0) {
                result += piece.text;
            } else if (piece.group <= re.captureCount()) {
                if (spans[k] >= 0)
                    result += text.midRef(spans[k], spans[k + 1]);
                k += 2;
            }
        }
        copied = end;
    }
    result += text.midRef(copied);
    return result;
}
