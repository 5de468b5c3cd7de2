// An engine, a parser and small hosts for the parser tests.
#pragma once

#include "frame/ZANEngine.h"
#include "functions/ZANFunctionCenter.h"
#include "language/ZANParser.h"
#include "tree/ZANOperatorNodes.h"
#include "values/ZANDataTypeCenter.h"

#include "../support/TestSupport.h"
#include "PlanDiffSupport.h"

#include <QBuffer>
#include <QHash>
#include <QMap>

// Variables given as name -> (type, text); a null text leaves the variable null, the text
// "<invalid>" makes it invalid, and the text of a Blob is its content (UTF-8).
struct TestVariables : KoNoRefInterfaceObject, IZANQueryVarDataTypeEvent, IZANQueryVarValueEvent {
    KO_FORWARD_IUNKNOWN
    void onQueryVarDataType(IZANVarNode* node, unsigned char* dataType, void*) override
    {
        *dataType = types.value(node->varCode(), 0);
    }
    void onQueryVarValue(IZANVarNode* node, void*) override
    {
        const KoString text = values.value(node->varCode());
        if (text.isNull()) {
            node->setIsNull(true);
        } else if (text == QLatin1String("<invalid>")) {
            node->setIsInvalid(true);
        } else if (node->dataType() == ZANDataTypes::Blob) {
            QByteArray bytes = text.toUtf8();
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            CZANCustomNode::fromInterface(node)->dataObj()->loadFromStream(&buffer);
        } else {
            node->setAsString(text);
        }
    }
    void set(const char* name, unsigned char type, const char* text)
    {
        types[QString::fromLatin1(name)] = type;
        values[QString::fromLatin1(name)] = text ? QString::fromUtf8(text) : QString();
    }
    QHash<KoString, unsigned char> types;
    QHash<KoString, KoString> values;
};

// Records the position the parser reports for each node.
struct TestNodeMap : KoNoRefInterfaceObject, IZANNodeMapInfos {
    KO_FORWARD_IUNKNOWN
    void add(IZANNode* node, int32_t position) override
    {
        positions[CZANCustomNode::fromInterface(node)] = position;
        order.append(QStringLiteral("%1@%2").arg(node->token()).arg(position));
    }
    void clear() override { positions.clear(); }
    int32_t offset(IZANNode* node) override { return positions.value(CZANCustomNode::fromInterface(node), -1); }
    QMap<CZANCustomNode*, int32_t> positions;
    QStringList order;
};

class ParserTest : public ::testing::Test {
protected:
    // "Type value" of the evaluated expression, or "error: message @position". Unless
    // comparePlan is off, the text is also evaluated by the compiled plan and by the tree walk
    // alone, on parsers of their own, which must see the same.
    QString run(const KoString& text)
    {
        if (comparePlan)
            plandiff::compareAfterTest(engine, text, &variables, &variables);
        try {
            parser->setExpression(text, &variables, nullptr, nullptr, nullptr, nullptr);
            parser->setOnQueryVarValue(&variables);
            parser->evaluate(nullptr, nullptr, nullptr);
            KoComPtr<IZANData> result(parser->result(), true);
            return describe(result);
        } catch (const KOLException& e) {
            return QStringLiteral("error: %1 @%2").arg(e.message).arg(e.code);
        }
    }

    static QString typeWord(unsigned char type) { return zanDataTypeName(type); }

    static QString describe(IZANData* value)
    {
        if (!value)
            return QStringLiteral("none");
        const QString type = typeWord(value->dataType());
        if (value->isInvalid())
            return type + QStringLiteral(" invalid");
        if (value->isNull())
            return type + QStringLiteral(" null");
        return type + QLatin1Char(' ') + value->asString();
    }

    // The bound tree written with every operation in parentheses, to show its shape.
    static QString shape(CZANCustomNode* node)
    {
        if (!node)
            return QStringLiteral("?");
        if (CZANFuncNode* f = node->funcNodeObj()) {
            QStringList params;
            for (int32_t i = 0; i < f->paramCount(); ++i)
                params << shape(f->paramsObj()->itemObjs(i));
            return node->token() + QLatin1Char('(') + params.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        switch (node->nodeType()) {
        case ntBinaryOperator:
            return QStringLiteral("(%1 %2 %3)").arg(shape(node->leftChildObj()), node->token(), shape(node->rightChildObj()));
        case ntRightParamUnaryOperator:
            return QStringLiteral("(%1 %2)").arg(node->token(), shape(node->rightChildObj()));
        case ntLeftParamUnaryOperator:
            return QStringLiteral("(%1 %2)").arg(shape(node->leftChildObj()), node->token());
        default:
            return node->token();
        }
    }

    KoComPtr<CZANEngine> engine{new CZANEngine()};
    KoComPtr<CZANParser> parser{new CZANParser(engine, engine->dataTypeCenterObj(), engine->functionCenterObj())};
    TestVariables variables;
    // Whether run compares the plan with the tree walk (off where a test counts what the
    // engine calls, or reads the clock or the random generator in ways the text does not show).
    bool comparePlan = true;
};
