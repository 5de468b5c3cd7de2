// The public face of batch evaluation (<zan/ZANBatch.h>) over the program and its workspaces.
#include "ZANBatchProgram.h"
#include "ZANBatchWorkspace.h"

#include <zan/ZANClient.h>
#include <zan/ZANException.h>
#include <zan/common/KoI18n.h>
#include <zan/common/KoText.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

namespace dt = ZANDataTypes;

namespace zanbatch {

// Hands out the workspace returned last, or builds one if none is idle. Only the idle list is
// shared between threads evaluating the same program, so the lock covers just that; a new
// workspace is built after the lock is released and so holds up no other thread. Each workspace is
// built on this program and must not outlive it.
std::unique_ptr<Workspace> Program::takeWorkspace() const
{
    {
        const std::lock_guard<std::mutex> hold(m_idleLock);
        if (!m_idle.empty()) {
            std::unique_ptr<Workspace> workspace = std::move(m_idle.back());
            m_idle.pop_back();
            return workspace;
        }
    }
    return std::make_unique<Workspace>(*this);
}

void Program::returnWorkspace(std::unique_ptr<Workspace> workspace) const
{
    // As many as have been used at once are kept (one for each thread that evaluates).
    const std::lock_guard<std::mutex> hold(m_idleLock);
    m_idle.push_back(std::move(workspace));
}

namespace {

// Callers rely on this not returning: checkColumn carries on after each test as if that test had
// passed.
[[noreturn]] void raiseColumn(const char* key, const KoString& name)
{
    zanErrorFmt(getVUNi18nStr(key), name);
}

// Checks that a column can give the rows [first, first + count) of variable.
void checkColumn(const Variable& variable, const ZANColumn& column, int64_t end)
{
    // The type is compared first because the layout cases below judge by the variable's type
    // alone. A constant column must pass this too.
    if (column.dataType != variable.dataType)
        raiseColumn("Column [%s] is not of the data type the expression was compiled for", variable.name);
    const bool text = variable.dataType == dt::String;
    bool fits = false;
    switch (column.layout) {
    case ZANColumnLayout::Values:
        // A String column never comes as plain values: it needs offsets with its bytes, or an
        // array of strings.
        fits = !text && column.values;
        break;
    case ZANColumnLayout::Bits:
        fits = variable.dataType == dt::Boolean && column.values;
        break;
    case ZANColumnLayout::Utf8:
    case ZANColumnLayout::LargeUtf8:
        fits = text && column.offsets && (column.values || end == 0);
        break;
    case ZANColumnLayout::Strings:
        fits = text && column.values;
        break;
    case ZANColumnLayout::Constant:
        // Returns before the length test: a constant has no rows of its own to count, so its
        // length may be anything.
        return;
    case ZANColumnLayout::None:
        break;
    }
    if (!fits)
        raiseColumn("Column [%s] has no rows of its layout", variable.name);
    // Rows are counted from the column's start, not from first: for first 4 and count 6, end is
    // 10, and a column of 8 rows is refused although it has rows 4 to 7.
    if (column.length < end)
        raiseColumn("Column [%s] has fewer rows than asked for", variable.name);
}

} // namespace

// columns must hold one entry for each of m_variables, in that order; ZANBatch::evaluate checks
// the number before calling. A row has the same index in the columns and in the result. All checks
// come before the run, so a refused call leaves the result as it was.
void Program::evaluate(const ZANColumn* columns, int64_t first, int64_t count, zanbatch::ResultRows& result,
                       ZANBatchErrors errors) const
{
    // An empty range is accepted before anything is checked, so it raises nothing even for a
    // result of another type.
    if (count <= 0)
        return;
    // With 100 result rows, first 90 and count 20 end at 110 and are refused; the message then
    // shows "90, 20".
    if (first < 0 || first + count > result.rows)
        zanErrorFmt(getVUNi18nStr("Rows [%s] lie outside the result"), QStringLiteral("%1, %2").arg(first).arg(count));
    if (result.dataType != m_resultType)
        zanError(getVUNi18nStr("The result is not of the expression's data type"));
    for (size_t v = 0; v < m_variables.size(); ++v)
        checkColumn(m_variables[v], columns[v], first + count);
    std::unique_ptr<Workspace> workspace = takeWorkspace();
    // A workspace left in the middle of an evaluation is as good as a new one: each chunk
    // starts afresh.
    struct Return {
        const Program& program;
        std::unique_ptr<Workspace>& workspace;
        // Runs when run() raises as well, so the workspace goes back either way. It holds a
        // reference to the local pointer, which therefore has to be declared before giveBack in
        // order to be destroyed after it.
        ~Return() { program.returnWorkspace(std::move(workspace)); }
    } giveBack{*this, workspace};
    workspace->run(columns, first, count, result, errors);
}

} // namespace zanbatch

