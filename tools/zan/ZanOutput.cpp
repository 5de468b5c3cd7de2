/*
 * Turns the engine's values, errors, syntax trees and registered functions into the text and JSON
 * the tool prints. A value passes the invalid and null tests before a typed getter reads it, and
 * single values and list items share one JSON switch. JSON objects are put together as bytes in
 * the order of the add calls, with strings quoted by Qt. Both tree writers work from one pre-order
 * list of nodes with depths, and both function writers from one listing record. No state is kept
 * between calls.
 */
#include "ZanOutput.h"

#include "ZanHost.h"
#include "ZanI18n.h"
#include "ZanTypes.h"

#include <zan/ZANDiagnostics.h>
#include <zan/ZANLexical.h>
#include <zan/common/KoConvert.h>
#include <zan/common/KoText.h>

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>
#include <QtMath>

#include <algorithm>
#include <cstdio>

namespace T = ZANDataTypes;

namespace {

bool isInterfaceType(unsigned char type)
{
    return type == T::Interface || type == T::InterfaceList;
}

// Null when the value does not offer the list interface; the callers test for that and then write
// an empty list.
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
    // The string a is serialized as ["a"], five bytes; taking 5 - 2 = 3 bytes from index 1 leaves
    // "a" with its quotes. Escaping is thus left to Qt.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QByteArray jsonNumber(double value)
{
    // JSON has no number for NaN or the infinities, and Qt would write them as null, just like a
    // null value. They go out as strings, so a reader must expect a number or a string here.
    if (qIsNaN(value))
        return QByteArrayLiteral("\"NaN\"");
    if (qIsInf(value))
        return value > 0 ? QByteArrayLiteral("\"Infinity\"") : QByteArrayLiteral("\"-Infinity\"");
    return jsonText(value);
}

// Reads a non-null scalar value, and a non-null list item, through the typed getters.
struct ValueReader {
    // The member names match those of ItemReader, which is all jsonScalar asks of its Reader. The
    // pointer is borrowed: a reader must not outlive its value.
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
    // Borrowed as well. The index must lie below count() and the item must not be null; jsonValue
    // checks both before it reads.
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
    // The type picks the getter, so it must describe what the reader points at: the value's own
    // type for a ValueReader, the item type for an ItemReader.
    switch (type) {
    case T::Integer:
        return QByteArray::number(read.integer());
    case T::Int64:
        return QByteArray::number(qlonglong(read.int64()));
    case T::UInt64:
        return QByteArray::number(qulonglong(read.uint64()));
    case T::Float:
    // A DateTime goes out as the floating-point number behind it; zanResultJson adds its asString
    // form in the text member.
    case T::DateTime:
        return jsonNumber(read.real());
    case T::Boolean:
        return read.boolean() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    case T::String:
        return jsonText(read.text());
    case T::GUID:
        return jsonText(GUIDToStr(read.guid()));
    case T::Blob:
        // Base64 is plain ASCII, so the step through Latin-1 loses nothing.
        return jsonText(QString::fromLatin1(read.bytes().toBase64()));
    default:
        return QByteArrayLiteral("null"); // an Interface has no JSON form
    }
}

QByteArray jsonValue(IZANData* value)
{
    // The readers expect a value that is there, so both cases leave here. They look alike in this
    // text; zanResultJson tells them apart with its null and invalid members.
    if (value->isInvalid() || value->isNull())
        return QByteArrayLiteral("null");
    if (!value->isList())
        return jsonScalar(value->dataType(), ValueReader{value});
    QByteArray items;
    if (KoComPtr<IZANListData> list = listOf(value)) {
        // dataType names the list type, for which jsonScalar has no case; the getter is picked by
        // the type of the items.
        const unsigned char itemType = zanItemType(value->dataType());
        for (int32_t i = 0; i < list->count(); ++i) {
            if (i > 0)
                items += ',';
            // A null item keeps its place, so positions still match the list: 1, null, 3 gives
            // [1,null,3].
            items += list->nullValues(i) ? QByteArrayLiteral("null") : jsonScalar(itemType, ItemReader{list, i});
        }
    }
    return '[' + items + ']';
}

// One compact JSON object whose members keep the order they are added in (QJsonObject would
// sort them); each member's value is given as JSON text.
class JsonObjectLine {
public:
    // The json text is put in unchecked, so it must be complete. The one exception is zanTreeJson,
    // which passes an open bracket and closes it itself later.
    JsonObjectLine& add(const char* key, const QByteArray& json)
    {
        // An empty m_text means that no member was added yet: the first add writes the opening
        // brace, later ones a comma.
        m_text += m_text.isEmpty() ? '{' : ',';
        m_text += jsonText(QLatin1String(key)) + ':' + json;
        return *this;
    }
    // The closing brace goes on a copy, so members can still be added after this call.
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
    // The table is indexed by node type and must keep the order of ZANNodeType from ntConst to
    // ntFunction. A type outside that range reads as const instead of reaching past the table.
    return QLatin1String(type >= ntConst && type <= ntFunction ? kindWords[type] : kindWords[ntConst]);
}

QString funcKindWord(ZANFuncType type)
{
    // Clamped first, then shifted: kind 0 becomes node type 2, postfix, and kind 3 becomes 5,
    // function. A kind out of range ends up at the nearer end.
    return nodeKindWord(ZANNodeType(qBound<int>(ftLeftParamUnaryOperator, type, ftFunction) + ntLeftParamUnaryOperator));
}

// The operator or function object a node is bound to, held; null for a leaf.
KoComPtr<IZANCustomFunction> boundObject(IZANNode* node)
{
    KoComPtr<IZANNode> held(node);
    // The three node interfaces are tried in turn, and the first one the node answers decides.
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
        // Held, so that the list can still be used once the visit is over and the collector is
        // gone.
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
        // Relies on the parent having been visited: were it missing from the hash, value() would
        // return 0 and the node would get depth 1 wherever it stands.
        const int depth = parent ? m_depths.value(parent.get()) + 1 : 0;
        // Kept for the node's children, which look it up by this pointer. The entry appended next
        // holds the node, so its address cannot pass to another node while the collector lives.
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
    // Any other visiting order would break the depth lookup in onVisitNode. The null argument is
    // the user pointer, which the collector ignores.
    parser->visitNode(toPreOrder, &collector, nullptr);
    return collector.entries;
}

// For an operator or function, the result type of the overload it is bound to.
unsigned char shownType(IZANNode* node)
{
    const KoComPtr<IZANCustomFunction> bound = boundObject(node);
    // A node with nothing bound to it has no object to ask and shows its own type.
    return bound ? bound->resultDataType() : node->dataType();
}

// What the listings show of one registered object.
struct FunctionListing {
    QString name;
    QString alias;
    QString kind;
    int priority;
    QString signature;
    QString catalog;
    QString parameters;
    QString description;
    unsigned char resultType;
    bool isAbstract;
};

// Fills the record by position, so a new field must go in at the same place here and in
// FunctionListing. The table and the JSON both read objects through this function and so show the
// same facts.
FunctionListing listingOf(IZANCustomFunction* function)
{
    // Null for an object without the function interface; its parameters then stay empty.
    KoComPtr<IZANFunction> asFunction = KoComPtr<IZANCustomFunction>(function).query<IZANFunction>();
    return {function->name(),
            function->aliasName(),
            funcKindWord(function->funcType()),
            function->priority(),
            zanSignatureOf(function),
            function->catalog(),
            asFunction ? asFunction->paramProposal() : QString(),
            function->description(),
            function->resultDataType(),
            function->isAbstract()};
}

} // namespace

