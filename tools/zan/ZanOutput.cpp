#include "ZanOutput.h"

#include "ZanHost.h"
#include "ZanTypes.h"

#include <zan/ZANLexical.h>
#include <zan/common/KoConvert.h>
#include <zan/common/KoI18n.h>
#include <zan/common/KoText.h>

#include <QHash>
#include <QTextBoundaryFinder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>
#include <QtMath>

#include <cstdio>

namespace T = ZANDataTypes;

namespace {

bool isInterfaceType(unsigned char type)
{
    return type == T::Interface || type == T::InterfaceList;
}

KoComPtr<IZANListData> listOf(IZANData* value)
{
    return KoComPtr<IZANData>(value).query<IZANListData>();
}

// Interface items have no text form: each is written as the word Interface (or Null).
QString interfaceListLiteral(IZANData* value)
{
    QStringList items;
    if (KoComPtr<IZANListData> list = listOf(value)) {
        for (int32_t i = 0; i < list->count(); ++i)
            items << (list->nullValues(i) ? QStringLiteral("Null") : QStringLiteral("Interface"));
    }
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// JSON text of one value, without the array around it that QJsonDocument needs.
QByteArray jsonText(const QJsonValue& value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QByteArray jsonNumber(double value)
{
    if (qIsNaN(value))
        return QByteArrayLiteral("\"NaN\"");
    if (qIsInf(value))
        return value > 0 ? QByteArrayLiteral("\"Infinity\"") : QByteArrayLiteral("\"-Infinity\"");
    return jsonText(value);
}

// Reads a non-null scalar value, and a non-null list item, through the typed getters.
struct ValueReader {
    IZANData* value;
    int32_t integer() const { return value->asInteger(); }
    int64_t int64() const { return value->asInt64(); }
    uint64_t uint64() const { return value->asUInt64(); }
    double real() const { return value->asFloat(); }
    bool boolean() const { return value->asBoolean(); }
    QString text() const { return value->asString(); }
    GUID guid() const { return value->asGUID(); }
    QByteArray bytes() const { return value->asVariant().toByteArray(); }
};

struct ItemReader {
    IZANListData* list;
    int32_t index;
    int32_t integer() const { return list->integerValues(index); }
    int64_t int64() const { return list->int64Values(index); }
    uint64_t uint64() const { return list->uint64Values(index); }
    double real() const { return list->floatValues(index); }
    bool boolean() const { return list->booleanValues(index); }
    QString text() const { return list->stringValues(index); }
    GUID guid() const { return list->GUIDValues(index); }
    QByteArray bytes() const { return {}; } // there are no Blob lists
};

// The 64-bit integers are written as their decimal digits rather than through QJsonValue,
// which holds numbers as doubles and would round anything beyond 2^53.
template <class Reader>
QByteArray jsonScalar(unsigned char type, const Reader& read)
{
    switch (type) {
    case T::Integer:
        return QByteArray::number(read.integer());
    case T::Int64:
        return QByteArray::number(qlonglong(read.int64()));
    case T::UInt64:
        return QByteArray::number(qulonglong(read.uint64()));
    case T::Float:
    case T::DateTime:
        return jsonNumber(read.real());
    case T::Boolean:
        return read.boolean() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    case T::String:
        return jsonText(read.text());
    case T::GUID:
        return jsonText(GUIDToStr(read.guid()));
    case T::Blob:
        return jsonText(QString::fromLatin1(read.bytes().toBase64()));
    default:
        return QByteArrayLiteral("null"); // an Interface has no JSON form
    }
}

QByteArray jsonValue(IZANData* value)
{
    if (value->isInvalid() || value->isNull())
        return QByteArrayLiteral("null");
    if (!value->isList())
        return jsonScalar(value->dataType(), ValueReader{value});
    QByteArray items;
    if (KoComPtr<IZANListData> list = listOf(value)) {
        const unsigned char itemType = zanItemType(value->dataType());
        for (int32_t i = 0; i < list->count(); ++i) {
            if (i > 0)
                items += ',';
            items += list->nullValues(i) ? QByteArrayLiteral("null") : jsonScalar(itemType, ItemReader{list, i});
        }
    }
    return '[' + items + ']';
}

// One compact JSON object whose members keep the order they are added in (QJsonObject would
// sort them); each member's value is given as JSON text.
class JsonObjectLine {
public:
    JsonObjectLine& add(const char* key, const QByteArray& json)
    {
        m_text += m_text.isEmpty() ? '{' : ',';
        m_text += jsonText(QLatin1String(key)) + ':' + json;
        return *this;
    }
    QByteArray text() const { return m_text.isEmpty() ? QByteArrayLiteral("{}") : m_text + '}'; }

private:
    QByteArray m_text;
};

QByteArray jsonBool(bool value)
{
    return value ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
}

// Kind words by node type; operator kinds (ZANFuncType) are the node types less 2.
const char* const kindWords[] = {"const", "var", "postfix", "prefix", "binary", "function"};

QString nodeKindWord(ZANNodeType type)
{
    return QLatin1String(type >= ntConst && type <= ntFunction ? kindWords[type] : kindWords[ntConst]);
}

QString funcKindWord(ZANFuncType type)
{
    return nodeKindWord(ZANNodeType(qBound<int>(ftLeftParamUnaryOperator, type, ftFunction) + ntLeftParamUnaryOperator));
}

// The operator or function object a node is bound to, held; null for a leaf.
KoComPtr<IZANCustomFunction> boundObject(IZANNode* node)
{
    KoComPtr<IZANNode> held(node);
    if (auto binary = held.query<IZANBinaryOperatorNode>())
        return KoComPtr<IZANCustomFunction>(binary->Operator(), true);
    if (auto unary = held.query<IZANUnaryOperatorNode>())
        return KoComPtr<IZANCustomFunction>(unary->Operator(), true);
    if (auto function = held.query<IZANFunctionNode>())
        return KoComPtr<IZANCustomFunction>(function->function(), true);
    return {};
}

// Collects each visited node with its depth; a node's depth is one more than its parent's,
// which the pre-order visit reports first.
class TreeCollector : public KoNoRefInterfaceObject, public IZANVisitNodeEvent {
public:
    struct Entry {
        KoComPtr<IZANNode> node;
        int depth;
    };

    KO_FORWARD_IUNKNOWN
    KoResult _QueryInterface(const GUID& iid, void** out) override
    {
        if (iid == IID_IZANVisitNodeEvent)
            return koAnswerInterface(static_cast<IZANVisitNodeEvent*>(this), out);
        return KoNoRefInterfaceObject::_QueryInterface(iid, out);
    }

    void onVisitNode(IZANNode* node, void*) override
    {
        KoComPtr<IZANNode> parent(node->parent(), true);
        const int depth = parent ? m_depths.value(parent.get()) + 1 : 0;
        m_depths.insert(node, depth);
        entries.append({KoComPtr<IZANNode>(node), depth});
    }

    QVector<Entry> entries;

private:
    QHash<IZANNode*, int> m_depths;
};

QVector<TreeCollector::Entry> preOrder(IZANParser* parser)
{
    TreeCollector collector;
    parser->visitNode(toPreOrder, &collector, nullptr);
    return collector.entries;
}

// For an operator or function, the result type of the overload it is bound to.
unsigned char shownType(IZANNode* node)
{
    const KoComPtr<IZANCustomFunction> bound = boundObject(node);
    return bound ? bound->resultDataType() : node->dataType();
}

// Columns of one grapheme: two for East Asian wide and fullwidth characters and for emoji,
// none for a cluster that starts with a mark or a format character.
int graphemeWidth(QStringView grapheme)
{
    if (grapheme.isEmpty())
        return 0;
    const char32_t c = grapheme.toUcs4().value(0);
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
        return 0;
    default:
        break;
    }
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
    for (const auto& range : wide) {
        if (c < range.first)
            break;
        if (c <= range.last)
            return 2;
    }
    return 1;
}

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
    for (int end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        const QStringView cluster = QStringView(text).mid(start, end - start);
        result.append({start, end - start, graphemeWidth(cluster)});
        start = end;
    }
    return result;
}

// The widest line shown under an error; a longer one is cut to a window around the caret.
constexpr int kCaretWindow = 80;

// What the listings show of one registered object.
struct FunctionRow {
    QString name;
    QString alias;
    QString kind;
    int priority;
    QString catalog;
    QString parameters;
    QString description;
    unsigned char resultType;
    bool isAbstract;
};

FunctionRow rowOf(IZANCustomFunction* function)
{
    KoComPtr<IZANFunction> asFunction = KoComPtr<IZANCustomFunction>(function).query<IZANFunction>();
    return {function->name(),
            function->aliasName(),
            funcKindWord(function->funcType()),
            function->priority(),
            function->catalog(),
            asFunction ? asFunction->paramProposal() : QString(),
            function->description(),
            function->resultDataType(),
            function->isAbstract()};
}

} // namespace