// ZANBatchException

ZANBatchException::ZANBatchException(int64_t errorRow, const KoString& message, int32_t position)
    : ZANException(message), row(errorRow)
{
    // The parameter hides the member of the same name; without this-> the assignment would set the
    // parameter to itself.
    this->position = position;
}

ZANBatchException::~ZANBatchException() = default;

// ZANBatchResult

ZANBatchResult::ZANBatchResult() = default;

ZANBatchResult::ZANBatchResult(unsigned char dataType, int64_t rows) : m_data(std::make_shared<zanbatch::ResultRows>(dataType, rows)) {}

ZANBatchResult ZANBatchResult::over(unsigned char dataType, int64_t rows, void* values, uint8_t* validity,
                                    uint8_t* invalidRows)
{
    ZANBatchResult result;
    result.m_data = std::make_shared<zanbatch::ResultRows>(dataType, rows, values, validity, invalidRows);
    return result;
}

ZANBatchResult::~ZANBatchResult() = default;
// Copies share one set of rows: evaluating into one result changes what its copies read.
ZANBatchResult::ZANBatchResult(const ZANBatchResult&) = default;
ZANBatchResult& ZANBatchResult::operator=(const ZANBatchResult&) = default;

unsigned char ZANBatchResult::dataType() const
{
    return m_data ? m_data->dataType : dt::Unknown;
}

int64_t ZANBatchResult::rowCount() const
{
    return m_data ? m_data->rows : 0;
}

// For a String result this points to an array of KoString, not to character bytes; toUtf8 gives
// those.
const void* ZANBatchResult::values() const
{
    if (!m_data)
        return nullptr;
    if (m_data->dataType == dt::String)
        return m_data->texts;
    return m_data->values;
}

const void* ZANBatchResult::valuesOf(unsigned char dataType) const
{
    if (!m_data)
        return nullptr;
    const unsigned char own = m_data->dataType;
    // A DateTime result is stored as doubles, so it can be read as Float. The reverse is refused:
    // a Float result asked for as DateTime gives null.
    const bool same = own == dataType || (dataType == dt::Float && own == dt::DateTime);
    return same ? values() : nullptr;
}

// Row i takes the bytes from offsets[i] up to offsets[i + 1], so there is one offset more than
// rows: "a" and "é" give 0, 1, 3. A null string and an empty one both give an empty range; isNull
// tells them apart. Without a String result, offsets holds the single 0.
void ZANBatchResult::toUtf8(QByteArray& bytes, std::vector<int64_t>& offsets) const
{
    bytes.clear();
    offsets.assign(1, 0);
    if (!m_data || m_data->dataType != dt::String)
        return;
    offsets.reserve(size_t(m_data->rows) + 1);
    for (int64_t row = 0; row < m_data->rows; ++row) {
        bytes += m_data->texts[row].toUtf8();
        offsets.push_back(bytes.size());
    }
}

const uint8_t* ZANBatchResult::validity() const
{
    return m_data ? m_data->validity : nullptr;
}

const uint8_t* ZANBatchResult::invalidRows() const
{
    return m_data ? m_data->invalid : nullptr;
}

