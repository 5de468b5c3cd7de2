// Functions that a host declares at run time through IZANEngine::createCustomFunction: a name,
// parameter types and a result type, without a body of their own.
#pragma once

#include <zan/ZANFunctionBase.h>

class CZANDynamicCustomFunction : public CZANCustomFunction {
public:
    // Raises the name check's message when name is not a valid function name; the name is
    // kept as given (blanks included). paramDataTypes holds one data type id per position (0:
    // any type); with repeatParams a call may pass the list any whole number of times.
    CZANDynamicCustomFunction(const KoString& name, const KoString& catalog, const KoString& paramProposal,
                              const KOLVector<unsigned char>& paramDataTypes, unsigned char resultDataType,
                              bool repeatParams);

    // Raises the first failed test of a function name (trimmed): empty, longer than 255
    // characters, a character outside a-z, A-Z, 0-9 and '_', a leading digit, True or False.
    static void checkName(const KoString& name);
    // The ids of a comma-separated list of decimal data type ids, each kept to its low 8
    // bits; the empty text declares no parameters.
    static KOLVector<unsigned char> parseDataTypes(const KoString& paramDataTypes);

    const KOLVector<unsigned char>& paramDataTypes() const { return m_paramDataTypes; }
    bool repeatParams() const { return m_repeatParams; }

    // Every parameter i is matched against the declared position i (i mod the list's length
    // with repeatParams); positions declared 0 take any type.
    ZANDataMatchType matchParamObj(int32_t count, CZANNodeList* params) override;

    KoString name() override;
    KoString aliasName() override;
    KoString catalog() override;
    KoString description() override;
    unsigned char resultDataType() override;
    // True: the host supplies the value, so simplification never folds a call.
    bool isAbstract() override;
    KoString paramProposal() override;

private:
    KoString m_name;
    KoString m_catalog;
    KoString m_paramProposal;
    KOLVector<unsigned char> m_paramDataTypes;
    unsigned char m_resultDataType;
    bool m_repeatParams;
};
