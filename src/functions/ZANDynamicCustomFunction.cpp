/*
 * Describes functions that have a signature but no execution code here: the constructor checks the
 * name and stores the declaration, and matchParamObj decides whether a call's arguments fit it.
 * Argument types are compared through the data type center held by the base class, so until one is
 * set a typed parameter matches nothing.
 */
#include "ZANDynamicCustomFunction.h"

#include <zan/ZANException.h>
#include <zan/ZANLexical.h>
#include <zan/ZANNodeList.h>
#include <zan/common/KoConvert.h>
#include <zan/common/KoI18n.h>
#include <zan/common/KoText.h>

namespace {

constexpr int maxNameLength = 255;

[[noreturn]] void raiseNameError(const char* key, const KoString& name, const KoString& label)
{
    zanError(format(getZANEnginei18nStr(key), name, label));
}

} // namespace

CZANDynamicCustomFunction::CZANDynamicCustomFunction(const KoString& name, const KoString& catalog,
                                                     const KoString& paramProposal,
                                                     const KOLVector<unsigned char>& paramDataTypes,
                                                     unsigned char resultDataType, bool repeatParams)
    : m_name(name)
    , m_catalog(catalog)
    , m_paramProposal(paramProposal)
    , m_paramDataTypes(paramDataTypes)
    , m_resultDataType(resultDataType)
    , m_repeatParams(repeatParams)
{
    // Raising from the constructor means that no function object with a bad name can exist.
    checkName(name);
}

void CZANDynamicCustomFunction::checkName(const KoString& name)
{
    // The order of the tests matters: the empty test comes first because a later one reads the
    // first character. " sum_1 " passes, while "2abc" passes the character test and fails on its
    // leading digit.
    const KoString trimmed = trim(name);
    const KoString label = getZANEnginei18nStr("Function Name");
    if (trimmed.isEmpty())
        zanError(label + getZANEnginei18nStr("Cannot be null"));
    if (trimmed.size() > maxNameLength)
        raiseNameError("Error [%s], the length of %s must less than 255", trimmed, label);
    if (!checkVarCodeCharSet(trimmed))
        raiseNameError("Error [%s], %s can only contain alpha / numeric / underscore", trimmed, label);
    if (CNumberChars::contains(trimmed.at(0)))
        raiseNameError("Error [%s], %s can only start with alpha / underscore", trimmed, label);
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0
        || trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        raiseNameError("Error [%s], %s conflict with reserved keywords", trimmed, label);
}

KOLVector<unsigned char> CZANDynamicCustomFunction::parseDataTypes(const KoString& paramDataTypes)
{
    KOLVector<unsigned char> ids;
    // Splitting an empty text would give one empty piece, and so one parameter instead of none.
    if (trim(paramDataTypes).isEmpty())
        return ids;
    const QStringList pieces = paramDataTypes.split(QLatin1Char(','), Qt::KeepEmptyParts);
    ids.reserve(pieces.size());
    for (const QString& piece : pieces)
        ids.append(static_cast<unsigned char>(strToInt(piece) & 0xFF));
    return ids;
}

ZANDataMatchType CZANDynamicCustomFunction::matchParamObj(int32_t count, CZANNodeList* params)
{
    const int32_t declared = m_paramDataTypes.size();
    if (m_repeatParams) {
        // Handled apart because the modulo below cannot divide by zero.
        if (declared == 0)
            return count == 0 ? dmtExact : dmtNoMatch;
        // With two declared types, four arguments fit and three do not (3 % 2 = 1); a call without
        // arguments fits too, as an exact match.
        if (count % declared != 0)
            return dmtNoMatch;
    } else if (count != declared) {
        return dmtNoMatch;
    }
    ZANDataMatchType answer = dmtExact;
    for (int32_t i = 0; i < count; ++i) {
        const unsigned char type = m_paramDataTypes[i % declared];
        // An open position is skipped before its argument is read, so it neither fails nor weakens
        // the match.
        if (type == ZANDataTypes::Unknown)
            continue;
        CZANCustomNode* param = params ? params->itemObjs(i) : nullptr;
        if (!param)
            return dmtNoMatch;
        const ZANDataMatchType match = matchOne(param->dataType(), type);
        if (match == dmtNoMatch)
            return dmtNoMatch;
        // One convertible argument weakens the whole answer, but the loop goes on since a later
        // one may still rule the call out.
        if (match == dmtConvertible)
            answer = dmtConvertible;
    }
    return answer;
}

KoString CZANDynamicCustomFunction::name()
{
    return m_name;
}

KoString CZANDynamicCustomFunction::aliasName()
{
    return KoString();
}

KoString CZANDynamicCustomFunction::catalog()
{
    return m_catalog;
}

KoString CZANDynamicCustomFunction::description()
{
    return KoString();
}

unsigned char CZANDynamicCustomFunction::resultDataType()
{
    return m_resultDataType;
}

bool CZANDynamicCustomFunction::isAbstract()
{
    return true;
}

KoString CZANDynamicCustomFunction::paramProposal()
{
    return m_paramProposal;
}
