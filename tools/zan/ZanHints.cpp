/*
 * Turns an engine error into the lines shown to the user: the message, the marked place in the
 * expression and hints for mending it. The hints draw on the details a ZANDiagnosticException
 * carries and on a new parse of the expression, whose nodes show misleading grouping and variables
 * hidden by functions. If that parse fails, its hints are simply left out, so reporting one error
 * does not raise a second. Hints for an expression's tree take a separate entry, which first
 * checks cheaply whether one is possible.
 */
#include "ZanHints.h"

#include "ZanI18n.h"
#include "ZanOutput.h"

#include <zan/ZANDiagnostics.h>

#include <QHash>
#include <QSet>

namespace {

// Null for an error without diagnostic details, so callers test the result before using it.
const ZANDiagnosticException* diagnosticOf(const KOLException& error)
{
    return dynamic_cast<const ZANDiagnosticException*>(&error);
}

QString hintLine(const QString& text)
{
    return zanTr("hint: %1").arg(text);
}

// Records where each node of a parse starts.
class NodePositions : public KoNoRefInterfaceObject, public IZANNodeMapInfos, public IZANVisitNodeEvent {
public:
    // One object can serve both as the map that setExpression fills with positions and as the
    // visitor that visitNode calls for each node.
    KO_FORWARD_IUNKNOWN
    KoResult _QueryInterface(const GUID& iid, void** out) override
    {
        if (iid == IID_IZANNodeMapInfos)
            return koAnswerInterface(static_cast<IZANNodeMapInfos*>(this), out);
        if (iid == IID_IZANVisitNodeEvent)
            return koAnswerInterface(static_cast<IZANVisitNodeEvent*>(this), out);
        return KoNoRefInterfaceObject::_QueryInterface(iid, out);
    }
    void add(IZANNode* node, int32_t position) override { positions.insert(node, position); }
    void clear() override { positions.clear(); }
    // Position 0 is a real place, so a node that was not recorded answers -1.
    int32_t offset(IZANNode* node) override { return positions.value(node, -1); }
    // The list holds counted references, while the position map has plain pointers as its keys.
    void onVisitNode(IZANNode* node, void*) override { nodes.append(KoComPtr<IZANNode>(node)); }