QString zanLiteral(IZANData* value)
{
    // Settled first, so that the type is looked at only for a valid value. Null values skip the
    // switch below and get their wording from zanLiteralOf, whatever their type.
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
    // If the 32-bit reading is 1 while the 64 bits hold 4294967297, " (holds 4294967297)" is added
    // below; if both readings agree, nothing is. Null and invalid values are ruled out before
    // either number is read.
    QString text = zanLiteral(value) + QStringLiteral(" : ") + zanDataTypeName(value->dataType());
    // An Integer keeps 64 bits; what its 32-bit reading leaves out is worth saying.
    if (value->dataType() == T::Integer && !value->isNull() && !value->isInvalid()
        && value->asInt64() != int64_t(value->asInteger()))
        text += QLatin1Char(' ') + zanTr("(holds %1)").arg(value->asInt64());
    return text;
}

QString zanRawText(IZANData* value)
{
    if (value->isInvalid())
        return QStringLiteral("Invalid");
    // Printed as an empty line, which is also what an empty String gives; the raw form does not
    // tell the two apart.
    if (value->isNull())
        return QString();
    QString text;
    switch (value->dataType()) {
    case T::Interface:
        return QStringLiteral("Interface");
    case T::InterfaceList:
        // The literal comes with its brackets even when the list is empty, so cutting one
        // character at each end always fits. The words Interface and Null need no escaping, hence
        // the early return.
        return interfaceListLiteral(value).mid(1).chopped(1);
    default:
        text = value->asString();
        break;
    }
    // Backslashes must be doubled first. A line feed becomes a backslash and an n; doubling after
    // that would double this backslash too, and the line feed could no longer be told from a real
    // backslash followed by n.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return text;
}

