// The errors about expression text with what it takes to mend them: near names, operand types
// and overloads, and the hints for the common traps. Nothing here runs unless an error is
// raised, or a host asks for the hints of a tree.
#include "ZANDiagnostics.h"

#include "ZANParser.h"
#include "functions/ZANFunctionCenter.h"
#include "functions/ZANSignatures.h"
#include "tree/ZANOperatorNodes.h"

#include <zan/common/KoDateTime.h>
#include <zan/common/KoI18n.h>
#include <zan/common/KoText.h>

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

// The optimal-string-alignment distance of a and b (a swap of two neighbours counts one) when
// it is at most limit, else limit + 1. Only the band of cells within limit of the diagonal is
// computed, three rows of it at a time, so the time is (length of a) x (2 limit + 1).
int boundedDistance(QStringView a, QStringView b, int limit)
{
    // Every edit that changes the length costs one, so a length difference above limit settles the
    // answer without a table. The test also keeps the index of the final return inside the row.
    const int n = a.size();
    const int m = b.size();
    const int far = limit + 1;
    if (std::abs(n - m) > limit)
        return far;
    const int width = 2 * limit + 1;
    // Cell d of a row i holds the distance of a[0, i) and b[0, j) for j = i - limit + d.
    std::vector<int> cells(3 * size_t(width), far);
    // The three pointers stand for rows i - 2, i - 1 and i of one buffer. Only the swap case reads
    // two rows back, and at i = 1 it is skipped, as that row does not exist yet.
    int* before = cells.data();
    int* previous = before + width;
    int* current = previous + width;
    // Row 0 compares the empty prefix of a with b[0, j), which costs j insertions. With limit 1
    // the row is {2, 0, 1}: d = 0 stands for j = -1, outside the table, and holds far.
    for (int d = 0; d < width; ++d) {
        const int j = d - limit;
        previous[d] = j >= 0 && j <= m ? j : far;
    }
    for (int i = 1; i <= n; ++i) {
        int best = far;
        for (int d = 0; d < width; ++d) {
            const int j = i - limit + d;
            int value = far;
            if (j == 0) {
                value = i;
            } else if (j > 0 && j <= m) {
                // The band moves one column right per row, so the neighbours shift: the same d in
                // the previous row is the diagonal cell (i - 1, j - 1), d + 1 there is the cell
                // above (i - 1, j), and d - 1 in the current row is the cell to the left.
                value = previous[d] + (a[i - 1] == b[j - 1] ? 0 : 1);
                if (d + 1 < width)
                    value = std::min(value, previous[d + 1] + 1);
                if (d > 0)
                    value = std::min(value, current[d - 1] + 1);
                // The last two characters are swapped, as in "mxa" for "max": the cell before both
                // of them, (i - 2, j - 2), has the same d two rows back, and the swap adds one to
                // it.
                if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                    value = std::min(value, before[d] + 1);
            }
            current[d] = std::min(value, far);
            best = std::min(best, current[d]);
        }
        // No later row can come back under the limit once a whole row is above it. This holds for
        // a swap too, though it skips a row: a cell v two rows back gives at most v + 1 on the
        // skipped row's diagonal, so v + 1 is already above limit.
        if (best > limit)
            return far;
        // The oldest row becomes the next one to write. Its old values need no clearing, because
        // the loop assigns each cell of the band.
        int* spare = before;
        before = previous;
        previous = current;
        current = spare;
    }
    // Row n ends up in previous after the rotation, and j = m lies at d = m - n + limit. For
    // lengths 3 and 4 with limit 1 that is cell 2, the last of the row.
    return previous[m - n + limit];
}

const char* const keywords[] = {"True",       "False",       "Null",          "NullString",  "NullInteger", "NullInt64",
                                "NullUInt64", "NullGUID",    "NullFloat",     "NullDateTime", "NullBoolean"};

// The names of the registered objects of the kinds in mask (bit n: ZANFuncType n), each once.
QStringList namesOfKinds(const CZANFunctionCenter& center, unsigned mask)
{
    // Overloads share a name, so the case-folded name decides what was seen, and the spelling
    // registered first is the one returned.
    QStringList names;
    QSet<QString> seen;
    for (CZANFunctionBase* object : center.registeredObjs()) {
        const KoString name = object->name();
        if (name.isEmpty() || !(mask & (1u << object->funcType())) || seen.contains(name.toCaseFolded()))
            continue;
        seen.insert(name.toCaseFolded());
        names << name;
    }
    return names;
}