    QHash<IZANNode*, int32_t> positions;
    QVector<KoComPtr<IZANNode>> nodes;
};

// The names of the functions that may be called without parameters (Now, Pi, Count), folded.
const QSet<QString>& parameterlessNames()
{
    // Built on the first call and kept for the process; a function registered after that is not in
    // the set.
    static const QSet<QString> names = [] {
        QSet<QString> found;
        KoComPtr<IZANFunctionCenter> center(zanEngine()->functionCenter(), true);
        for (const KoComPtr<IZANCustomFunction>& function : zanRegisteredFunctions(center)) {
            if (function->funcType() != ftFunction || function->name().isEmpty())
                continue;
            // The lookup with zero parameters decides, so a function that also has forms with
            // parameters is included if it can be called without them.
            if (KoComPtr<IZANFunction>(center->findFunction(function->name(), 0, nullptr), true))
                found.insert(function->name().toCaseFolded());
        }
        return found;
    }();
    return names;
}

// The host's variables that a parameterless function written bare in expression hides, as
// the host names them.
QStringList hiddenVariables(const QString& expression, const ZanHost& host)
{
    // Maps the folded name to the host's spelling, so that "NOW" in the expression is reported as
    // the host's "Now". Without such a name the parse is skipped.
    QHash<QString, QString> hideable;
    for (const QString& name : host.names()) {
        if (parameterlessNames().contains(name.toCaseFolded()))
            hideable.insert(name.toCaseFolded(), name);
    }
    QStringList hidden;
    if (hideable.isEmpty())
        return hidden;
    NodePositions positions;
    KoComPtr<IZANParser> parser(zanEngine()->createParser(), true);
    try {
        // Setting the expression fills the positions and the walk then collects the nodes; the
        // loop below needs both.
        parser->setExpression(expression, nullptr, nullptr, nullptr, &positions, nullptr);
        parser->visitNode(toPreOrder, &positions, nullptr);
    } catch (const KOLException&) {
        return hidden;
    }
    for (const KoComPtr<IZANNode>& node : positions.nodes) {
        KoComPtr<IZANFunctionNode> call = KoComPtr<IZANNode>(node).query<IZANFunctionNode>();
        const QString name = hideable.value(node->token().toCaseFolded());
        const int at = positions.positions.value(node.get(), -1);
        // A node counts only if it is a function call without parameters, bears a hideable name
        // and has a known position.
        if (!call || call->paramCount() != 0 || name.isEmpty() || at < 0)
            continue;
        // Looks past white space behind the name: "Now ()" is written as a call and gives no hint,
        // while "Now + 1" stops at the plus sign and does. A name at the very end of the text is
        // bare as well.
        int after = at + node->token().size();
        while (after < expression.size() && expression.at(after).unicode() <= 32)
            ++after;
        if ((after >= expression.size() || expression.at(after) != QLatin1Char('(')) && !hidden.contains(name))
            hidden << name;
    }
    return hidden;
}

QStringList hiddenVariableHints(const QString& expression, const ZanHintContext& context)
{
    QStringList lines;
    if (!context.host)
        return lines;
    for (const QString& name : hiddenVariables(expression, *context.host)) {
        // Renaming is offered only where the context says the caller supports it.
        lines << hintLine(context.renames ? zanTr("Write \"%1\" for the variable %1, or rename it: --rename %1=NEW").arg(name)
                                          : zanTr("Write \"%1\" for the variable %1").arg(name));
    }
    return lines;
}

// 1 < 2 And 3 < 4 reads as 1 < (2 And 3) < 4: a comparison with an ungrouped And, Or or Xor
// as its operand.
QString groupingHint(const QString& expression)
{
    static const QStringList comparisons{QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("<"),
                                         QStringLiteral(">"),  QStringLiteral("<="), QStringLiteral(">="),
                                         QStringLiteral("In"), QStringLiteral("Is"), QStringLiteral("Like")};
    static const QStringList logicals{QStringLiteral("And"), QStringLiteral("Or"), QStringLiteral("Xor"),
                                      QStringLiteral("&&"), QStringLiteral("||")};
    NodePositions visited;
    KoComPtr<IZANParser> parser(zanEngine()->createParser(), true);
    try {
        parser->setExpression(expression, nullptr, nullptr, nullptr, nullptr, nullptr);
        parser->visitNode(toPreOrder, &visited, nullptr);
    } catch (const KOLException&) {
        return QString(); // only an expression that parses has a grouping to explain
    }
    // The nodes come in pre-order and the first match ends the search, so an expression with
    // several such places gets one hint.
    for (const KoComPtr<IZANNode>& node : visited.nodes) {
        // The root has no parent, hence the null test below. In 1 < 2 And 3 < 4 the And node has a
        // < node as its parent, which is the pattern looked for.
        KoComPtr<IZANNode> parent(node->parent(), true);
        if (node->nodeType() != ntBinaryOperator || !parent || parent->nodeType() != ntBinaryOperator)
            continue;
        const QString logical = node->token();
        const QString comparison = parent->token();
        if (!logicals.contains(logical, Qt::CaseInsensitive) || !comparisons.contains(comparison, Qt::CaseInsensitive))
            continue;
        if (node->expression(nullptr, nullptr).startsWith(QLatin1Char('(')))
            continue; // grouped as written
        // For that example the hint names And and <, and its pattern reads (a < b) And (c < d).
        return zanTr("%1 binds tighter than %2 in this language; put each comparison in parentheses: "
                     "(a %2 b) %1 (c %2 d)")
            .arg(logical, comparison);
    }
    return QString();
}

QString typeList(const KOLVector<unsigned char>& types)
{
    QStringList words;
    for (unsigned char type : types)
        words << zanDataTypeName(type);
    // An empty list gives "()", which shows a call without operands.
    return QLatin1Char('(') + words.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

QString zanErrorLine(const KOLException& error)
{
    QString message = error.message;
    const ZANDiagnosticException* diagnostic = diagnosticOf(error);
    // The function's name is added after the engine's own message, which stays in front.
    if (diagnostic && diagnostic->kind == ZANDiagnosticKind::UnknownFunction)
        message += QStringLiteral(": ") + zanTr("Unknown function [%1]").arg(diagnostic->name);
    return zanTr("error: %1").arg(message);
}

int zanErrorPositionOf(const KOLException& error)
{
    // A code of zero or more is taken as the position itself. Only a negative code leads to the
    // position of a ZANException, and -1 means that no place is known.
    if (error.code >= 0)
        return error.code;
    const auto* engineError = dynamic_cast<const ZANException*>(&error);
    return engineError ? engineError->position : -1;
}

int zanErrorLengthOf(const KOLException& error)
{
    const ZANDiagnosticException* diagnostic = diagnosticOf(error);
    // At least 1, so that a known position without a length still has one character to mark.
    return diagnostic && diagnostic->length > 0 ? diagnostic->length : 1;
}

QStringList zanErrorHints(const KOLException& error, const QString& expression, const ZanHintContext& context)
{
    QStringList lines;
    const ZANDiagnosticException* diagnostic = diagnosticOf(error);
    const bool located = zanErrorPositionOf(error) >= 0;
    if (diagnostic) {
        QStringList suggestions = diagnostic->suggestions;
        const QStringList variables = context.host ? context.host->names() : QStringList();
        // For an undefined variable the host's names join the engine's suggestions and the nearest
        // are chosen anew. Other kinds keep the engine's suggestions as they are.
        if (diagnostic->kind == ZANDiagnosticKind::UndefinedVariable)
            suggestions = zanNearestNames(diagnostic->name, variables + suggestions);
        // A slot of zero or more means the host has a variable of that name, so the user has
        // called a variable.
        if (diagnostic->kind == ZANDiagnosticKind::UnknownFunction && context.host
            && context.host->slotOf(diagnostic->name) >= 0)
            lines << hintLine(zanTr("%1 is a variable, not a function").arg(diagnostic->name));
        // At most the first three suggestions are shown.
        if (!suggestions.isEmpty())
            lines << hintLine(zanTr("Did you mean %1?").arg(suggestions.mid(0, 3).join(QStringLiteral(", "))));
    }
    // A grouping that explains the fault comes before what the fault itself says.
    if (located) {
        const QString grouping = groupingHint(expression);
        if (!grouping.isEmpty())
            lines << hintLine(grouping);
    }
    if (diagnostic) {
        if (diagnostic->kind == ZANDiagnosticKind::NoMatchingOverload && !diagnostic->overloads.isEmpty()) {
            constexpr int shown = 5;
            QString takes = diagnostic->overloads.mid(0, shown).join(QStringLiteral("; "));
            // With 7 overloads, 5 are listed and "and 2 more" follows.
            if (diagnostic->overloads.size() > shown)
                takes += QLatin1Char(' ') + zanTr("and %1 more").arg(diagnostic->overloads.size() - shown);
            lines << hintLine(zanTr("%1 was given %2; it takes %3")
                                  .arg(diagnostic->name, typeList(diagnostic->operandTypes), takes));
        }
        for (const QString& hint : diagnostic->hints)
            lines << hintLine(hint);
    }
    if (located)
        lines << hiddenVariableHints(expression, context);
    // The diagnostic's hints and the searches here can yield the same line. The first one stays,
    // so the order built above is kept.
    lines.removeDuplicates();
    return lines;
}

QStringList zanTreeHintLines(IZANParser* parser, const QString& expression, const ZanHintContext& context)
{
    QStringList lines;
    // Only a text that names a pattern function or a hideable variable can draw a hint.
    bool possible = expression.contains(QLatin1String("FormatDateTime"), Qt::CaseInsensitive);
    // The host's names are looked through only if the function name was not found. This test goes
    // by the host having a hideable name, whether or not the expression uses it; hiddenVariables
    // settles that.
    if (context.host && !possible) {
        for (const QString& name : context.host->names())
            possible = possible || parameterlessNames().contains(name.toCaseFolded());
    }
    if (!possible)
        return lines;
    for (const QString& hint : zanTreeHints(parser, context.host ? context.host->names() : QStringList()))
        lines << hintLine(hint);
    // This works from the expression's text with a parser of its own, not from the one passed in.
    lines << hiddenVariableHints(expression, context);
    return lines;
}

QString zanErrorReport(const KOLException& error, const QString& expression, const ZanHintContext& context)
{
    QStringList lines{zanErrorLine(error)};
    const int position = zanErrorPositionOf(error);
    // A null expression means there is no text to point into, so only the error line is given. An
    // empty one that is not null still gets hints. The caret lines come first because they belong
    // to the message above them.
    if (position >= 0 && !expression.isNull())
        lines << zanCaretLines(expression, position, zanErrorLengthOf(error));
    if (!expression.isNull())
        lines << zanErrorHints(error, expression, context);
    return lines.join(QLatin1Char('\n'));
}
