// Completion at a cursor: one pass over the text before it finds the word being written,
// whether an operand or an operator is expected there, and the calls whose argument lists
// are open; the candidates come from the function center and the host's variables.
#include <zan/ZANCompletion.h>
#include <zan/ZANDiagnostics.h>

#include <QHash>

#include <algorithm>
#include <vector>

namespace {

namespace T = ZANDataTypes;

// Characters of a name: letters, digits, '_' and everything from code 128 on (the identifier
// check of the language admits them).
bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return u >= 128 || u == u'_' || (u >= u'0' && u <= u'9') || ((u | 0x20) >= u'a' && (u | 0x20) <= u'z');
}

bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// In alphabetical order, as they are offered.
const struct {
    const char* word;
    unsigned char type;
} constants[] = {
    {"False", T::Boolean},         {"Null", T::Null},           {"NullBoolean", T::Boolean},
    {"NullDateTime", T::DateTime}, {"NullFloat", T::Float},     {"NullGUID", T::GUID},
    {"NullInt64", T::Int64},       {"NullInteger", T::Integer}, {"NullString", T::String},
    {"NullUInt64", T::UInt64},     {"True", T::Boolean},
};

// The registered objects by kind, gathered once for a completion.
struct Registry {
    // Functions by lower-cased name, each name's overloads in registration order.
    QHash<QString, QVector<KoComPtr<IZANCustomFunction>>> functions;
    QStringList functionNames; // as registered, alphabetical
    // Operators written as words, lower-cased name -> name: those that stand after an operand
    // (binary, postfix) and those that stand before one (prefix).
    QHash<QString, QString> infixWords;
    QHash<QString, QString> prefixWords;

    explicit Registry(IZANEngine* engine)
    {
        KoComPtr<IZANFunctionCenter> center(engine ? engine->functionCenter() : nullptr, true);
        if (!center)
            return;
        for (const KoComPtr<IZANCustomFunction>& function : zanRegisteredFunctions(center)) {
            const KoString name = function->name();
            if (name.isEmpty())
                continue;
            const QString key = name.toCaseFolded();
            switch (function->funcType()) {
            case ftFunction:
                if (!functions.contains(key))
                    functionNames << name;
                functions[key].append(function);
                break;
            case ftRightParamUnaryOperator:
                if (std::all_of(name.begin(), name.end(), isWordChar))
                    prefixWords.insert(key, name);
                break;
            default:
                if (std::all_of(name.begin(), name.end(), isWordChar))
                    infixWords.insert(key, name);
                break;
            }
        }
    }
};

// An argument list or a list constant open at the cursor.
struct Frame {
    bool call = false; // the argument list of a call (else a group or a list)
    KoString name;
    int32_t position = -1;
    int32_t argument = 0;
};

bool startsWith(const QString& text, const QString& prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

QStringList signaturesOf(const QVector<KoComPtr<IZANCustomFunction>>& overloads)
{
    QStringList signatures;
    for (const KoComPtr<IZANCustomFunction>& function : overloads) {
        const KoString signature = zanSignatureOf(function);
        if (!signature.isEmpty() && !signatures.contains(signature))
            signatures << signature;
    }
    return signatures;
}

KoString proposalOf(IZANCustomFunction* function)
{
    KoComPtr<IZANFunction> asFunction = KoComPtr<IZANCustomFunction>(function).query<IZANFunction>();
    return asFunction ? asFunction->paramProposal() : KoString();
}

} // namespace