QByteArray zanResultJson(IZANData* value)
{
    const unsigned char type = value->dataType();
    // asString is called only for a value that has a text. Otherwise the text member is an empty
    // string, and type, null and invalid say why.
    const bool readable = !value->isInvalid() && !value->isNull() && !isInterfaceType(type);
    return JsonObjectLine()
        .add("type", jsonText(zanDataTypeName(type)))
        .add("typeId", QByteArray::number(type))
        .add("null", jsonBool(value->isNull()))
        .add("invalid", jsonBool(value->isInvalid()))
        .add("value", jsonValue(value))
        .add("text", jsonText(readable ? value->asString() : QString()))
        .text();
}

QByteArray zanErrorJson(const KOLException& error, int line)
{
    // Either cast gives null for an error of another class. Without a diagnostic the object ends
    // after the message, position and line.
    const auto* diagnostic = dynamic_cast<const ZANDiagnosticException*>(&error);
    const auto* engineError = dynamic_cast<const ZANException*>(&error);
    // A code of 7 gives position 7. A code of -1 falls back to the engine's own position, say 4,
    // and on any other exception to -1.
    const int position = error.code >= 0 ? error.code : engineError ? engineError->position : -1;
    JsonObjectLine object;
    object.add("error", jsonText(error.message)).add("position", QByteArray::number(position));
    // The default of -1 leaves the member out, so a reader must treat line as optional.
    if (line >= 0)
        object.add("line", QByteArray::number(line));
    if (!diagnostic)
        return object.text();
    // Indexed by the number of diagnostic->kind, so the words must stand in the order of that
    // enumeration. A new kind needs its word here and a higher bound in place of the 8 below;
    // until then it is reported as other.
    static const char* const kinds[] = {"other",     "unknownFunction", "undefinedVariable", "noMatchingOverload",
                                        "operatorExpected", "emptyGroup", "unclosedLiteral", "invalidDateTime"};
    const int kind = int(diagnostic->kind);
    QJsonArray types;
    for (unsigned char type : diagnostic->operandTypes)
        types.append(zanDataTypeName(type));
    return object.add("kind", jsonText(QLatin1String(kind >= 0 && kind < 8 ? kinds[kind] : kinds[0])))
        .add("length", QByteArray::number(diagnostic->length))
        .add("suggestions", QJsonDocument(QJsonArray::fromStringList(diagnostic->suggestions)).toJson(QJsonDocument::Compact))
        .add("operandTypes", QJsonDocument(types).toJson(QJsonDocument::Compact))
        .add("overloads", QJsonDocument(QJsonArray::fromStringList(diagnostic->overloads)).toJson(QJsonDocument::Compact))
        .add("hints", QJsonDocument(QJsonArray::fromStringList(diagnostic->hints)).toJson(QJsonDocument::Compact))
        .text();
}

QByteArray zanUsageErrorJson(const QString& fault, const QString& usage)
{
    // Begins with the same two members as zanErrorJson, so a reader can take the message and
    // position from either.
    return JsonObjectLine()
        .add("error", jsonText(fault))
        .add("position", QByteArrayLiteral("-1"))
        .add("usage", jsonText(usage))
        .text();
}

// Deeper nodes than this are indented as deep as this and numbered with their depth, so that
// the text of a long chain grows with its nodes, not with the square of its depth.
constexpr int treeIndentLimit = 40;

QString zanTreeText(IZANParser* parser)
{
    QStringList lines;
    for (const TreeCollector::Entry& entry : preOrder(parser)) {
        IZANNode* node = entry.node.get();
        // Depth 3 is indented by 6 spaces and depth 40 by 80; depth 41 keeps the 80 and gets [41]
        // before its kind.
        QString indent(2 * std::min(entry.depth, treeIndentLimit), QLatin1Char(' '));
        if (entry.depth > treeIndentLimit)
            indent += QStringLiteral("[%1] ").arg(entry.depth);
        lines << indent + nodeKindWord(node->nodeType()) + QLatin1Char(' ') + node->token() + QStringLiteral(" : ")
                + zanDataTypeName(shownType(node));
    }
    return lines.join(QLatin1Char('\n'));
}

