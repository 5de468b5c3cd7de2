// What a host can observe of one parser's evaluations, as lines of text to compare: whether
// it raised and how, where the error points, the result, every node's value and flags, and
// the variables asked for, in order. The parser may evaluate by its compiled plan or by
// walking the tree (setPlanUse), keeping every node's value or only the result (a result-only
// evaluation, whose observer leaves the other nodes out); the plan differential tests and the
// round fuzzer compare the ways.
#pragma once

#include "language/ZANParser.h"
#include "tree/ZANOperatorNodes.h"

#include <zan/ZANCustomNode.h>
#include <zan/ZANEngine.h>

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <cstring>
#include <vector>

namespace plandiff {

// A value as text: type, flags (n null, i invalid, a assigned), text, and the bits of a Float
// or DateTime, which the text may round.
inline QString describeValue(IZANData* value)
{
    if (!value)
        return QStringLiteral("none");
    QString text = QStringLiteral("%1 %2%3%4").arg(value->dataType())
                       .arg(QLatin1Char(value->isNull() ? 'n' : '-'))
                       .arg(QLatin1Char(value->isInvalid() ? 'i' : '-'))
                       .arg(QLatin1Char(value->isAssigned() ? 'a' : '-'));
    try {
        text += QLatin1Char(' ') + value->asString();
        const unsigned char type = value->dataType();
        if (type == ZANDataTypes::Float || type == ZANDataTypes::DateTime) {
            const double number = value->asFloat();
            quint64 bits = 0;
            std::memcpy(&bits, &number, sizeof bits);
            text += QStringLiteral(" #%1").arg(bits, 16, 16, QLatin1Char('0'));
        }
    } catch (const KOLException& e) {
        text += QStringLiteral(" <raises %1>").arg(e.message);
    }
    return text;
}

// The nodes of a parser's tree in pre-order, each held.
struct NodeCollector : KoNoRefInterfaceObject, IZANVisitNodeEvent {
    KO_FORWARD_IUNKNOWN
    void onVisitNode(IZANNode* node, void*) override { nodes.push_back(KoComPtr<IZANNode>(node)); }
    std::vector<KoComPtr<IZANNode>> nodes;
};

// The info pointers a round may pass: info 0 is null, info n the address of infos[n - 1].
inline int infos[3];

inline int infoIndex(void* info)
{
    for (int i = 0; i < 3; ++i) {
        if (info == &infos[i])
            return i + 1;
    }
    return info ? -1 : 0;
}

// Hands the parser's variable questions to the host, recording which variable node (by its
// place in the tree) was asked for a value, in order.
struct RecordingHost : KoNoRefInterfaceObject, IZANQueryVarDataTypeEvent, IZANQueryVarValueEvent {
    KO_FORWARD_IUNKNOWN
    RecordingHost(IZANQueryVarDataTypeEvent* t, IZANQueryVarValueEvent* v) : types(t), values(v) {}
    void onQueryVarDataType(IZANVarNode* node, unsigned char* dataType, void* info) override
    {
        types->onQueryVarDataType(node, dataType, info);
    }
    void onQueryVarValue(IZANVarNode* node, void* info) override
    {
        const int place = places.value(CZANCustomNode::fromInterface(node), -1);
        asked << QStringLiteral("#%1 %2 (info %3)").arg(place).arg(node->varCode()).arg(infoIndex(info));
        // A host may look at the whole tree while it answers: in a small tree, what every
        // node holds at that moment.
        if (nodes.size() <= maxSnapshotNodes) {
            for (size_t i = 0; i < nodes.size(); ++i) {
                KoComPtr<IZANData> value(nodes[i]->data(), true);
                asked << QStringLiteral("  #%1 %2").arg(i).arg(describeValue(value.get()));
            }
        }
        values->onQueryVarValue(node, info);
    }
    static constexpr size_t maxSnapshotNodes = 40;
    IZANQueryVarDataTypeEvent* types;
    IZANQueryVarValueEvent* values;
    QHash<CZANCustomNode*, int> places;
    // The nodes of the tree in pre-order, held by the side that placed them.
    std::vector<IZANNode*> nodes;
    QStringList asked;
};

// How a host answers: its two callbacks, and whether the parser is to be given them through a
// recorder (a host whose variables are bound to storage is given to the parser as it is, since
// a compiled evaluation may read the storage without asking).
struct Host {
    IZANQueryVarDataTypeEvent* types;
    IZANQueryVarValueEvent* values;
    bool recordCalls = true;
    // What the host writes down itself while it answers, when it does: emptied before each
    // evaluation and shown after it.
    QStringList* log = nullptr;
};

// What a host does to the parser before an evaluation, besides changing values and the
// ANSI-nulls setting: simplify the tree, bind it again, make a subtree the root, set a
// child as it was (an edit that changes nothing), change the constants' values, pass
// another info pointer or another host to the value callback.
struct Round {
    bool simplify = false;
    bool rebind = false;
    bool reroot = false;
    bool touch = false;
    bool editConstants = false;
    int info = 0;
    // From this evaluation on, a host given to the parser as it is (recordCalls off) is given
    // through the recorder instead: its variables are then asked for by callback.
    bool wrapHost = false;
};

// The first operand or parameter of node, or null.
inline KoComPtr<IZANNode> firstOperand(IZANNode* node)
{
    KoComPtr<IZANNode> child(node->leftChild(), true);
    if (!child)
        child = KoComPtr<IZANNode>(node->rightChild(), true);
    CZANFuncNode* function = CZANCustomNode::fromInterface(node)->funcNodeObj();
    if (!child && function && function->paramCount() > 0)
        child = KoComPtr<IZANNode>(static_cast<IZANNode*>(function->paramsObj()->itemObjs(0)));
    return child;
}

// Changes every constant of a tree: numbers and texts to other values, truth values to null.
inline void editConstants(const std::vector<KoComPtr<IZANNode>>& nodes)
{
    for (const KoComPtr<IZANNode>& node : nodes) {
        if (node->nodeType() != ntConst || node->isNull() || node->isInvalid())
            continue;
        switch (node->dataType()) {
        case ZANDataTypes::Integer:
            node->setAsInteger(node->asInteger() ^ 1);
            break;
        case ZANDataTypes::Float:
            node->setAsFloat(node->asFloat() * -2);
            break;
        case ZANDataTypes::String:
            node->setAsString(node->asString() + QLatin1Char('z'));
            break;
        case ZANDataTypes::Boolean:
            node->setIsNull(true);
            break;
        default:
            break;
        }
    }
}

// Whether the outcome of text can differ between two runs for reasons of its own: functions
// that read the clock or the random generator.
inline bool isNondeterministic(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("\\b(random\\w*|now|today)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(text).hasMatch();
}

// How a side evaluates: keeping every node's value, or only the result.
enum class Keeps { everything, result };

// The lines of a side that a result-only side sees alike: all but the nodes' values, after the
// evaluation and as the host found them while it answered.
inline QStringList resultLines(const QStringList& seen)
{
    QStringList kept;
    for (const QString& line : seen) {
        if (!line.startsWith(QLatin1Char('#')) && !line.startsWith(QLatin1String("asked  ")))
            kept << line;
    }
    return kept;
}

class Side {
public:
    Side(IZANEngine* engine, ZANPlanUse use, const Host& host, Keeps keeps = Keeps::everything)
        : m_parser(static_cast<CZANParser*>(engine->createParser()), true), m_host(host),
          m_recorder(host.types, host.values), m_keeps(keeps)
    {
        m_parser->setPlanUse(use);
    }
    bool keepsEverything() const { return m_keeps == Keeps::everything; }

    // "parsed" or the error setExpression raised.
    QString parse(const QString& text)
    {
        try {
            if (m_host.recordCalls) {
                m_parser->setExpression(text, &m_recorder, nullptr, nullptr, nullptr, nullptr);
                m_parser->setOnQueryVarValue(&m_recorder);
            } else {
                m_parser->setExpression(text, m_host.types, nullptr, nullptr, nullptr, nullptr);
                m_parser->setOnQueryVarValue(m_host.values);
            }
            placeNodes();
            return QStringLiteral("parsed");
        } catch (const KOLException& e) {
            return QStringLiteral("setExpression raised: %1 @%2").arg(e.message).arg(e.code);
        }
    }

    // Applies round and evaluates; answers what a host sees afterwards, one line each.
    QStringList evaluate(const Round& round)
    {
        QStringList seen;
        m_recorder.asked.clear();
        if (m_host.log)
            m_host.log->clear();
        if (round.simplify || round.reroot) {
            // Let go of the nodes these replace, so that a use of them after shows up under
            // the sanitizers.
            m_lastResult = nullptr;
            m_lastNodes.clear();
            m_lastValues.clear();
        }
        try {
            if (round.simplify)
                m_parser->simplify();
            KoComPtr<IZANNode> root(m_parser->root(), true);
            if (round.reroot && root) {
                if (KoComPtr<IZANNode> child = firstOperand(root.get())) {
                    m_parser->setRoot(child.get());
                    root = child;
                }
            }
            if (round.touch && root) {
                if (KoComPtr<IZANNode> left = KoComPtr<IZANNode>(root->leftChild(), true))
                    root->setLeftChild(left.get());
            }
            if (round.editConstants) {
                NodeCollector collector;
                m_parser->visitNode(toPreOrder, &collector, nullptr);
                plandiff::editConstants(collector.nodes);
            }
            if (round.reroot || round.simplify)
                placeNodes();
            m_parser->setOnQueryVarValueInfo(round.info ? &infos[round.info - 1] : nullptr);
            if (round.wrapHost)
                m_parser->setOnQueryVarValue(&m_recorder);
            IZANQueryVarDataTypeEvent* types = m_host.recordCalls ? &m_recorder : m_host.types;
            if (m_keeps == Keeps::result && !round.rebind)
                m_parser->evaluateResult();
            else
                m_parser->evaluate(round.rebind ? types : nullptr, nullptr, nullptr);
            seen << QStringLiteral("ok");
        } catch (const KOLException& e) {
            seen << QStringLiteral("raised: %1 @%2").arg(e.message).arg(e.code);
        }
        KoComPtr<IZANNode> errorNode(zanErrorNode(m_parser.get()), true);
        seen << QStringLiteral("error node: #%1 @%2")
                    .arg(errorNode ? m_recorder.places.value(CZANCustomNode::fromInterface(errorNode.get()), -2) : -1)
                    .arg(zanErrorPosition(m_parser.get()));
        // A host may hold the result and the nodes' value objects from one evaluation to the
        // next: whether each is the object it was is observable too.
        KoComPtr<IZANData> result(m_parser->result(), true);
        seen << QStringLiteral("result: %1 (type %2)%3")
                    .arg(describeValue(result.get()))
                    .arg(m_parser->resultDataType())
                    .arg(sameness(m_lastResult, result));
        m_lastResult = result;
        if (m_keeps == Keeps::result) {
            // The other nodes' values are not kept.
            appendCalls(seen);
            return resultLines(seen);
        }
        NodeCollector collector;
        m_parser->visitNode(toPreOrder, &collector, nullptr);
        QHash<IZANNode*, KoComPtr<IZANData>> values;
        for (size_t i = 0; i < collector.nodes.size(); ++i) {
            IZANNode* node = collector.nodes[i].get();
            KoComPtr<IZANData> value(node->data(), true);
            seen << QStringLiteral("#%1 %2: %3%4")
                        .arg(i)
                        .arg(node->token(), describeValue(value.get()))
                        .arg(sameness(m_lastValues.value(node), value));
            values.insert(node, value);
        }
        // The nodes are held with their values, so that no later node takes a gone one's address.
        m_lastNodes = std::move(collector.nodes);
        m_lastValues = std::move(values);
        appendCalls(seen);
        return seen;
    }

private:
    // The host calls of the evaluation.
    void appendCalls(QStringList& seen) const
    {
        for (const QString& asked : m_recorder.asked)
            seen << QStringLiteral("asked %1").arg(asked);
        if (m_host.log) {
            for (const QString& line : *m_host.log)
                seen << QStringLiteral("host: %1").arg(line);
        }
    }

    static QString sameness(const KoComPtr<IZANData>& before, const KoComPtr<IZANData>& now)
    {
        if (!before)
            return QString();
        return before.get() == now.get() ? QStringLiteral(" (same object)") : QStringLiteral(" (another object)");
    }

    // Numbers the nodes of the tree in pre-order, for the recorder and the error node.
    void placeNodes()
    {
        NodeCollector collector;
        m_parser->visitNode(toPreOrder, &collector, nullptr);
        m_recorder.places.clear();
        m_recorder.nodes.clear();
        for (size_t i = 0; i < collector.nodes.size(); ++i) {
            m_recorder.places[CZANCustomNode::fromInterface(collector.nodes[i].get())] = static_cast<int>(i);
            m_recorder.nodes.push_back(collector.nodes[i].get());
        }
        m_placed = std::move(collector.nodes);
    }

    KoComPtr<CZANParser> m_parser;
    Host m_host;
    RecordingHost m_recorder;
    std::vector<KoComPtr<IZANNode>> m_placed;
    Keeps m_keeps;
    KoComPtr<IZANData> m_lastResult;
    std::vector<KoComPtr<IZANNode>> m_lastNodes;
    QHash<IZANNode*, KoComPtr<IZANData>> m_lastValues;
};

} // namespace plandiff