// Null means neither valid nor invalid, so both bitmaps are read. Row 10 is bit 2 of byte 1: 10 >>
// 3 is 1, and 10 & 7 is 2. A row outside the result counts as null, but not as invalid.
bool ZANBatchResult::isNull(int64_t row) const
{
    if (!m_data || row < 0 || row >= m_data->rows)
        return true;
    const uint8_t bit = uint8_t(1u << (row & 7));
    return !(m_data->validity[size_t(row >> 3)] & bit) && !(m_data->invalid[size_t(row >> 3)] & bit);
}

bool ZANBatchResult::isInvalid(int64_t row) const
{
    if (!m_data || row < 0 || row >= m_data->rows)
        return false;
    return m_data->invalid[size_t(row >> 3)] & (1u << (row & 7));
}

ZANData ZANBatchResult::value(int64_t row) const
{
    if (!m_data || row < 0 || row >= m_data->rows)
        return ZANData();
    // Types without registers, such as lists, leave whole value objects instead of array entries,
    // so the row's object is given out with whatever state it has.
    if (!m_data->objects.empty())
        return ZANData(m_data->objects[size_t(row)].get());
    ZANData value = zanLibraryEngine().dataTypeCenter().createData(m_data->dataType);
    // Tested before null, and both before the array is read: the entry of such a row is not a
    // value to hand out.
    if (isInvalid(row)) {
        value.setIsInvalid(true);
        return value;
    }
    if (isNull(row)) {
        value.setIsNull(true);
        return value;
    }
    const void* rows = values();
    switch (m_data->dataType) {
    case dt::Integer:
        // An Integer row is 32 bits wide here, although the registers that compute it hold 64.
        value.setAsInteger(static_cast<const int32_t*>(rows)[row]);
        break;
    case dt::Int64:
        value.setAsInt64(static_cast<const int64_t*>(rows)[row]);
        break;
    case dt::UInt64:
        value.setAsUInt64(static_cast<const uint64_t*>(rows)[row]);
        break;
    case dt::Float:
    case dt::DateTime:
        value.setAsFloat(static_cast<const double*>(rows)[row]);
        break;
    case dt::Boolean:
        value.setAsBoolean(static_cast<const uint8_t*>(rows)[row] != 0);
        break;
    case dt::GUID:
        value.setAsGUID(static_cast<const GUID*>(rows)[row]);
        break;
    case dt::String:
        // Set as the result holds it: a text the evaluation left null is null above.
        value.setAsString(m_data->texts[row]);
        // Cleared after the text is set, since setting an empty text can itself make a String
        // null, and this row is known not to be.
        value.setIsNull(false);
        break;
    default:
        break;
    }
    return value;
}

QVector<ZANBatchError> ZANBatchResult::errors() const
{
    return m_data ? m_data->errorList() : QVector<ZANBatchError>();
}

// ZANBatch

ZANBatch::ZANBatch() = default;

// The expression is compiled here, so a syntax error, an unknown variable or a type without a
// column form raises from the constructor.
ZANBatch::ZANBatch(IZANEngine* engine, const KoString& text, const QVector<QPair<KoString, unsigned char>>& variables)
    : m_program(zanGuard([&] { return std::make_shared<ZANBatchProgram>(engine, text, variables); }))
{
}

ZANBatch::~ZANBatch() = default;
// Copies share the compiled program, and with it the idle workspaces.
ZANBatch::ZANBatch(const ZANBatch&) = default;
ZANBatch& ZANBatch::operator=(const ZANBatch&) = default;

// A default-made batch answers this and the two queries below with empty values; evaluating it
// raises instead.
KoString ZANBatch::text() const
{
    return m_program ? m_program->text() : KoString();
}

unsigned char ZANBatch::resultDataType() const
{
    return m_program ? m_program->resultType() : dt::Unknown;
}

// Only the variables the expression uses, in the order they first appear in it, whatever order
// they were declared in: "b + a * b" gives b, a. The evaluate overload that takes a plain array
// expects its columns in this order.
QStringList ZANBatch::variables() const
{
    QStringList names;
    if (m_program) {
        for (const zanbatch::Variable& variable : m_program->variables())
            names << variable.name;
    }
    return names;
}