QByteArray zanTreeJson(IZANParser* parser, const std::function<int(IZANNode*)>& positionOf)
{
    // Pre-order with depths: a node at depth d first closes the objects opened at depth d and
    // deeper; a closed object before it is its elder sibling.
    QByteArray text;
    // How many objects still have their children array open. After each node it is that node's
    // depth plus one.
    int open = 0;
    for (const TreeCollector::Entry& entry : preOrder(parser)) {
        // For depths 0, 1, 2, 1: before the last node open is 3, so two rounds close the nodes at
        // depths 2 and 1 and leave the root open.
        for (; open > entry.depth; --open)
            text += "]}";
        // A first child follows the opening bracket of its parent's array instead, and so gets no
        // comma.
        if (text.endsWith('}'))
            text += ',';
        IZANNode* node = entry.node.get();
        const unsigned char type = shownType(node);
        // The children member is given only its opening bracket, so the object's text ends in [}
        // and cutting the last byte leaves the array ready for child objects.
        text += JsonObjectLine()
                    .add("kind", jsonText(nodeKindWord(node->nodeType())))
                    .add("token", jsonText(node->token()))
                    .add("type", jsonText(zanDataTypeName(type)))
                    .add("typeId", QByteArray::number(type))
                    .add("position", QByteArray::number(positionOf(node)))
                    .add("children", "[")
                    .text()
                    .chopped(1); // the object stays open for its children
        ++open;
    }
    // What is still open is the path from the root to the last node. Without any node the text
    // stays empty.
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
        // An empty name lets every object through; otherwise the whole name or alias must match,
        // not a part of it.
        const bool named = name.isEmpty() || name.compare(function->name(), Qt::CaseInsensitive) == 0
            || name.compare(function->aliasName(), Qt::CaseInsensitive) == 0;
        // The catalog counts only when byCatalog is set. An empty one then selects the objects
        // without a catalog, not all of them.
        if (named && (!byCatalog || catalog.compare(function->catalog(), Qt::CaseInsensitive) == 0))
            listed.append(function);
    }
    // Raising here means that a caller which gets a list back has at least one entry in it.
    if (listed.isEmpty()) {
        const QString what = name.isEmpty() ? QString() : zanTr(" named '%1'").arg(name);
        const QString where = byCatalog ? zanTr(" in catalog '%1'").arg(catalog) : QString();
        // One arg call fills %1 and %2 in a single pass. With two calls, a %2 inside the name
        // asked for would be replaced as well.
        zanError(zanTr("No operator or function%1 is registered%2").arg(what, where));
    }
    return listed;
}

QString zanFunctionsText(const KOLVector<KoComPtr<IZANCustomFunction>>& functions)
{
    // The header is measured and padded like any other row. Every row needs the same nine cells,
    // since widths is sized by this one.
    QVector<QStringList> table{{QStringLiteral("NAME"), QStringLiteral("KIND"), QStringLiteral("PRIORITY"),
                                QStringLiteral("SIGNATURE"), QStringLiteral("RESULT"), QStringLiteral("ALIAS"),
                                QStringLiteral("CATALOG"), QStringLiteral("PARAMETERS"), QStringLiteral("DESCRIPTION")}};
    auto orDash = [](const QString& text) { return text.isEmpty() ? QStringLiteral("-") : text; };
    for (const KoComPtr<IZANCustomFunction>& function : functions) {
        const FunctionListing listing = listingOf(function);
        // A family base registered without a name, which nothing calls.
        const bool base = listing.name.isEmpty();
        table.append({base ? zanTr("(base)") : listing.name, listing.kind, QString::number(listing.priority), orDash(listing.signature),
                      zanDataTypeName(listing.resultType), orDash(listing.alias), orDash(listing.catalog), orDash(listing.parameters),
                      base ? zanTr("a family's base class, registered without a name; never called")
                           : orDash(listing.description)});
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
        // With a widest cell of 12, a cell of 4 gets 12 + 2 - 4 = 10 spaces and the widest gets 2.
        // The last column is not padded, so lines do not end in filler.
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
        // Unlike in the table, empty fields stay empty here: a family base shows an empty name,
        // and no dash is put in.
        const FunctionListing listing = listingOf(function);
        objects << JsonObjectLine()
                       .add("name", jsonText(listing.name))
                       .add("alias", jsonText(listing.alias))
                       .add("kind", jsonText(listing.kind))
                       .add("priority", QByteArray::number(listing.priority))
                       .add("signature", jsonText(listing.signature))
                       .add("catalog", jsonText(listing.catalog))
                       .add("parameters", jsonText(listing.parameters))
                       .add("description", jsonText(listing.description))
                       .add("resultType", jsonText(zanDataTypeName(listing.resultType)))
                       .add("resultTypeId", QByteArray::number(listing.resultType))
                       .add("abstract", jsonBool(listing.isAbstract))
                       .text();
    }
    return objects.isEmpty() ? QByteArrayLiteral("[]") : "[\n" + objects.join(",\n") + "\n]";
}

void zanWriteLine(FILE* stream, const QByteArray& text)
{
    // Written by length, so a zero byte inside the text does not end it early.
    std::fwrite(text.constData(), 1, size_t(text.size()), stream);
    std::fputc('\n', stream);
    // Flushed line by line, so that a program reading from a pipe gets each line at once, and
    // output and errors keep their order when both go to the same place.
    std::fflush(stream);
}

void zanWriteLine(FILE* stream, const QString& text)
{
    zanWriteLine(stream, text.toUtf8());
}
