/*
 * Gathers the engine's completion for a cursor position and renders it for programs or for people.
 * zanCompleteWith hands the host's variables to the engine together with the text; its result then
 * goes to zanCompletionJson or zanCompletionText, which share the words of kindWord but keep no
 * state.
 */
#include "ZanComplete.h"

#include "ZanI18n.h"
#include "ZanTypes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const char* kindWord(ZANCompletionKind kind)
{
    // Keyword leaves the switch, so a kind without a case here also reads "keyword".
    switch (kind) {
    case ZANCompletionKind::Variable:
        return "variable";
    case ZANCompletionKind::Function:
        return "function";
    case ZANCompletionKind::Constant:
        return "constant";
    case ZANCompletionKind::Keyword:
        break;
    }
    return "keyword";
}

} // namespace

ZANCompletion zanCompleteWith(const ZanHost& host, const QString& text, int cursor)
{
    QList<ZANCompletionVariable> variables;
    // Only names and types are passed on; completion does not get the variables' values.
    for (const ZanVariable& variable : host.variables())
        variables.append({variable.name, variable.dataType});
    return zanComplete(zanEngine(), text, cursor, variables);
}

QByteArray zanCompletionJson(const ZANCompletion& completion)
{
    // QJsonObject sorts its members; the order of the keys is alphabetical, as documented.
    QJsonArray items;
    for (const ZANCompletionItem& item : completion.items) {
        // A data type of 0 stands for none and gives an empty "type", so the key is present in
        // every item.
        items.append(QJsonObject{{QStringLiteral("kind"), QLatin1String(kindWord(item.kind))},
                                 {QStringLiteral("text"), item.text},
                                 {QStringLiteral("detail"), item.detail},
                                 {QStringLiteral("description"), item.description},
                                 {QStringLiteral("type"), item.dataType ? zanDataTypeName(item.dataType) : QString()},
                                 {QStringLiteral("signatures"), QJsonArray::fromStringList(item.signatures)}});
    }
    // A default QJsonValue is null, which is what "call" holds when no call has a name.
    QJsonValue call;
    if (!completion.call.name.isEmpty()) {
        call = QJsonObject{{QStringLiteral("name"), completion.call.name},
                           {QStringLiteral("position"), completion.call.position},
                           {QStringLiteral("argument"), completion.call.argument},
                           {QStringLiteral("signatures"), QJsonArray::fromStringList(completion.call.signatures)},
                           {QStringLiteral("parameters"), completion.call.parameters},
                           {QStringLiteral("description"), completion.call.description}};
    }
    const QJsonObject object{{QStringLiteral("start"), completion.start},
                             {QStringLiteral("end"), completion.end},
                             {QStringLiteral("prefix"), completion.prefix},
                             {QStringLiteral("operatorExpected"), completion.operatorExpected},
                             {QStringLiteral("inLiteral"), completion.inLiteral},
                             {QStringLiteral("items"), items},
                             {QStringLiteral("call"), call}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString zanCompletionText(const ZANCompletion& completion)
{
    QStringList lines;
    for (const ZANCompletionItem& item : completion.items) {
        // A function shows its signatures in place of the detail, all on one line, so that an item
        // stays one line with two tabs.
        const QString detail = item.kind == ZANCompletionKind::Function ? item.signatures.join(QStringLiteral("; "))
                                                                        : item.detail;
        lines << QStringLiteral("%1\t%2\t%3").arg(item.text, QLatin1String(kindWord(item.kind)), detail);
    }
    // The argument index counts from 0 and is shown from 1: index 0 reads "argument 1" here, while
    // the JSON form keeps the 0.
    if (!completion.call.name.isEmpty())
        lines << zanTr("%1, argument %2: %3")
                     .arg(completion.call.name)
                     .arg(completion.call.argument + 1)
                     .arg(completion.call.signatures.join(QStringLiteral("; ")));
    // Breaks go between lines only; with no items and no call the text is empty.
    return lines.join(QLatin1Char('\n'));
}
