/*
 * Turns textual declarations into typed values and serves them to the engine through callbacks. A
 * parsed declaration goes to declare, which reads its text into a slot; parse then hands the host
 * itself to the parser, so binding asks onQueryVarDataType and evaluation asks onQueryVarValue,
 * both going from node to slot through find. Variables must be declared before the text that names
 * them is bound, since binding fixes their types. Plug-ins and functions without a body go to the
 * process's engine instead, outside any host.
 */
#include "ZanHost.h"

#include "ZanI18n.h"
#include "ZanTypes.h"

#include <QLibrary>
#include <QRegularExpression>

namespace {

// "[1, 2]" -> "1, 2": a list's text may stand in the brackets of a list constant.
QString listText(const QString& text)
{
    // One pair of brackets is removed, so "[[1], [2]]" becomes "[1], [2]"; text without brackets
    // comes back untouched, blanks included.
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']')))
        return trimmed.mid(1, trimmed.size() - 2);
    return text;
}

} // namespace

bool zanParseVariable(const QString& declaration, ZanVariable* variable, QString* error)
{
    const int colon = declaration.indexOf(QLatin1Char(':'));
    // -1 means no colon, 0 an empty name. A name made of blanks passes here and is caught after
    // trimming.
    if (colon <= 0) {
        *error = zanTr("--var '%1': expected NAME:TYPE=TEXT or NAME:TYPE").arg(declaration);
        return false;
    }
    // Later equals signs belong to the value: "s:String=a=b" holds the text "a=b".
    const int equals = declaration.indexOf(QLatin1Char('='), colon + 1);
    // For "x:String=a" the colon is at 1 and the equals sign at 8, so 6 characters are taken;
    // without an equals sign, -1 takes the rest.
    const QString typeWord = declaration.mid(colon + 1, equals < 0 ? -1 : equals - colon - 1);
    const unsigned char type = zanVariableType(typeWord.trimmed());
    if (type == ZANDataTypes::Unknown) {
        *error = zanTr("--var '%1': unknown data type '%2'").arg(declaration, typeWord);
        return false;
    }
    // The engine trims a variable's name as it reads it; the host does the same.
    variable->name = declaration.left(colon).trimmed();
    if (variable->name.isEmpty()) {
        *error = zanTr("--var '%1': the name is empty").arg(declaration);
        return false;
    }
    variable->dataType = type;
    variable->text = equals < 0 ? QString() : declaration.mid(equals + 1);
    if (equals >= 0 && variable->text.isNull())
        variable->text = QLatin1String(""); // "x:String=" is the empty text, not a null value
    if (zanItemType(type) != ZANDataTypes::Unknown && !variable->text.isNull())
        variable->text = listText(variable->text);
    return true;
}

KoComPtr<IZANEngine> zanEngine()
{
    IZANEngine* rawEngine = nullptr;
    OleCheck(_GetZANEngine(&rawEngine));
    return KoComPtr<IZANEngine>(rawEngine, true);
}

ZanPlugins::~ZanPlugins()
{
    KoComPtr<IZANEngineEx> plugins = zanEngine().query<IZANEngineEx>();
    // Last loaded, first unregistered, so a plug-in that relies on an earlier one goes before it.
    for (auto it = m_handles.crbegin(); it != m_handles.crend(); ++it) {
        // The handle is the plug-in's QLibrary; without UnRegister the library stays loaded.
        if (!plugins->unRegisterPlugin(*it))
            delete static_cast<QLibrary*>(*it);
    }
}

QString ZanPlugins::load(const QString& file)
{
    KoComPtr<IZANEngineEx> plugins = zanEngine().query<IZANEngineEx>();
    try {
        // A null handle and a raised error both fall through to the reason below; the handle is
        // kept only on success, so the destructor has nothing to undo for a failed load.
        if (void* handle = plugins->registerPlugin(file)) {
            m_handles.append(handle);
            return QString();
        }
    } catch (const KOLException&) {
        // The plug-in's Register raised: the reason left names the plug-in too.
    }
    KoString reason;
    return koTakeErrorInfo(&reason) ? reason : zanTr("cannot load the plug-in %1").arg(file);
}