// The functions that may be called without parameters (Now, Pi, Count), by name.
QStringList parameterlessFunctions(const CZANFunctionCenter& center)
{
    // The center's own overload resolution is asked with zero parameters, so a name is listed
    // exactly when a call without arguments would find an overload.
    QStringList names;
    for (const QString& name : namesOfKinds(center, 1u << ftFunction)) {
        if (CZANFunctionCenter::resolveFunctionObj(center.overloadsUnder(CZANFunctionCenter::keyOf(name)), 0, nullptr))
            names << name;
    }
    return names;
}

// The signatures of the overloads filed under name of kind type, in registration order.
QStringList overloadsOf(const CZANFunctionCenter& center, const KoString& name, ZANFuncType type,
                        std::vector<CZANFunctionBase*>* objects = nullptr)
{
    // The two outputs need not line up by index: objects receives each overload of the kind, while
    // an overload with an empty or repeated signature text adds nothing to the signatures.
    QStringList signatures;
    const QVector<const CZANFunctionCenter::Record*>* filed = center.overloadsUnder(CZANFunctionCenter::keyOf(name));
    if (!filed)
        return signatures;
    // Records of other kinds can be filed under the same key, so the kind is compared for each
    // record.
    for (const CZANFunctionCenter::Record* record : *filed) {
        if (record->type != type)
            continue;
        if (objects)
            objects->push_back(record->object);
        const KoString signature = zanSignatureOf(record->object);
        if (!signature.isEmpty() && !signatures.contains(signature))
            signatures << signature;
    }
    return signatures;
}

// A text shown inside a hint: at most 40 characters of it.
KoString shown(const KoString& text)
{
    // 37 characters and three dots make 40, so a cut text is no longer than the longest uncut one.
    return text.size() <= 40 ? text : text.left(37) + QStringLiteral("...");
}

// The key is looked up as a translation first and filled in afterwards, so the texts put into it
// never become part of the key.
KoString hint(const char* key, const KoString& a = KoString(), const KoString& b = KoString())
{
    return format(getVUNi18nStr(key), a, b);
}

// A tab or line feed inside a name: the words around it were meant apart.
void addSeparatorHint(ZANDiagnosticException& e, const KoString& token)
{
    if (token.contains(QLatin1Char('\t')) || token.contains(QLatin1Char('\n')))
        e.hints << hint("A tab or line feed does not separate words in an expression; put a space between them");
}

// The callers here pass the position as the code as well, so a handler that reads only the code
// still gets the place of the error.
ZANDiagnosticException located(const char* key, const KoString& argument, int code, ZANDiagnosticKind kind,
                               int position, int length)
{
    ZANDiagnosticException e(format(getVUNi18nStr(key), argument, QStringLiteral("%s")), code, kind);
    e.name = argument;
    e.position = position;
    e.length = length;
    return e;
}

// The operands of an operator or function node, in order.
std::vector<CZANCustomNode*> operandsOf(CZANCustomNode* node)
{
    // An entry is null where a child is missing. It is kept rather than dropped, so that an index
    // here is also the parameter position; users of the list must test each entry.
    std::vector<CZANCustomNode*> operands;
    if (CZANFuncNode* function = node->funcNodeObj()) {
        CZANNodeList* params = function->paramsObj();
        for (int32_t i = 0; params && i < params->count(); ++i)
            operands.push_back(params->itemObjs(i));
        return operands;
    }
    if (auto* unary = dynamic_cast<CZANUnaryOperatorNode*>(node)) {
        operands.push_back(unary->paramObj());
        return operands;
    }
    operands.push_back(node->leftChildObj());
    operands.push_back(node->rightChildObj());
    return operands;
}

// The same name may stand for operators of several kinds, and the error should list only overloads
// that could have stood at this node.
ZANFuncType wantedKind(CZANCustomNode* node)
{
    switch (node->nodeType()) {
    case ntLeftParamUnaryOperator:
        return ftLeftParamUnaryOperator;
    case ntRightParamUnaryOperator:
        return ftRightParamUnaryOperator;
    case ntBinaryOperator:
        return ftBinaryOperator;
    default:
        return ftFunction;
    }
}