namespace {

// The columns of the program's variables, in its order.
std::vector<ZANColumn> columnsFor(const zanbatch::Program& program, const ZANColumns& columns)
{
    std::vector<ZANColumn> ordered;
    for (const zanbatch::Variable& variable : program.variables()) {
        // Matched by name, so columns may be set in any order, and those the expression does not
        // use are ignored.
        const ZANColumn* column = columns.find(variable.name);
        if (!column)
            zanErrorFmt(getVUNi18nStr("Variable [%s] is not defined"), variable.name);
        ordered.push_back(*column);
    }
    return ordered;
}

const zanbatch::Program& programOf(const std::shared_ptr<ZANBatchProgram>& program)
{
    if (!program)
        zanObjectNotAssigned();
    return *program;
}

} // namespace

ZANBatchResult ZANBatch::evaluate(const ZANColumns& columns, ZANBatchErrors errors) const
{
    const zanbatch::Program& program = programOf(m_program);
    // Sized by the shortest column that is not constant; with constants only, the result has no
    // rows.
    ZANBatchResult result(program.resultType(), columns.rowCount());
    evaluate(columns, 0, result.rowCount(), result, errors);
    return result;
}

void ZANBatch::evaluate(const ZANColumns& columns, int64_t first, int64_t count, ZANBatchResult& result,
                        ZANBatchErrors errors) const
{
    const std::vector<ZANColumn> ordered = zanGuard([&] { return columnsFor(programOf(m_program), columns); });
    evaluate(ordered.data(), int32_t(ordered.size()), first, count, result, errors);
}

void ZANBatch::evaluate(const ZANColumn* columns, int32_t columnCount, int64_t first, int64_t count,
                        ZANBatchResult& result, ZANBatchErrors errors) const
{
    zanGuard([&] {
        const zanbatch::Program& program = programOf(m_program);
        // A null array is accepted only for an expression without variables.
        if (columnCount != int32_t(program.variables().size()) || (columnCount > 0 && !columns))
            zanError(getVUNi18nStr("The batch takes one column for each of its variables"));
        // The rows must have been allocated by the caller; a default-made result is refused, not
        // sized here.
        if (!result.m_data)
            zanObjectNotAssigned();
        program.evaluate(columns, first, count, *result.m_data, errors);
    });
}

ZANBatchResult ZANBatch::evaluateOnThreads(const ZANColumns& columns, int threads, ZANBatchErrors errors) const
{
    ZANBatchResult result(programOf(m_program).resultType(), columns.rowCount());
    evaluateOnThreads(columns, result, threads, errors);
    return result;
}

