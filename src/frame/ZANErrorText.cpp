/*
 * Measures text in display columns and builds the excerpt shown under an error: the faulty source
 * line with a caret line beneath it. Text is split into graphemes first, and both the measuring
 * and the caret placement add up the widths of that one list, so they agree on columns. The
 * excerpt is made in order: find the line around the position, locate the caret's grapheme, narrow
 * an overlong line to a window, then pad and underline.
 */
#include <zan/ZANErrorText.h>

#include <QStringView>
#include <QTextBoundaryFinder>
#include <QVector>

namespace {

// Columns of one grapheme: two for East Asian wide and fullwidth characters and for emoji,
// none for a cluster that starts with a mark or a format character.
int graphemeWidth(QStringView grapheme)
{
    if (grapheme.isEmpty())
        return 0;
    // The first code point decides for the whole cluster, so an emoji joined from several others
    // still counts as two columns, not two for each part.
    const char32_t c = grapheme.toUcs4().value(0);
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
        return 0;
    default:
        break;
    }
    // U+2764 alone is not in the table below and takes one column; followed by U+FE0F it takes
    // two.
    if (grapheme.contains(QChar(0xFE0F))) // emoji presentation
        return 2;
    static const struct {
        char32_t first, last;
    } wide[] = {
        {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},
        {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},
        {0x2693, 0x2693},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},
        {0x26CE, 0x26CE},   {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
        {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},
        {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},
        {0x27B0, 0x27B0},   {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},
        {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
        {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
        {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4}, {0x17000, 0x18AFF}, {0x1B000, 0x1B2FF},
        {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251},
        {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF},
        {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
    };
    // The ranges must stay ascending and disjoint: the search gives up at the first one that
    // starts beyond c, so an entry out of order could be missed. An 'A' (0x41) leaves at the first
    // entry.
    for (const auto& range : wide) {
        if (c < range.first)
            break;
        if (c <= range.last)
            return 2;
    }
    return 1;
}

// start and size count UTF-16 units of the text, width counts columns.
struct Grapheme {
    int start;
    int size;
    int width;
};

QVector<Grapheme> graphemesOf(const QString& text)
{
    QVector<Grapheme> result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int start = 0;
    // The finder answers -1 past the last boundary, so empty text gives no graphemes.
    for (int end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        const QStringView cluster = QStringView(text).mid(start, end - start);
        result.append({start, end - start, graphemeWidth(cluster)});
        start = end;
    }
    return result;
}

// The widest line shown under an error; a longer one is cut to a window around the caret.
constexpr int kCaretWindow = 80;

} // namespace

int zanDisplayWidth(const QString& text)
{
    int width = 0;
    for (const Grapheme& g : graphemesOf(text))
        width += g.width;
    return width;
}

QString zanCaretLines(const QString& text, int position)
{
    return zanCaretLines(text, position, 1);
}

QString zanCaretLines(const QString& text, int position, int length)
{
    position = qBound(0, position, int(text.size()));
    // The search starts before position, so a newline at position itself ends its line rather than
    // starting the next. In "ab\ncd", position 4 gives start 3 and caret 1.
    const int start = position > 0 ? text.lastIndexOf(QLatin1Char('\n'), position - 1) + 1 : 0;
    int end = text.indexOf(QLatin1Char('\n'), position);
    if (end < 0)
        end = text.size();
    QString line = text.mid(start, end - start);
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    // A position on the line break would lie past the end once the '\r' is chopped.
    const int caret = qMin(position - start, int(line.size()));

    const QVector<Grapheme> graphemes = graphemesOf(line);
    int caretAt = 0; // the grapheme the caret is under (graphemes.size() past the end)
    int caretColumn = 0;
    int total = 0;
    for (const Grapheme& g : graphemes) {
        // A position inside a cluster counts that cluster as passed, so the caret goes under the
        // next one.
        if (g.start < caret) {
            ++caretAt;
            caretColumn += g.width;
        }
        total += g.width;
    }
    // The graphemes [first, last) shown: all of them, or about kCaretWindow columns with the
    // caret some way in from the left.
    int first = 0;
    int last = graphemes.size();
    if (total > kCaretWindow) {
        int column = caretColumn;
        first = caretAt;
        // Up to half the window goes to the left of the caret, the remainder to the right: with
        // 200 narrow characters and the caret at 100, [60, 140) is shown.
        while (first > 0 && caretColumn - column + graphemes.at(first - 1).width <= kCaretWindow / 2) {
            --first;
            column -= graphemes.at(first).width;
        }
        int width = caretColumn - column;
        last = caretAt;
        while (last < graphemes.size() && width + graphemes.at(last).width <= kCaretWindow) {
            width += graphemes.at(last).width;
            ++last;
        }
    }
    const QString cutLeft = first > 0 ? QStringLiteral("...") : QString();
    const int from = first < graphemes.size() ? graphemes.at(first).start : line.size();
    const int to = last < graphemes.size() ? graphemes.at(last).start : line.size();
    QString shown = cutLeft + line.mid(from, to - from);
    if (to < line.size())
        shown += QStringLiteral("...");
    // The padding starts with the width of the left dots, which shift the shown text.
    QString pad(cutLeft.size(), QLatin1Char(' '));
    for (int i = first; i < caretAt; ++i) {
        const Grapheme& g = graphemes.at(i);
        // A tab is repeated as a tab, so that it advances the caret line just as it does the line
        // above.
        pad += line.at(g.start) == QLatin1Char('\t') ? QString(QLatin1Char('\t')) : QString(g.width, QLatin1Char(' '));
    }
    // The rest of the fault, as far as the line shows it.
    int under = 0;
    // The underline ends with the shown part, even where the fault runs on.
    for (int i = caretAt; i < last && graphemes.at(i).start < caret + length; ++i)
        under += graphemes.at(i).width;
    // The caret covers the first column: three narrow characters give "^~~". At the end of the
    // line under is 0 and the caret stands alone.
    return shown + QLatin1Char('\n') + pad + QLatin1Char('^') + QString(qMax(0, under - 1), QLatin1Char('~'));
}