ZANCompletion zanComplete(IZANEngine* engine, const KoString& text, int32_t cursor,
                          const QList<ZANCompletionVariable>& variables)
{
    ZANCompletion answer;
    const int32_t size = text.size();
    cursor = std::clamp(cursor, 0, size);
    int32_t start = cursor;
    while (start > 0 && isWordChar(text.at(start - 1)))
        --start;
    const Registry registry(engine);

    // The text before the word: literals skipped, lists and argument lists followed.
    enum class Last { Nothing, Operand, Operator };
    Last last = Last::Nothing;
    std::vector<Frame> frames;
    KoString lastWord; // the operand word just read, a function's name if "(" follows
    int32_t lastWordAt = -1;
    int32_t i = 0;
    while (i < start) {
        const QChar c = text.at(i);
        if (c.unicode() <= 32) {
            ++i;
            continue;
        }
        const bool wasWord = !lastWord.isNull();
        lastWord = KoString();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A string (an apostrophe inside written twice) or a date-time (no escapes).
            int32_t at = i + 1;
            int32_t close = -1;
            for (;;) {
                const int32_t k = text.indexOf(c, at);
                if (k < 0 || k >= cursor)
                    break;
                if (c == QLatin1Char('\'') && k + 1 < cursor && text.at(k + 1) == c) {
                    at = k + 2;
                    continue;
                }
                close = k;
                break;
            }
            if (close < 0) {
                answer.inLiteral = true;
                answer.start = answer.end = cursor;
                i = start;
                break;
            }
            i = close + 1;
            last = Last::Operand;
            continue;
        }
        if (c == QLatin1Char('(') || c == QLatin1Char('[')) {
            Frame frame;
            if (c == QLatin1Char('(') && wasWord && last == Last::Operand
                && registry.functions.contains(text.mid(lastWordAt, i - lastWordAt).trimmed().toCaseFolded())) {
                frame.call = true;
                frame.position = lastWordAt;
                frame.name = text.mid(lastWordAt, i - lastWordAt).trimmed();
            }
            frames.push_back(frame);
            last = Last::Nothing;
            ++i;
            continue;
        }
        if (c == QLatin1Char(')') || c == QLatin1Char(']')) {
            if (!frames.empty())
                frames.pop_back();
            last = Last::Operand;
            ++i;
            continue;
        }
        if (c == QLatin1Char(',')) {
            if (!frames.empty())
                ++frames.back().argument;
            last = Last::Nothing;
            ++i;
            continue;
        }
        if (isWordChar(c)) {
            int32_t j = i;
            while (j < start && isWordChar(text.at(j)))
                ++j;
            const QString key = text.mid(i, j - i).toCaseFolded();
            if (!isDigit(c) && last == Last::Operand && registry.infixWords.contains(key)) {
                last = Last::Operator;
            } else if (!isDigit(c) && last != Last::Operand && registry.prefixWords.contains(key)) {
                last = Last::Operator;
            } else {
                last = Last::Operand;
                lastWord = key;
                lastWordAt = i;
            }
            i = j;
            continue;
        }
        // A run of symbol characters: an operator (a sign or a postfix % included).
        while (i < start && text.at(i).unicode() > 32 && !isWordChar(text.at(i))
               && !QStringLiteral("()[],'\"").contains(text.at(i)))
            ++i;
        last = Last::Operator;
    }

    // The call the cursor is in.
    for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
        if (!frame->call)
            continue;
        const auto overloads = registry.functions.value(frame->name.toCaseFolded());
        answer.call.name = frame->name;
        answer.call.position = frame->position;
        answer.call.argument = frame->argument;
        answer.call.signatures = signaturesOf(overloads);
        if (!overloads.isEmpty()) {
            answer.call.parameters = proposalOf(overloads.first());
            answer.call.description = overloads.first()->description();
        }
        break;
    }
    if (answer.inLiteral)
        return answer;

    int32_t end = cursor;
    while (end < size && isWordChar(text.at(end)))
        ++end;
    answer.start = start;
    answer.end = end;
    answer.prefix = text.mid(start, cursor - start);
    answer.operatorExpected = last == Last::Operand;
    const QString& prefix = answer.prefix;
    // A number being written takes no names.
    if (!prefix.isEmpty() && isDigit(prefix.at(0)))
        return answer;

    auto keywords = [&](const QHash<QString, QString>& words) {
        QStringList names = words.values();
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        for (const QString& name : names) {
            if (startsWith(name, prefix))
                answer.items.append({ZANCompletionKind::Keyword, name, QString(), QString(), 0, {}});
        }
    };
    if (answer.operatorExpected) {
        keywords(registry.infixWords);
        return answer;
    }
    QList<ZANCompletionVariable> sorted = variables;
    std::sort(sorted.begin(), sorted.end(), [](const ZANCompletionVariable& a, const ZANCompletionVariable& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    for (const ZANCompletionVariable& variable : sorted) {
        if (!variable.name.isEmpty() && startsWith(variable.name, prefix))
            answer.items.append({ZANCompletionKind::Variable, variable.name, zanDataTypeName(variable.dataType),
                                 QString(), variable.dataType, {}});
    }
    for (const QString& name : registry.functionNames) {
        if (!startsWith(name, prefix))
            continue;
        const auto& overloads = registry.functions[name.toCaseFolded()];
        IZANCustomFunction* first = overloads.first();
        answer.items.append({ZANCompletionKind::Function, name, proposalOf(first), first->description(),
                             first->resultDataType(), signaturesOf(overloads)});
    }
    for (const auto& constant : constants) {
        const QString word = QString::fromLatin1(constant.word);
        if (startsWith(word, prefix))
            answer.items.append(
                {ZANCompletionKind::Constant, word, zanDataTypeName(constant.type), QString(), constant.type, {}});
    }
    keywords(registry.prefixWords);
    return answer;
}