bool zanDeclareFunction(const QString& declaration, QString* error)
{
    // The name runs to the first colon, the result type to the next opening parenthesis, the types
    // to the last closing one: "F:String(String, Any...)" gives F, String and "String, Any...".
    static const QRegularExpression form(QStringLiteral("^([^:]*):([^(]*)\\((.*)\\)\\s*$"));
    const QRegularExpressionMatch match = form.match(declaration);
    if (!match.hasMatch()) {
        *error = zanTr("--function '%1': expected NAME:RESULT(TYPES)").arg(declaration);
        return false;
    }
    const unsigned char result = zanVariableType(match.captured(2).trimmed());
    if (result == ZANDataTypes::Unknown) {
        *error = zanTr("--function '%1': unknown data type '%2'").arg(declaration, match.captured(2));
        return false;
    }
    QString list = match.captured(3).trimmed();
    const bool repeat = list.endsWith(QLatin1String("..."));
    if (repeat)
        list.chop(3);
    QStringList ids;
    for (const QString& word : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Any and an unreadable word both end up as Unknown; this flag tells a parameter of any
        // type from a mistake.
        const bool any = word.trimmed().compare(QLatin1String("Any"), Qt::CaseInsensitive) == 0;
        const unsigned char type = any ? ZANDataTypes::Unknown : zanVariableType(word.trimmed());
        if (type == ZANDataTypes::Unknown && !any) {
            *error = zanTr("--function '%1': unknown data type '%2'").arg(declaration, word);
            return false;
        }
        ids << QString::number(type);
    }
    try {
        KoComPtr<IZANEngine> engine = zanEngine();
        KoComPtr<IZANFunction> function(engine->createCustomFunction(match.captured(1), QString(), ids.join(QLatin1Char(',')),
                                                                     result, repeat, QString()),
                                        true);
        KoComPtr<IZANFunctionCenter>(engine->functionCenter(), true)->Register(function);
    } catch (const KOLException& e) {
        *error = zanTr("--function '%1': %2").arg(declaration, e.message);
        return false;
    }
    return true;
}

ZanHost::ZanHost() : m_engine(zanEngine()) {}

KoResult ZanHost::_QueryInterface(const GUID& iid, void** out)
{
    // Each callback interface is a separate base with its own address in the host, so the cast
    // must pick the one asked for.
    if (iid == IID_IZANQueryVarDataTypeEvent)
        return koAnswerInterface(static_cast<IZANQueryVarDataTypeEvent*>(this), out);
    if (iid == IID_IZANQueryVarValueEvent)
        return koAnswerInterface(static_cast<IZANQueryVarValueEvent*>(this), out);
    if (iid == IID_IZANNodeMapInfos)
        return koAnswerInterface(static_cast<IZANNodeMapInfos*>(this), out);
    return KoNoRefInterfaceObject::_QueryInterface(iid, out);
}

void ZanHost::setAnsiNulls(bool on)
{
    m_ansiNulls = on;
    m_engine->setAnsiNulls(on);
    // Slot values carry the flag themselves, so those declared earlier are switched along with the
    // engine.
    for (Slot& slot : m_slots)
        slot.value->setAnsiNulls(on);
}

bool ZanHost::setMaxListItems(int64_t count)
{
    const KoComPtr<IZANEngineLimits> limits = KoComPtr<IZANEngine>(m_engine).query<IZANEngineLimits>();
    try {
        if (!limits)
            return false;
        limits->setMaxListItems(count);
        return true;
    } catch (const KOLException&) {
        return false;
    }
}

bool ZanHost::declare(const ZanVariable& variable, QString* error)
{
    KoComPtr<IZANDataTypeCenter> center(m_engine->dataTypeCenter(), true);
    Slot slot{variable, KoComPtr<IZANData>(center->createData(variable.dataType), true)};
    // The value is read before store runs, so a text that fails leaves an earlier variable of the
    // same name in place.
    try {
        if (variable.text.isNull())
            slot.value->setIsNull(true);
        else if (variable.dataType == ZANDataTypes::Blob)
            slot.value->setAsVariant(variable.text.toUtf8()); // a Blob reads no text: it takes the bytes
        else
            slot.value->setAsString(variable.text);
    } catch (const KOLException& e) {
        *error = zanTr("--var %1: %2").arg(variable.name, e.message);
        return false;
    }
    store(slot);
    return true;
}

void ZanHost::store(const Slot& slot)
{
    const QString key = slot.variable.name.toCaseFolded();
    const auto it = m_byName.constFind(key);
    if (it != m_byName.constEnd()) {
        // Replacing in place keeps the slot's index, so indexes already handed out or cached for
        // nodes stay right.
        m_slots[it.value()] = slot;
    } else {
        m_byName.insert(key, m_slots.size());
        m_slots.append(slot);
    }
}

bool ZanHost::declareValue(const QString& name, IZANData* value)
{
    if (!value || value->isInvalid())
        return false;
    KoComPtr<IZANDataTypeCenter> center(m_engine->dataTypeCenter(), true);
    Slot slot{{name, value->dataType(), QString()}, KoComPtr<IZANData>(center->createData(value->dataType()), true)};
    if (!slot.value)
        return false;
    try {
        if (value->isNull() || value->dataType() == ZANDataTypes::Null)
            slot.value->setIsNull(true);
        else
            slot.value->assign(value);
        // A null value leaves the text null, which is how declare recognises one, so an entry
        // taken from variables() can be declared again as null.
        if (!value->isNull())
            slot.variable.text = value->asString();
    } catch (const KOLException&) {
        return false;
    }
    store(slot);
    return true;
}

