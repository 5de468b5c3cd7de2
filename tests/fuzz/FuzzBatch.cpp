// Any text evaluated as a batch over random typed columns, against each row evaluated alone, in
// both ANSI-nulls modes: every row's value bit for bit, null and invalid flags, error text and
// position; stopping at the first row that raises. The variables are typed by the first letter
// of their names, as in fuzz_round (i Integer, w Int64, u UInt64, f Float, s String, b Boolean,
// d DateTime, g GUID); a text naming any other variable is only parsed. Nothing may crash,
// leak or report (ZAN_FUZZ_LAX=1 leaves the comparison out).
#include "FuzzSupport.h"

#include "frame/ZANEngine.h"

#include "../batch/BatchDiffSupport.h"
#include "../language/PlanObserver.h"

#include <QSet>

namespace {

namespace dt = ZANDataTypes;

unsigned char typeOfLetter(QChar first)
{
    switch (first.toLower().toLatin1()) {
    case 'i':
        return dt::Integer;
    case 'w':
        return dt::Int64;
    case 'u':
        return dt::UInt64;
    case 'f':
        return dt::Float;
    case 's':
        return dt::String;
    case 'b':
        return dt::Boolean;
    case 'd':
        return dt::DateTime;
    case 'g':
        return dt::GUID;
    default:
        return dt::Unknown;
    }
}

// The variables a text names, gathered while it binds; false when one has no column type.
struct Names final : KoNoRefInterfaceObject, IZANQueryVarDataTypeEvent {
    KO_FORWARD_IUNKNOWN
    void onQueryVarDataType(IZANVarNode* node, unsigned char* dataType, void*) override
    {
        const QString name = trim(node->varCode());
        const unsigned char type = name.isEmpty() ? dt::Unknown : typeOfLetter(name.at(0));
        *dataType = type;
        if (type == dt::Unknown) {
            usable = false;
        } else if (!seen.contains(name.toCaseFolded())) {
            seen.insert(name.toCaseFolded());
            variables.push_back({name, type});
        }
    }
    std::vector<batchdiff::Table::Variable> variables;
    QSet<QString> seen;
    bool usable = true;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CZANEngine* const engine = fuzzEngine();
    const QString text = fuzzText(data, size);
    Names names;
    try {
        KoComPtr<IZANParser> parser(engine->createParser(), true);
        parser->setExpression(text, &names, nullptr, nullptr, nullptr, nullptr);
    } catch (const KOLException& e) {
        checkPosition(e, text);
        return 0;
    }
    if (!names.usable || plandiff::isNondeterministic(text))
        return 0;
    // The same columns for the same text: a failure reproduces from its input alone.
    const batchdiff::Table table(uint32_t(qHash(text)), 11, names.variables);
    if (!fuzzStrict()) {
        try {
            const ZANColumns columns = table.batchColumns();
            columns.compile(engine, text).evaluate(columns, ZANBatchErrors::Collect);
        } catch (const KOLException& e) {
            checkPosition(e, text);
        }
        return 0;
    }
    const QString difference = batchdiff::compare(engine, text, table);
    if (!difference.isEmpty())
        fuzzFail(QString(difference).replace(QChar(0), QLatin1String("\\0")).toUtf8().constData(), text);
    return 0;
}