bool readsAsDateTime(const KoString& text)
{
    // The conversion is run for its exception alone and its value is dropped. Only a KOLException
    // means "no"; another exception passes through to the caller.
    try {
        chsStrToDateTime(trim(text));
        return true;
    } catch (const KOLException&) {
        return false;
    }
}

// The index after the blanks from at on.
int skipBlanks(const KoString& text, int at)
{
    // The result equals text.size() when only blanks follow, and a start beyond the end comes back
    // unchanged, so callers compare with the size before they read the character.
    while (at < text.size() && text.at(at).unicode() <= 32)
        ++at;
    return at;
}

// Whether the argument list that opens at open (a "(") ends in a comma before its ")".
bool endsWithComma(const KoString& text, int open)
{
    // The positions of the last comma at depth 1 and of the last other nonblank character are
    // compared at the closing parenthesis. In Max(1,) the comma is at 5 and the 1 at 4, so the
    // answer is true; in Max(1,2) the 2 at 6 comes after the comma.
    int depth = 0;
    int lastComma = -1;
    int lastOther = -1;
    for (int i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Parentheses and commas inside a literal must not count, so the scan jumps to its
            // closing mark. An apostrophe written twice needs no case of its own: 'it''s' is
            // passed as two literals side by side.
            const int close = text.indexOf(c, i + 1);
            if (close < 0)
                return false;
            i = close;
            lastOther = i;
            continue;
        }
        // The depth is lowered inside the second condition for each closing parenthesis. One that
        // does not reach zero falls through and counts as content, so a comma inside a nested call
        // is never taken for the outer list's last one.
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth == 0)
            return lastComma >= 0 && lastComma > lastOther;
        if (depth == 1 && c == QLatin1Char(','))
            lastComma = i;
        else if (c.unicode() > 32 && !(depth == 1 && c == QLatin1Char('(') && i == open))
            lastOther = i;
    }
    return false;
}

void addOperandHints(ZANDiagnosticException& e, const CZANParser& parser, CZANCustomNode* node,
                     const std::vector<CZANCustomNode*>& operands, const std::vector<CZANFunctionBase*>& overloads)
{
    const KoString& text = parser.text();
    // The index i is used both for the operand and for the declared parameter type at that
    // position.
    for (size_t i = 0; i < operands.size(); ++i) {
        CZANCustomNode* operand = operands[i];
        if (!operand)
            continue;
        // A date written as SQL writes it, in apostrophes, where a DateTime is declared.
        if (operand->nodeType() == ntConst && operand->dataType() == ZANDataTypes::String && !operand->isNull()) {
            // The hint needs two things: some overload declares a DateTime at this position, and
            // the string converts to one. An overload without a fixed parameter list, or with a
            // shorter one, does not count as wanting a date.
            const KoString value = operand->asString();
            const bool dateWanted = std::any_of(overloads.begin(), overloads.end(), [&](CZANFunctionBase* f) {
                KOLVector<unsigned char> types;
                return zanParameterTypes(f, &types) && int(i) < types.size() && types.at(int(i)) == ZANDataTypes::DateTime;
            });
            if (dateWanted && readsAsDateTime(value))
                e.hints << hint("%s is a String; a date-time literal stands in quotation marks: %s",
                                shown(quotedStr(value)), shown(QLatin1Char('"') + value + QLatin1Char('"')));
        }
        // A function without parameters written as a bare name: meant as a variable, perhaps.
        CZANFuncNode* call = operand->funcNodeObj();
        // The position is negative for a node the parser has no place for; then the source cannot
        // be checked and no hint is given.
        const int at = parser.positionOf(operand);
        if (call && call->paramCount() == 0 && at >= 0 && call->functionObj()) {
            const KoString name = call->functionObj()->name();
            // The text itself shows how the call was written. In Now + 1 the first nonblank after
            // the name is the plus, so the name was bare; in Now () it is the parenthesis and
            // nothing is said.
            const int after = skipBlanks(text, at + name.size());
            if (text.mid(at, name.size()).compare(name, Qt::CaseInsensitive) == 0
                && (after >= text.size() || text.at(after) != QLatin1Char('(')))
                e.hints << hint("%s here is the function %s(), not a variable: a function without parameters wins "
                                "over a variable of its name",
                                text.mid(at, name.size()), name);
        }
    }
    // Max(1,): the comma adds no argument.
    const int at = parser.positionOf(node);
    // The parenthesis is looked for behind the name as it was put into the exception, so e.name
    // must be set to the function's name before this runs. For Max(1,) at position 0 the search
    // starts at 3.
    if (node->funcNodeObj() && at >= 0) {
        const int open = skipBlanks(text, at + e.name.size());
        if (open < text.size() && text.at(open) == QLatin1Char('(') && endsWithComma(text, open))
            e.hints << hint("The comma after the last argument adds no argument");
    }
}