int ZanHost::slotOf(const QString& name) const
{
    const QString key = name.trimmed();
    const int slot = m_byName.value(key.toCaseFolded(), -1);
    // The plain lookup goes first, so a variable whose own name has the quotation marks wins. The
    // size test keeps a bare pair of marks from searching for an empty name.
    if (slot < 0 && key.size() > 2 && key.startsWith(QLatin1Char('"')) && key.endsWith(QLatin1Char('"')))
        return m_byName.value(key.mid(1, key.size() - 2).trimmed().toCaseFolded(), -1);
    return slot;
}

void ZanHost::setText(int slot, const QString& text)
{
    // slot must be an index, not the -1 of slotOf. Only the value changes: variables() goes on
    // reporting the text of the declaration.
    Slot& s = m_slots[slot];
    const unsigned char type = s.variable.dataType;
    // A null value holds nothing: setting a value null keeps what it held under the flag (a
    // list its items, which assigning it copies, a DateTime its number, which Abs reads), so
    // a row's blank field would show the row before it. A fresh value holds nothing.
    if (type != ZANDataTypes::String && text.trimmed().isEmpty()) {
        KoComPtr<IZANDataTypeCenter> center(m_engine->dataTypeCenter(), true);
        s.value = KoComPtr<IZANData>(center->createData(type), true);
        // The new object replaces one that had the host's flag, so the flag is set again.
        s.value->setAnsiNulls(m_ansiNulls);
        s.value->setIsNull(true);
    } else if (type == ZANDataTypes::Blob) {
        s.value->setAsVariant(text.toUtf8());
    } else if (type == ZANDataTypes::String) {
        s.value->setAsString(text);
    } else {
        s.value->setAsString(zanItemType(type) != ZANDataTypes::Unknown ? listText(text) : text);
    }
}

QVector<ZanVariable> ZanHost::variables() const
{
    QVector<ZanVariable> result;
    for (const Slot& slot : m_slots)
        result.append(slot.variable);
    return result;
}

QStringList ZanHost::names() const
{
    QStringList result;
    for (const Slot& slot : m_slots)
        result << slot.variable.name;
    return result;
}

KoComPtr<IZANParser> ZanHost::parse(const QString& text, bool bind)
{
    KoComPtr<IZANParser> parser(m_engine->createParser(), true);
    parser->setOnQueryVarValue(this);
    // Both maps are keyed by node address. A new tree's node may get the address of a freed one,
    // and a leftover entry would give it the wrong position or slot.
    m_positions.clear();
    m_nodeSlots.clear();
    // Without bind no types are asked for, but the host still records positions.
    parser->setExpression(text, bind ? this : nullptr, nullptr, nullptr, this, nullptr);
    return parser;
}

KoComPtr<IZANData> ZanHost::evaluate(const QString& text, bool simplify)
{
    KoComPtr<IZANParser> parser = parse(text, true);
    // Folding, like parsing, runs outside the try of the other evaluate, so its errors stay plain
    // KOLExceptions.
    if (simplify)
        parser->simplify();
    return evaluate(parser);
}

KoComPtr<IZANData> ZanHost::evaluate(IZANParser* parser)
{
    try {
        parser->evaluate(nullptr, nullptr, nullptr);
    } catch (const KOLException& e) {
        // An evaluation error has no position of its own; the engine knows the node that
        // raised it, and so where in the text it is.
        const int32_t position = e.code < 0 ? zanErrorPosition(parser) : e.code;
        throw ZanRuntimeError(e.message, position);
    }
    return KoComPtr<IZANData>(parser->result(), true);
}

int ZanHost::find(IZANVarNode* node)
{
    const auto known = m_nodeSlots.constFind(node);
    if (known != m_nodeSlots.constEnd())
        return known.value();
    const int slot = slotOf(node->varCode());
    // A miss is cached too, as -1, so this node does not see a variable declared later until parse
    // clears the map.
    m_nodeSlots.insert(node, slot);
    return slot;
}

void ZanHost::onQueryVarDataType(IZANVarNode* node, unsigned char* dataType, void*)
{
    // An unknown name leaves 0: the engine then reports the variable as not defined.
    const int slot = find(node);
    if (slot >= 0)
        *dataType = m_slots.at(slot).variable.dataType;
    else if (m_lenient)
        *dataType = ZANDataTypes::Null;
}

void ZanHost::onQueryVarValue(IZANVarNode* node, void*)
{
    const int slot = find(node);
    if (slot < 0) {
        node->setIsNull(true);
        return;
    }
    KoComPtr<IZANData> data(node->data(), true);
    // The slot is read at each call, so a tree evaluated again after setText gets the new value
    // without being parsed again.
    data->assign(m_slots.at(slot).value);
}

void ZanHost::add(IZANNode* node, int32_t position)
{
    m_positions.insert(node, position);
}

void ZanHost::clear()
{
    m_positions.clear();
}

int32_t ZanHost::offset(IZANNode* node)
{
    return m_positions.value(node, -1);
}
