#include "ZANConstNode.h"

#include <zan/ZANException.h>
#include <zan/common/KoI18n.h>
#include <zan/common/KoText.h>

// CZANConstNode

CZANConstNode::CZANConstNode(CZANCustomData* value)
{
    setData(value);
}

CZANCustomNode* CZANConstNode::createNewNode()
{
    return new CZANConstNode(dataObj());
}

namespace {

// The literal of a null value of type.
KoString nullLiteral(CZANCustomData* value)
{
    switch (value->dataType()) {
    case ZANDataTypes::Integer:
        return QStringLiteral("NullInteger");
    case ZANDataTypes::Float:
        return QStringLiteral("NullFloat");
    case ZANDataTypes::String:
        return value->ansiNulls() ? QStringLiteral("NullString") : QStringLiteral("''");
    case ZANDataTypes::Boolean:
        return QStringLiteral("NullBoolean");
    case ZANDataTypes::DateTime:
        return QStringLiteral("NullDateTime");
    case ZANDataTypes::Int64:
        return QStringLiteral("NullInt64");
    case ZANDataTypes::GUID:
        // The bare word is too short for the GUID literal rule; the quoted form reads back.
        return QStringLiteral("'NullGUID'");
    case ZANDataTypes::UInt64:
        return QStringLiteral("NullUInt64");
    default:
        return QStringLiteral("Null");
    }
}

} // namespace

KoString CZANConstNode::token()
{
    CZANCustomData* value = dataObj();
    if (!value)
        return KoString();
    if (value->dataType() == ZANDataTypes::Null)
        return QStringLiteral("Null");
    if (value->isNull())
        return value->isList() ? QStringLiteral("[]") : nullLiteral(value);
    const KoString text = value->asString();
    if (value->isList())
        return QLatin1Char('[') + text + QLatin1Char(']');
    switch (value->dataType()) {
    case ZANDataTypes::String:
        return quotedStr(text, QLatin1Char('\''));
    case ZANDataTypes::DateTime:
        return QLatin1Char('"') + text + QLatin1Char('"');
    case ZANDataTypes::GUID: {
        // '{' + 32 hex digits + '}' in apostrophes: the longest form the literal rule reads.
        KoString digits = text;
        digits.remove(QLatin1Char('-'));
        return QLatin1Char('\'') + digits + QLatin1Char('\'');
    }
    default:
        return text;
    }
}

// CZANVarNode

CZANVarNode::CZANVarNode(const KoString& varCode, ZANVarValueSource* source)
    : m_varCode(trim(varCode)), m_source(source)
{
}

KoResult CZANVarNode::_QueryInterface(const GUID& iid, void** out)
{
    if (iid == IID_IZANVarNode)
        return koAnswerInterface(static_cast<IZANVarNode*>(this), out);
    return CZANCustomNode::_QueryInterface(iid, out);
}

CZANCustomNode* CZANVarNode::createNewNode()
{
    return new CZANVarNode(m_varCode, nullptr);
}

void CZANVarNode::evaluate()
{
    CZANCustomData* value = dataObj();
    if (!value)
        zanErrorFmt(getVUNi18nStr("Variable [%s] is not defined"), m_varCode, -1);
    value->clearData();
    value->setIsNull(false);
    value->setIsInvalid(false);
    value->setIsAssigned(false);
    if (m_source) {
        if (IZANQueryVarValueEvent* event = m_source->onQueryVarValue())
            event->onQueryVarValue(this, m_source->onQueryVarValueInfo());
    }
    if (!value->isAssigned())
        zanErrorFmt(getVUNi18nStr("Variable [%s] is not assigned a value"), m_varCode, -1);
}

ZANNodeType CZANVarNode::nodeType()
{
    return ntVar;
}

KoString CZANVarNode::token()
{
    return m_varCode;
}

KoString CZANVarNode::varCode()
{
    return m_varCode;
}

void CZANVarNode::setVarCode(const KoString& value)
{
    m_varCode = value;
}