void ZANBatch::evaluateOnThreads(const ZANColumns& columns, ZANBatchResult& result, int threads,
                                 ZANBatchErrors errors) const
{
    const zanbatch::Program& program = programOf(m_program);
    const std::vector<ZANColumn> ordered = zanGuard([&] { return columnsFor(program, columns); });
    // Unlike the ranged overloads, which refuse a range beyond the result, this evaluates only the
    // rows both sides have.
    const int64_t rows = std::min(columns.rowCount(), result.rowCount());
    // hardware_concurrency may return 0 when the number is unknown, hence the lower bound of 1.
    if (threads <= 0)
        threads = int(std::max(1u, std::thread::hardware_concurrency()));
    // Slices of whole chunks, so that no two threads share a byte of the bitmaps but at the
    // ends (which are written atomically anyway).
    const int64_t chunks = (rows + zanbatch::chunkRows - 1) / zanbatch::chunkRows;
    // No more threads than chunks, and at least one: without rows chunks is 0, and the single call
    // below returns at once.
    threads = int(std::max<int64_t>(1, std::min<int64_t>(threads, chunks)));
    if (threads == 1) {
        evaluate(ordered.data(), int32_t(ordered.size()), 0, rows, result, errors);
        return;
    }
    // With Stop each slice stops at its first row that raised; the first slice's wins.
    std::vector<std::exception_ptr> failures(static_cast<size_t>(threads));
    std::vector<std::thread> workers;
    // Rounded up to whole chunks. Five chunks on four threads make two per thread: slices of 2, 2
    // and 1, and the fourth, starting past the end, stops the loop below.
    const int64_t perThread = (chunks + threads - 1) / threads * zanbatch::chunkRows;
    for (int t = 0; t < threads; ++t) {
        const int64_t first = t * perThread;
        const int64_t count = std::min(rows, first + perThread) - first;
        if (count <= 0)
            break;
        // t, first and count are captured by value because they change or end with each pass; the
        // rest is by reference and outlives the workers, which are joined below.
        workers.emplace_back([&, t, first, count] {
            try {
                evaluate(ordered.data(), int32_t(ordered.size()), first, count, result, errors);
            } catch (...) {
                // An exception leaving a thread's function would end the process. Each worker
                // writes only its own slot, so no lock is needed.
                failures[size_t(t)] = std::current_exception();
            }
        });
    }
    // All workers are joined before anything is rethrown, as they still use the locals here and
    // the caller's result. Other slices may thus have written rows beyond the one that failed.
    for (std::thread& worker : workers)
        worker.join();
    // The slices are in row order: the first failure is the first row's.
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

// ZANColumns

ZANColumns::ZANColumns() = default;
ZANColumns::~ZANColumns() = default;
ZANColumns::ZANColumns(const ZANColumns&) = default;
ZANColumns& ZANColumns::operator=(const ZANColumns&) = default;

// Names match without regard to case or outer spaces, so " Price" and "PRICE" are one column. The
// compiler folds variable names the same way, and the two must stay alike for find to succeed.
int ZANColumns::indexOf(const KoString& name) const
{
    const KoString key = trim(name).toCaseFolded();
    for (int i = 0; i < m_columns.size(); ++i) {
        if (trim(m_columns[i].first).toCaseFolded() == key)
            return i;
    }
    return -1;
}

void ZANColumns::set(const KoString& name, const ZANColumn& column)
{
    const int at = indexOf(name);
    // A replaced column keeps its place and the spelling it was first set with.
    if (at >= 0)
        m_columns[at].second = column;
    else
        m_columns.append({trim(name), column});
}

bool ZANColumns::remove(const KoString& name)
{
    const int at = indexOf(name);
    if (at < 0)
        return false;
    m_columns.remove(at);
    return true;
}

// The pointer leads into m_columns and holds only until the columns are next changed.
const ZANColumn* ZANColumns::find(const KoString& name) const
{
    const int at = indexOf(name);
    return at < 0 ? nullptr : &m_columns[at].second;
}

QStringList ZANColumns::names() const
{
    QStringList names;
    for (const auto& column : m_columns)
        names << column.first;
    return names;
}

int64_t ZANColumns::rowCount() const
{
    // -1 stands for "no column counted yet", which keeps it apart from a column of 0 rows. Lengths
    // 100 and 80 beside a constant give 80.
    int64_t rows = -1;
    for (const auto& column : m_columns) {
        if (column.second.layout == ZANColumnLayout::Constant)
            continue;
        rows = rows < 0 ? column.second.length : std::min(rows, column.second.length);
    }
    return std::max<int64_t>(rows, 0);
}

ZANBatch ZANColumns::compile(const KoString& text) const
{
    return compile(zanLibraryEngine().get(), text);
}

ZANBatch ZANColumns::compile(IZANEngine* engine, const KoString& text) const
{
    QVector<QPair<KoString, unsigned char>> variables;
    // Every column is declared, used or not, so one of a type that cannot be batched makes
    // compiling fail even if the expression never names it. Only names and types go into the
    // batch; the rows are given at evaluation.
    for (const auto& column : m_columns)
        variables.append({column.first, column.second.dataType});
    return ZANBatch(engine, text, variables);
}
