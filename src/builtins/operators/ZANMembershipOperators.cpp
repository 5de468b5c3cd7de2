#include "ZANMembershipOperators.h"

#include <zan/common/KoI18n.h>

namespace {

namespace dt = ZANDataTypes;

// The list behind an operand; null when its value is not a list.
KoComPtr<IZANListData> listOf(IZANNode* node)
{
    return KoComPtr<IZANData>(node->data(), true).query<IZANListData>();
}

} // namespace

// CZANInOperator

CZANInOperator::CZANInOperator(unsigned char itemType, unsigned char listType, Rule rule)
    : m_itemType(itemType), m_listType(listType), m_rule(rule)
{
}

KoString CZANInOperator::name()
{
    return QStringLiteral("In");
}

KoString CZANInOperator::description()
{
    return getZANEnginei18nStr("Determine whether the elements in the collection");
}

bool CZANInOperator::checkAnsiNulls()
{
    return false;
}

ZANDataMatchType CZANInOperator::matchParamObj(IZANNode* left, IZANNode* right)
{
    if (!left || !right)
        return dmtNoMatch;
    if (m_rule == Rule::declared)
        return doMatchParams(m_itemType, m_listType, left, right);
    if (right->dataType() != m_listType)
        return dmtNoMatch;
    const unsigned char item = left->dataType();
    return item == m_itemType ? dmtExact : item == dt::Integer ? dmtConvertible : dmtNoMatch;
}

void CZANInOperator::executeExcludeParams(IZANNode* left, IZANNode* right, IZANData* result)
{
    if (!left || !right || !result)
        return;
    // One reference held while the list is asked. The untyped Null on the right is no list:
    // nothing is asked and nothing is found, whatever the left operand.
    const KoComPtr<IZANListData> list = listOf(right);
    bool found = false;
    if (list && left->isNull()) {
        found = list->valueExisted(QVariant());
    } else if (list && !right->isNull()) {
        list->setSorted(true);
        found = list->valueExisted(left->asVariant());
    }
    result->setAsBoolean(found);
}

// CZANIsOperator

KoString CZANIsOperator::name()
{
    return QStringLiteral("Is");
}

KoString CZANIsOperator::description()
{
    return getZANEnginei18nStr("StrToFloat Function");
}

bool CZANIsOperator::checkAnsiNulls()
{
    return false;
}

ZANDataMatchType CZANIsOperator::matchParamObj(IZANNode*, IZANNode* right)
{
    if (!right)
        return dmtNoMatch;
    if (right->dataType() == dt::Null)
        return dmtExact;
    if (right->token().compare(QLatin1String("NOT"), Qt::CaseInsensitive) != 0)
        return dmtNoMatch;
    const KoComPtr<IZANNode> negated(right->rightChild(), true);
    return negated && negated->dataType() == dt::Null ? dmtExact : dmtNoMatch;
}

void CZANIsOperator::executeExcludeParams(IZANNode* left, IZANNode* right, IZANData* result)
{
    if (!left || !right || !result)
        return;
    const bool askedForNull = right->dataType() == dt::Null;
    result->setAsBoolean(left->isNull() == askedForNull);
}
