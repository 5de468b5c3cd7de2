#include "ZanHost.h"

#include "ZanTypes.h"

#include <QRegularExpression>

bool zanParseVariable(const QString& declaration, ZanVariable* variable, QString* error)
{
    const int colon = declaration.indexOf(QLatin1Char(':'));
    if (colon <= 0) {
        *error = QStringLiteral("--var '%1': expected NAME:TYPE=TEXT or NAME:TYPE").arg(declaration);
        return false;
    }
    const int equals = declaration.indexOf(QLatin1Char('='), colon + 1);
    const QString typeWord = declaration.mid(colon + 1, equals < 0 ? -1 : equals - colon - 1);
    const unsigned char type = zanVariableType(typeWord.trimmed());
    if (type == ZANDataTypes::Unknown) {
        *error = QStringLiteral("--var '%1': unknown data type '%2'").arg(declaration, typeWord);
        return false;
    }
    // The engine trims a variable's name as it reads it; the host does the same.
    variable->name = declaration.left(colon).trimmed();
    if (variable->name.isEmpty()) {
        *error = QStringLiteral("--var '%1': the name is empty").arg(declaration);
        return false;
    }
    variable->dataType = type;
    variable->text = equals < 0 ? QString() : declaration.mid(equals + 1);
    if (equals >= 0 && variable->text.isNull())
        variable->text = QLatin1String(""); // "x:String=" is the empty text, not a null value
    return true;
}

bool zanDeclareFunction(const QString& declaration, QString* error)
{
    static const QRegularExpression form(QStringLiteral("^([^:]*):([^(]*)\\((.*)\\)\\s*$"));
    const QRegularExpressionMatch match = form.match(declaration);
    if (!match.hasMatch()) {
        *error = QStringLiteral("--function '%1': expected NAME:RESULT(TYPES)").arg(declaration);
        return false;
    }
    const unsigned char result = zanVariableType(match.captured(2).trimmed());
    if (result == ZANDataTypes::Unknown) {
        *error = QStringLiteral("--function '%1': unknown data type '%2'").arg(declaration, match.captured(2));
        return false;
    }
    QString list = match.captured(3).trimmed();
    const bool repeat = list.endsWith(QLatin1String("..."));
    if (repeat)
        list.chop(3);
    QStringList ids;
    for (const QString& word : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const unsigned char type = word.trimmed().compare(QLatin1String("Any"), Qt::CaseInsensitive) == 0
                                       ? ZANDataTypes::Unknown
                                       : zanVariableType(word.trimmed());
        if (type == ZANDataTypes::Unknown && word.trimmed().compare(QLatin1String("Any"), Qt::CaseInsensitive) != 0) {
            *error = QStringLiteral("--function '%1': unknown data type '%2'").arg(declaration, word);
            return false;
        }
        ids << QString::number(type);
    }
    try {
        IZANEngine* rawEngine = nullptr;
        OleCheck(_GetZANEngine(&rawEngine));
        KoComPtr<IZANEngine> engine(rawEngine, true);
        KoComPtr<IZANFunction> function(engine->createCustomFunction(match.captured(1), QString(), ids.join(QLatin1Char(',')),
                                                                     result, repeat, QString()),
                                        true);
        KoComPtr<IZANFunctionCenter>(engine->functionCenter(), true)->Register(function);
    } catch (const KOLException& e) {
        *error = QStringLiteral("--function '%1': %2").arg(declaration, e.message);
        return false;
    }
    return true;
}

KoResult ZanHost::_QueryInterface(const GUID& iid, void** out)
{
    if (iid == IID_IZANQueryVarDataTypeEvent)
        return koAnswerInterface(static_cast<IZANQueryVarDataTypeEvent*>(this), out);
    if (iid == IID_IZANQueryVarValueEvent)
        return koAnswerInterface(static_cast<IZANQueryVarValueEvent*>(this), out);
    if (iid == IID_IZANNodeMapInfos)
        return koAnswerInterface(static_cast<IZANNodeMapInfos*>(this), out);
    return KoNoRefInterfaceObject::_QueryInterface(iid, out);
}

void ZanHost::addVariable(const ZanVariable& variable)
{
    m_variables.insert(variable.name.toCaseFolded(), variable);
}

KoComPtr<IZANParser> ZanHost::parse(const QString& text, bool ansiNulls, bool bind)
{
    IZANEngine* rawEngine = nullptr;
    OleCheck(_GetZANEngine(&rawEngine));
    KoComPtr<IZANEngine> engine(rawEngine, true);
    if (ansiNulls)
        engine->setAnsiNulls(true);

    KoComPtr<IZANParser> parser(engine->createParser(), true);
    parser->setOnQueryVarValue(this);
    m_positions.clear();
    parser->setExpression(text, bind ? this : nullptr, nullptr, nullptr, this, nullptr);
    return parser;
}

KoComPtr<IZANData> ZanHost::evaluate(const QString& text, bool ansiNulls, bool simplify)
{
    KoComPtr<IZANParser> parser = parse(text, ansiNulls, true);
    if (simplify)
        parser->simplify();
    parser->evaluate(nullptr, nullptr, nullptr);
    return KoComPtr<IZANData>(parser->result(), true);
}

const ZanVariable* ZanHost::find(IZANVarNode* node) const
{
    auto it = m_variables.constFind(node->varCode().trimmed().toCaseFolded());
    return it == m_variables.constEnd() ? nullptr : &it.value();
}

void ZanHost::onQueryVarDataType(IZANVarNode* node, unsigned char* dataType, void*)
{
    // An unknown name leaves 0: the engine then reports the variable as not defined.
    if (const ZanVariable* variable = find(node))
        *dataType = variable->dataType;
}

void ZanHost::onQueryVarValue(IZANVarNode* node, void*)
{
    const ZanVariable* variable = find(node);
    if (!variable || variable->text.isNull())
        node->setIsNull(true);
    else if (variable->dataType == ZANDataTypes::Blob)
        node->setAsVariant(variable->text.toUtf8()); // a Blob reads no text: it takes the bytes
    else
        node->setAsString(variable->text);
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
