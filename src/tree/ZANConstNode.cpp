/*
 * Gives the two leaf kinds of the tree their behaviour. A constant wraps a value object and
 * derives its text from that object whenever it is asked. A variable keeps a name and gets its
 * value in two steps: a value object has to be attached first, then evaluate empties that object,
 * lets the host's callback fill it through the node, and checks that it was filled.
 */
#include "ZANTreeEdits.h"
#include "ZANConstNode.h"
#include "values/ZANPlanAccess.h"

#include <zan/ZANException.h>
#include <zan/ZANLexical.h>
#include <zan/common/KoI18n.h>
#include <zan/common/KoText.h>

// CZANConstNode

CZANConstNode::CZANConstNode(CZANCustomData* value)
{
    m_shape = Shape::Const;
    assignData(value);
}

CZANCustomNode* CZANConstNode::createNewNode()
{
    // The copy refers to the same value object as this node, which is why clone makes no second
    // one for a constant.
    return new CZANConstNode(dataObj());
}

KoString CZANConstNode::token()
{
    return zanLiteralOf(dataObj());
}

// CZANVarNode

namespace {

// text as trim leaves it; shared without a copy when there is nothing to drop (the parser's
// tokens come trimmed).
KoString trimmedName(const KoString& text)
{
    // Testing both ends is enough, since trim drops nothing inside: "a b" is returned as it
    // stands, while " ab" goes on to trim. Empty text has no front or back to look at.
    if (!text.isEmpty() && text.front().unicode() > 32 && text.back().unicode() > 32)
        return text;
    return trim(text);
}

} // namespace

CZANVarNode::CZANVarNode(const KoString& varCode, ZANVarValueSource* source)
    : m_varCode(trimmedName(varCode)), m_source(source)
{
    m_shape = Shape::Var;
}

KoResult CZANVarNode::_QueryInterface(const GUID& iid, void** out)
{
    if (iid == IID_IZANVarNode)
        return koAnswerInterface(static_cast<IZANVarNode*>(this), out);
    return CZANCustomNode::_QueryInterface(iid, out);
}

CZANCustomNode* CZANVarNode::createNewNode()
{
    // The copy has no source, so its evaluation asks no host until setValueSource gives it one.
    return new CZANVarNode(m_varCode, nullptr);
}

void CZANVarNode::evaluate()
{
    CZANCustomData* value = dataObj();
    if (!value)
        zanErrorFmt(getVUNi18nStr("Variable [%s] is not defined"), m_varCode, -1);
    // The engine's own value classes are reset directly, any other through its accessors.
    const ZANReadCode code = zanReadCodeOf(value);
    if (code != zrcVirtual) {
        zanAwaitValue(*value, code);
    } else {
        value->clearData();
        value->setIsNull(false);
        value->setIsInvalid(false);
        value->setIsAssigned(false);
    }
    // The reset above must come first: it keeps a value left by an earlier evaluation from passing
    // the check below when the host assigns nothing this time.
    if (m_source) {
        if (IZANQueryVarValueEvent* event = m_source->valueEvent())
            event->onQueryVarValue(this, m_source->valueInfo());
    }
    if (code != zrcVirtual ? !ZANPlanAccess::isAssigned(*value) : !value->isAssigned())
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
    if (value != m_varCode)
        zanNoteTreeEdit(this);
    m_varCode = value;
}