QString zanLiteral(IZANData* value)
{
    if (value->isInvalid())
        return QStringLiteral("Invalid");
    // What no constant can hold has a word of its own; a Blob reads as quoted text.
    if (!value->isNull()) {
        switch (value->dataType()) {
        case T::Interface:
            return QStringLiteral("Interface");
        case T::InterfaceList:
            return interfaceListLiteral(value);
        case T::Blob:
            return quotedStr(value->asString(), QLatin1Char('\''));
        default:
            break;
        }
    }
    return zanLiteralOf(value);
}

QString zanResultText(IZANData* value)
{
    return zanLiteral(value) + QStringLiteral(" : ") + zanTypeWord(value->dataType());
}

QString zanRawText(IZANData* value)
{
    if (value->isInvalid())
        return QStringLiteral("Invalid");
    if (value->isNull())
        return QString();
    switch (value->dataType()) {
    case T::Interface:
        return QStringLiteral("Interface");
    case T::InterfaceList:
        return interfaceListLiteral(value).mid(1).chopped(1);
    default:
        return value->asString();
    }
}

QByteArray zanResultJson(IZANData* value)
{
    const unsigned char type = value->dataType();
    const bool readable = !value->isInvalid() && !value->isNull() && !isInterfaceType(type);
    return JsonObjectLine()
        .add("type", jsonText(zanTypeWord(type)))
        .add("typeId", QByteArray::number(type))
        .add("null", jsonBool(value->isNull()))
        .add("invalid", jsonBool(value->isInvalid()))
        .add("value", jsonValue(value))
        .add("text", jsonText(readable ? value->asString() : QString()))
        .text();
}

