// Signatures of operators and functions as listings and errors show them: the declared
// parameter types of a row or of a function the host declared, written around the name.
#include "ZANDynamicCustomFunction.h"
#include "ZANRows.h"
#include "ZANSignatures.h"

#include <zan/ZANFunctionBase.h>

namespace {

KoString typeWord(unsigned char type)
{
    return type == ZANDataTypes::Unknown ? QStringLiteral("Any") : zanDataTypeName(type);
}

// "Float, Integer", the types from minCount on in brackets: "Float[, Integer]".
KoString declaredList(const unsigned char* types, int count, int minCount)
{
    KoString text = QLatin1String(""); // not null: null stands for no signature

    for (int i = 0; i < count; ++i) {
        if (i == minCount && i > 0)
            text += QLatin1Char('[');
        if (i > 0)
            text += QStringLiteral(", ");
        else if (minCount == 0 && count > 0)
            text += QLatin1Char('[');
        text += typeWord(types[i]);
    }
    if (minCount < count)
        text += QLatin1Char(']');
    return text;
}

// The parameter list of a row, or a null text for a row that never matches.
KoString rowParameters(const ZANRow& row)
{
    if (row.shape) {
        if (!*row.shape)
            return KoString();
        KoString text = QString::fromUtf8(row.shape);
        text.replace(QStringLiteral("%R"), typeWord(row.resultType));
        text.replace(QStringLiteral("%0"), typeWord(row.params[0]));
        return text;
    }
    if (row.rule == zanMatchAnything)
        return QStringLiteral("Any, ...");
    if (row.rule == zanMatchItemsOrLists)
        return QStringLiteral("%1 or %2, ...").arg(typeWord(row.params[0]), typeWord(row.params[1]));
    return declaredList(row.params, row.paramCount, row.minCount);
}

} // namespace

bool zanParameterTypes(CZANFunctionBase* function, KOLVector<unsigned char>* types)
{
    if (const ZANRow* row = zanRowBehind(function)) {
        if (row->shape || row->rule == zanMatchAnything || row->rule == zanMatchItemsOrLists)
            return false;
        types->clear();
        for (int i = 0; i < row->paramCount; ++i)
            types->append(row->params[i]);
        return true;
    }
    if (auto* declared = dynamic_cast<CZANDynamicCustomFunction*>(function)) {
        *types = declared->paramDataTypes();
        return !declared->repeatParams();
    }
    return false;
}

KoString zanSignatureOf(IZANCustomFunction* object)
{
    CZANFunctionBase* function = CZANFunctionBase::fromInterface(object);
    if (!object)
        return KoString();
    const KoString name = object->name();
    if (name.isEmpty())
        return KoString(); // a registered base that nothing calls
    KoString parameters;
    bool known = true;
    if (const ZANRow* row = function ? zanRowBehind(function) : nullptr) {
        parameters = rowParameters(*row);
        if (parameters.isNull())
            return KoString();
    } else if (auto* declared = dynamic_cast<CZANDynamicCustomFunction*>(function)) {
        const KOLVector<unsigned char>& types = declared->paramDataTypes();
        parameters = declaredList(types.constData(), types.size(), types.size());
        if (declared->repeatParams() && !types.isEmpty())
            parameters += QStringLiteral(", ...");
    } else {
        known = false;
    }
    // An operator shows its operands around its name; one the engine knows nothing of takes Any.
    auto operand = [&](int i) {
        const QStringList words = parameters.split(QStringLiteral(", "));
        return known && i < words.size() && !words.at(i).isEmpty() ? words.at(i) : QStringLiteral("Any");
    };
    switch (object->funcType()) {
    case ftBinaryOperator:
        return QStringLiteral("%1 %2 %3").arg(operand(0), name, operand(1));
    case ftRightParamUnaryOperator:
        return QStringLiteral("%1 %2").arg(name, operand(0));
    case ftLeftParamUnaryOperator:
        return QStringLiteral("%1 %2").arg(operand(0), name);
    case ftFunction:
        break;
    }
    if (!known) {
        KoComPtr<IZANFunction> asFunction = KoComPtr<IZANCustomFunction>(object).query<IZANFunction>();
        parameters = asFunction ? asFunction->paramProposal() : KoString();
    }
    return QStringLiteral("%1(%2)").arg(name, parameters);
}