// The parser's function center, which the const raisers only read.
const CZANFunctionCenter& centerOf(const CZANParser& parser)
{
    return *parser.functionCenter();
}

} // namespace

ZANDiagnosticException::ZANDiagnosticException() = default;

ZANDiagnosticException::ZANDiagnosticException(const KoString& message, int32_t code, ZANDiagnosticKind kind)
    : ZANException(message, code), kind(kind)
{
}

ZANDiagnosticException::~ZANDiagnosticException() = default;

QStringList zanNearestNames(const KoString& name, const QStringList& candidates, int max)
{
    // Comparison runs on the case-folded name, but the answer keeps each candidate's own spelling.
    const QString key = trim(name).toCaseFolded();
    const int length = key.size();
    if (length == 0 || max <= 0)
        return {};
    // Longer names tolerate more typing errors: up to 5 characters allow one, 6 to 8 allow two,
    // and 9 or more allow three.
    const int limit = length <= 5 ? 1 : std::min(3, length / 3);
    struct Near {
        int distance;
        QString name;
    };
    std::vector<Near> found;
    QSet<QString> seen;
    for (const QString& candidate : candidates) {
        // This cheap test comes before folding and the distance table, as most registered names
        // differ too much in length to be near.
        if (std::abs(int(candidate.size()) - length) > limit)
            continue;
        const QString folded = candidate.toCaseFolded();
        // A candidate equal to the name apart from case is no correction of it, and a name offered
        // in two spellings is taken once.
        if (folded == key || seen.contains(folded))
            continue;
        const int distance = boundedDistance(key, folded, limit);
        // A distance as large as the shorter name means that nothing of it need remain: "a" and
        // "b" are one apart but unrelated, while "ab" and "ac" still share a letter.
        if (distance > limit || distance >= std::min(length, int(folded.size())))
            continue;
        seen.insert(folded);
        found.push_back({distance, candidate});
    }
    std::stable_sort(found.begin(), found.end(), [](const Near& a, const Near& b) {
        if (a.distance != b.distance)
            return a.distance < b.distance;
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    // The cut to max comes after sorting, so the nearest names survive whatever order the
    // candidates came in.
    QStringList answer;
    for (const Near& near : found) {
        if (answer.size() == max)
            break;
        answer << near.name;
    }
    return answer;
}

KoString zanDateTimeForms()
{
    return getVUNi18nStr("A date-time is written 2024-01-31, 2024/1/31 or 2024年1月31日, with a time such as 12:30 or "
                         "12:30:15.250 after a blank, or as a time alone: 12:30");
}

void zanRaiseInvalidIdentifier(const CZANParser& parser, const KoString& token, int position, bool afterOperand,
                               bool beforeGroup)
{
    // A preceding operand decides first: for a word that stands both after an operand and before a
    // parenthesis, a missing operator is reported, not an unknown function.
    const ZANDiagnosticKind kind = afterOperand  ? ZANDiagnosticKind::OperatorExpected
                                   : beforeGroup ? ZANDiagnosticKind::UnknownFunction
                                                 : ZANDiagnosticKind::Other;
    ZANDiagnosticException e = located("Invalid identifier[%s]", token, position, kind, position, token.size());
    const CZANFunctionCenter& center = centerOf(parser);
    if (kind == ZANDiagnosticKind::UnknownFunction) {
        // Prefix operators are searched along with functions, since a word such as a negation may
        // stand before a parenthesis too.
        e.suggestions = zanNearestNames(token, namesOfKinds(center, (1u << ftFunction) | (1u << ftRightParamUnaryOperator)));
    } else if (kind == ZANDiagnosticKind::OperatorExpected) {
        // After an operand only a binary or a postfix operator can follow, so functions and prefix
        // operators are left out of the search.
        e.suggestions =
            zanNearestNames(token, namesOfKinds(center, (1u << ftBinaryOperator) | (1u << ftLeftParamUnaryOperator)));
        e.hints << hint("An operator is expected before %s", shown(token));
    }
    addSeparatorHint(e, token);
    throw e;
}

void zanRaiseIllegalGroup(const CZANParser&, ZANDiagnosticKind kind, int position, int length)
{
    // The code is -1 here, unlike in the errors built by located(); the place is found only in the
    // position and length fields.
    ZANDiagnosticException e(getVUNi18nStr("Illegal expression"), -1, kind);
    e.name = QStringLiteral("()");
    e.position = position;
    e.length = length;
    e.hints << (kind == ZANDiagnosticKind::EmptyGroup ? hint("Parentheses must enclose an expression")
                                                       : hint("An operator is expected before the parenthesis"));
    throw e;
}

void zanRaiseUnclosed(const KoString& message, const KoString& text, int pos, int offset, QChar closer)
{
    // pos indexes the text directly, and offset shifts only what is reported: an offset of 1
    // reports pos itself. Name and length run from pos to the end of the text, because an unclosed
    // literal has no end of its own.
    ZANDiagnosticException e(message, pos + offset - 1, ZANDiagnosticKind::UnclosedLiteral);
    e.name = text.mid(pos);
    e.position = pos + offset - 1;
    e.length = text.size() - pos;
    e.hints << hint("The text ends inside the literal: close it with %s", KoString(closer));
    // Quotation marks enclose date-times and apostrophes enclose strings, so the accepted date
    // forms help only for the former.
    if (closer == QLatin1Char('"'))
        e.hints << zanDateTimeForms();
    throw e;
}

void zanRaiseUndefined(const CZANParser& parser, CZANVarNode* variable, int position)
{
    // A quoted token is a variable only when the host knows it; else it was meant as a
    // date-time and is not a valid one ("2024-02-30").
    const KoString code = variable->varCode();
    // The size test keeps a single quotation mark from passing as both the opening and the closing
    // one.
    if (code.size() >= 2 && code.startsWith(QLatin1Char('"')) && code.endsWith(QLatin1Char('"'))) {
        ZANDiagnosticException e = located("Invalid date/time constant[%1]", code, position,
                                           ZANDiagnosticKind::InvalidDateTime, position, code.size());
        e.hints << zanDateTimeForms();
        throw e;
    }
    ZANDiagnosticException e = located("Variable [%s] is not defined", code, position,
                                       ZANDiagnosticKind::UndefinedVariable, position, code.size());
    const CZANFunctionCenter& center = centerOf(parser);
    // The host's variables are not among the candidates: binding asks the host about one variable
    // at a time and has no list of them. What remains are words valid without parentheses, so Nul
    // is near Null at distance 1.
    QStringList candidates = parameterlessFunctions(center);
    for (const char* keyword : keywords)
        candidates << QString::fromLatin1(keyword);
    e.suggestions = zanNearestNames(code, candidates);
    addSeparatorHint(e, code);
    // Abs + 1: a function's name without its parameters.
    const QStringList signatures = overloadsOf(center, code, ftFunction);
    // At most three signatures are shown to keep the hint short. A function whose overloads yield
    // no signature text gets no hint.
    if (!signatures.isEmpty())
        e.hints << hint("%s is a function: call it with its parameters, as in %s", code,
                        signatures.mid(0, 3).join(QStringLiteral(", ")));
    throw e;
}

void zanRaiseNoMatch(const CZANParser& parser, CZANCustomNode* node, const KoString& name, int position)
{
    ZANDiagnosticException e = located("Function [%s] parameter does not match", name, position,
                                       ZANDiagnosticKind::NoMatchingOverload, position, name.size());
    const std::vector<CZANCustomNode*> operands = operandsOf(node);
    // A missing operand is recorded as Unknown instead of being skipped, so the types stay aligned
    // with the parameter positions.
    for (CZANCustomNode* operand : operands)
        e.operandTypes << (operand ? operand->dataType() : ZANDataTypes::Unknown);
    // The overload objects are collected along with their texts because the operand hints ask for
    // declared types, which the signature strings do not offer in usable form.
    std::vector<CZANFunctionBase*> objects;
    e.overloads = overloadsOf(centerOf(parser), name, wantedKind(node), &objects);
    addOperandHints(e, parser, node, operands, objects);
    throw e;
}

QStringList zanTreeHints(IZANParser* parser, const QStringList& variableNames)
{
    QStringList hints;
    // A null parser and a parser without a tree both end here with an empty list, so the code
    // below may use parser freely.
    KoComPtr<IZANNode> root(parser ? parser->root() : nullptr, true);
    if (!root)
        return hints;
    QSet<QString> variables;
    for (const QString& name : variableNames)
        variables.insert(trim(name).toCaseFolded());
    // Minutes where months were meant: mm beside yyyy- or -dd (any separator).
    static const QRegularExpression monthAsMinutes(QStringLiteral("y{2,4}[-/.]mm(?!m)|(?<!m)mm[-/.]d{1,2}"));
    // Source positions and text come from the engine's own parser class. With another
    // implementation of the interface own is null: the pattern hints still work, the bare-name
    // hints are left out.
    CZANParser* own = dynamic_cast<CZANParser*>(parser);
    struct Visitor : KoNoRefInterfaceObject, IZANVisitNodeEvent {
        KO_FORWARD_IUNKNOWN
        KoResult _QueryInterface(const GUID& iid, void** out) override
        {
            if (iid == IID_IZANVisitNodeEvent)
                return koAnswerInterface(static_cast<IZANVisitNodeEvent*>(this), out);
            return KoNoRefInterfaceObject::_QueryInterface(iid, out);
        }
        void onVisitNode(IZANNode* node, void*) override { nodes.append(KoComPtr<IZANNode>(node)); }
        QVector<KoComPtr<IZANNode>> nodes;
    } visitor;
    // The visit only gathers references to the nodes, and they are examined afterwards. Pre-order
    // puts a call's hints before those of the calls in its parameters.
    parser->visitNode(toPreOrder, &visitor, nullptr);
    for (const KoComPtr<IZANNode>& node : visitor.nodes) {
        KoComPtr<IZANFunctionNode> call = KoComPtr<IZANNode>(node).query<IZANFunctionNode>();
        if (!call)
            continue;
        const KoString name = node->token();
        KoComPtr<IZANNodeList> params(call->params(), true);
        const int32_t count = params ? params->count() : 0;
        if (name.compare(QLatin1String("FormatDateTime"), Qt::CaseInsensitive) == 0) {
            for (int32_t i = 0; i < count; ++i) {
                KoComPtr<IZANNode> param(params->items(i), true);
                // Only a constant string can be judged without evaluating the tree; a pattern
                // built by an expression is passed over.
                if (!param || param->nodeType() != ntConst || param->dataType() != ZANDataTypes::String || param->isNull())
                    continue;
                const KoString pattern = param->asString();
                // The match is case-sensitive: yyyy-mm-dd is caught at yyyy-mm, while yyyy-MM-dd
                // is not. In hh:mm the colon is not among the separators, so real minutes cause no
                // hint.
                if (pattern.contains(monthAsMinutes))
                    hints << hint("In the pattern %s, mm stands for minutes; months are MM", shown(quotedStr(pattern)));
            }
        }
        // A parameterless function written without parentheses, named like a host variable.
        if (count == 0 && variables.contains(trim(name).toCaseFolded())) {
            CZANCustomNode* custom = own ? CZANCustomNode::fromInterface(node) : nullptr;
            const int at = custom ? own->positionOf(custom) : -1;
            // The conditional yields a temporary, whose life the reference extends to the end of
            // the block, so text stays valid in both cases.
            const KoString& text = own ? own->text() : KoString();
            // The value -1 is only a filler for an unknown position; the condition below tests at
            // first and then never reads after.
            const int after = at >= 0 ? skipBlanks(text, at + name.size()) : -1;
            if (at >= 0 && (after >= text.size() || text.at(after) != QLatin1Char('(')))
                hints << hint("%s here is the function %s(), not a variable: a function without parameters wins "
                              "over a variable of its name",
                              text.mid(at, name.size()), name);
        }
    }
    // The same slip made at several places gives identical texts, of which the first is kept.
    hints.removeDuplicates();
    return hints;
}