int zanDisplayWidth(const QString& text)
{
    int width = 0;
    for (const Grapheme& g : graphemesOf(text))
        width += g.width;
    return width;
}

QString zanCaretLines(const QString& text, int position)
{
    position = qBound(0, position, int(text.size()));
    const int start = position > 0 ? text.lastIndexOf(QLatin1Char('\n'), position - 1) + 1 : 0;
    int end = text.indexOf(QLatin1Char('\n'), position);
    if (end < 0)
        end = text.size();
    QString line = text.mid(start, end - start);
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    const int caret = qMin(position - start, int(line.size()));

    const QVector<Grapheme> graphemes = graphemesOf(line);
    int caretAt = 0; // the grapheme the caret is under (graphemes.size() past the end)
    int caretColumn = 0;
    int total = 0;
    for (const Grapheme& g : graphemes) {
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
    QString pad(cutLeft.size(), QLatin1Char(' '));
    for (int i = first; i < caretAt; ++i) {
        const Grapheme& g = graphemes.at(i);
        pad += line.at(g.start) == QLatin1Char('\t') ? QString(QLatin1Char('\t')) : QString(g.width, QLatin1Char(' '));
    }
    return shown + QLatin1Char('\n') + pad + QLatin1Char('^');
}

QString zanErrorText(const KOLException& error, const QString& expression)
{
    const QString text = QStringLiteral("error: ") + error.message;
    if (error.code < 0)
        return text;
    return text + QLatin1Char('\n') + zanCaretLines(expression, error.code);
}

QString zanErrorHint(const KOLException& error, const QString& expression)
{
    if (error.code < 0)
        return QString();
    static const QStringList comparisons{QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("<"),
                                         QStringLiteral(">"),  QStringLiteral("<="), QStringLiteral(">="),
                                         QStringLiteral("In"), QStringLiteral("Is"), QStringLiteral("Like")};
    static const QStringList logicals{QStringLiteral("And"), QStringLiteral("Or"), QStringLiteral("Xor"),
                                      QStringLiteral("&&"), QStringLiteral("||")};
    KoComPtr<IZANParser> parser;
    try {
        parser = KoComPtr<IZANParser>(zanEngine()->createParser(), true);
        parser->setExpression(expression, nullptr, nullptr, nullptr, nullptr, nullptr);
    } catch (const KOLException&) {
        return QString(); // only an expression that parses has a grouping to explain
    }
    for (const TreeCollector::Entry& entry : preOrder(parser)) {
        IZANNode* node = entry.node.get();
        KoComPtr<IZANNode> parent(node->parent(), true);
        if (node->nodeType() != ntBinaryOperator || !parent || parent->nodeType() != ntBinaryOperator)
            continue;
        const QString logical = node->token();
        const QString comparison = parent->token();
        if (!logicals.contains(logical, Qt::CaseInsensitive) || !comparisons.contains(comparison, Qt::CaseInsensitive))
            continue;
        if (node->expression(nullptr, nullptr).startsWith(QLatin1Char('(')))
            continue; // grouped as written
        return QStringLiteral("\nhint: %1 binds tighter than %2 in this language; put each comparison in "
                              "parentheses: (a %2 b) %1 (c %2 d)")
            .arg(logical, comparison);
    }
    return QString();
}

QByteArray zanErrorJson(const KOLException& error)
{
    return JsonObjectLine()
        .add("error", jsonText(error.message))
        .add("position", QByteArray::number(error.code < 0 ? -1 : error.code))
        .text();
}

QByteArray zanUsageErrorJson(const QString& fault, const QString& usage)
{
    return JsonObjectLine()
        .add("error", jsonText(fault))
        .add("position", QByteArrayLiteral("-1"))
        .add("usage", jsonText(usage))
        .text();
}

QString zanTreeText(IZANParser* parser)
{
    QStringList lines;
    for (const TreeCollector::Entry& entry : preOrder(parser)) {
        IZANNode* node = entry.node.get();
        lines << QString(2 * entry.depth, QLatin1Char(' ')) + nodeKindWord(node->nodeType()) + QLatin1Char(' ')
                + node->token() + QStringLiteral(" : ") + zanTypeWord(shownType(node));
    }
    return lines.join(QLatin1Char('\n'));
}

QByteArray zanTreeJson(IZANParser* parser, const std::function<int(IZANNode*)>& positionOf)
{
    // Pre-order with depths: a node at depth d first closes the objects opened at depth d and
    // deeper; a closed object before it is its elder sibling.
    QByteArray text;
    int open = 0;
    for (const TreeCollector::Entry& entry : preOrder(parser)) {
        for (; open > entry.depth; --open)
            text += "]}";
        if (text.endsWith('}'))
            text += ',';
        IZANNode* node = entry.node.get();
        const unsigned char type = shownType(node);
        text += JsonObjectLine()
                    .add("kind", jsonText(nodeKindWord(node->nodeType())))
                    .add("token", jsonText(node->token()))
                    .add("type", jsonText(zanTypeWord(type)))
                    .add("typeId", QByteArray::number(type))
                    .add("position", QByteArray::number(positionOf(node)))
                    .add("children", "[")
                    .text()
                    .chopped(1); // the object stays open for its children
        ++open;
    }
    for (; open > 0; --open)
        text += "]}";
    return text;
}

KOLVector<KoComPtr<IZANCustomFunction>> zanListedFunctions(const QString& name, const QString& catalog,
                                                           bool byCatalog)
{
    KoComPtr<IZANFunctionCenter> center(zanEngine()->functionCenter(), true);
    KOLVector<KoComPtr<IZANCustomFunction>> listed;
    for (const KoComPtr<IZANCustomFunction>& function : zanRegisteredFunctions(center)) {
        const bool named = name.isEmpty() || name.compare(function->name(), Qt::CaseInsensitive) == 0
            || name.compare(function->aliasName(), Qt::CaseInsensitive) == 0;
        if (named && (!byCatalog || catalog.compare(function->catalog(), Qt::CaseInsensitive) == 0))
            listed.append(function);
    }
    if (listed.isEmpty()) {
        const QString what = name.isEmpty() ? QString() : QStringLiteral(" named '%1'").arg(name);
        const QString where = byCatalog ? QStringLiteral(" in catalog '%1'").arg(catalog) : QString();
        zanError(QStringLiteral("No operator or function%1 is registered%2").arg(what, where));
    }
    return listed;
}

QString zanFunctionsText(const KOLVector<KoComPtr<IZANCustomFunction>>& functions)
{
    QVector<QStringList> table{{QStringLiteral("NAME"), QStringLiteral("KIND"), QStringLiteral("PRIORITY"),
                                QStringLiteral("RESULT"), QStringLiteral("ALIAS"), QStringLiteral("CATALOG"),
                                QStringLiteral("PARAMETERS"), QStringLiteral("DESCRIPTION")}};
    auto orDash = [](const QString& text) { return text.isEmpty() ? QStringLiteral("-") : text; };
    for (const KoComPtr<IZANCustomFunction>& function : functions) {
        const FunctionRow row = rowOf(function);
        table.append({row.name, row.kind, QString::number(row.priority), zanTypeWord(row.resultType),
                      orDash(row.alias), orDash(row.catalog), orDash(row.parameters), orDash(row.description)});
    }
    // Every column but the last padded to its widest cell.
    QVector<int> widths(table.first().size(), 0);
    for (const QStringList& line : table) {
        for (int i = 0; i < line.size(); ++i)
            widths[i] = qMax(widths[i], zanDisplayWidth(line.at(i)));
    }
    QStringList lines;
    for (const QStringList& line : table) {
        QString text;
        for (int i = 0; i < line.size(); ++i)
            text += i + 1 < line.size()
                ? line.at(i) + QString(widths[i] + 2 - zanDisplayWidth(line.at(i)), QLatin1Char(' '))
                : line.at(i);
        lines << text;
    }
    return lines.join(QLatin1Char('\n'));
}

QByteArray zanFunctionsJson(const KOLVector<KoComPtr<IZANCustomFunction>>& functions)
{
    QByteArrayList objects;
    for (const KoComPtr<IZANCustomFunction>& function : functions) {
        const FunctionRow row = rowOf(function);
        objects << JsonObjectLine()
                       .add("name", jsonText(row.name))
                       .add("alias", jsonText(row.alias))
                       .add("kind", jsonText(row.kind))
                       .add("priority", QByteArray::number(row.priority))
                       .add("catalog", jsonText(row.catalog))
                       .add("parameters", jsonText(row.parameters))
                       .add("description", jsonText(row.description))
                       .add("resultType", jsonText(zanTypeWord(row.resultType)))
                       .add("resultTypeId", QByteArray::number(row.resultType))
                       .add("abstract", jsonBool(row.isAbstract))
                       .text();
    }
    return objects.isEmpty() ? QByteArrayLiteral("[]") : "[\n" + objects.join(",\n") + "\n]";
}

bool zanIsOutOfMemory(const KOLException& error)
{
    return error.message == getVUNi18nStr("Out of memory") || error.message == QLatin1String("Out of memory");
}

int zanErrorStatus(const KOLException& error)
{
    return zanIsOutOfMemory(error) ? zanOutOfMemoryStatus : 1;
}

void zanWriteLine(FILE* stream, const QByteArray& text)
{
    std::fwrite(text.constData(), 1, size_t(text.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

void zanWriteLine(FILE* stream, const QString& text)
{
    zanWriteLine(stream, text.toUtf8());
}
