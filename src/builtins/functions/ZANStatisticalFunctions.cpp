#include "ZANStatisticalFunctions.h"
#include "ZANListFunctions.h"

#include "functions/ZANOverloadRows.h"

#include <iterator>
#include <type_traits>

namespace {

namespace dt = ZANDataTypes;

// The value policies: the shared item policies with addition in the item type's width (unsigned
// arithmetic wraps, never overflows) and their proposal key.
template <class Items>
struct StatPolicy : Items {
    using Value = typename Items::Item;
    // Signed overflow is undefined in C++, so integers are added as unsigned and converted back.
    // For a 32-bit Integer, 2147483647 + 1 gives -2147483648. Floats are added directly.
    static Value sum(Value a, Value b)
    {
        if constexpr (std::is_floating_point_v<Value>) {
            return a + b;
        } else {
            using U = std::make_unsigned_t<Value>;
            return static_cast<Value>(static_cast<U>(a) + static_cast<U>(b));
        }
    }
};

struct FloatStat : StatPolicy<zanitems::Float> {
    static constexpr const char* proposal = "n1: Float, n2: Float, ...";
};

struct IntegerStat : StatPolicy<zanitems::Integer> {
    static constexpr const char* proposal = "n1: Integer, n2: Integer, ...";
};

struct Int64Stat : StatPolicy<zanitems::Int64> {
    static constexpr const char* proposal = "n1: Int64, n2: Int64, ...";
};

struct UInt64Stat : StatPolicy<zanitems::UInt64> {
    static constexpr const char* proposal = "n1: UInt64, n2: UInt64, ...";
};

// The accumulations: the next value folded into the current one, and the result written from
// the fold of n > 0 values.
struct SumOf {
    static constexpr const char* name = "Sum";
    static constexpr const char* description = "Sum function";
    template <class K, class T>
    static T fold(T current, T v) { return K::sum(current, v); }
    // The count is unused here, but statStep passes it to whichever accumulation it runs, and
    // AverageOf needs it.
    template <class K, class T>
    static void finish(IZANData* result, T total, int64_t) { K::write(result, total); }
};

// Inherits the adding fold and hides just finish: 1, 2 and 6 arrive as total 9 and n 3, giving
// 3.0. The result is written as a Float, which fits the row because Average is built over
// FloatStat alone.
struct AverageOf : SumOf {
    static constexpr const char* name = "Average";
    static constexpr const char* description = "Averaging function";
    template <class K>
    static void finish(IZANData* result, double total, int64_t n) { result->setAsFloat(total / static_cast<double>(n)); }
};

// Replaces fold and keeps the inherited finish. On a tie the current value stays. Comparisons with
// NaN are false, so a NaN met later is passed over, while one taken first remains; MinOf behaves
// alike.
struct MaxOf : SumOf {
    static constexpr const char* name = "Max";
    static constexpr const char* description = "Maximum-seeking function";
    template <class K, class T>
    static T fold(T current, T v) { return v > current ? v : current; }
};

struct MinOf : SumOf {
    static constexpr const char* name = "Min";
    static constexpr const char* description = "Minimum-seeking function";
    template <class K, class T>
    static T fold(T current, T v) { return v < current ? v : current; }
};

// The evaluation every statistical function starts with: the result null, then the arguments
// in order, the first invalid one making the result invalid. Answers whether to go on.
bool evaluateArguments(const ZANCall& call)
{
    if (!call.result())
        return false;
    // Comes before evaluation so that a step which takes no values can simply return and leave
    // null behind.
    call.result()->setIsNull(true);
    return call.evaluateOperands(false);
}

// The fold of values taken so far: the first value taken as it is, each later one folded in.
template <class K, class Op>
struct Fold {
    using T = typename K::Value;
    T value{};
    int64_t taken = 0;

    void take(T v)
    {
        value = taken == 0 ? v : Op::template fold<K>(value, v);
        ++taken;
    }
};

// The fold with the non-null items taken in order. A function of its own, so that the fold of
// a long list stays in a register (in the body it would live across the calls around it).
template <class K, class Op, class Items>
Q_NEVER_INLINE Fold<K, Op> takeItems(Fold<K, Op> fold, const Items& items)
{
    const int32_t count = items.count();
    int32_t j = 0;
    for (; fold.taken == 0 && j < count; ++j) {
        if (!items.isNull(j))
            fold.take(items.get(j));
    }
    typename K::Value folded = fold.value;
    int64_t taken = fold.taken;
    for (; j < count; ++j) {
        if (!items.isNull(j)) {
            folded = Op::template fold<K>(folded, items.get(j));
            ++taken;
        }
    }
    return {folded, taken};
}

template <class K, class Op>
void statBody(const ZANCall& call)
{
    if (!evaluateArguments(call))
        return;
    Fold<K, Op> fold;
    for (int i = 0; i < call.count(); ++i) {
        IZANNode* node = call.operand(i);
        if (node->isNull())
            continue;
        if (const KoComPtr<IZANListData> items = zanListOf(node))
            fold = zanReadItems<K>(items.get(), [&](const auto& in) { return takeItems(fold, in); });
        else
            fold.take(K::read(node));
    }
    if (fold.taken > 0)
        Op::template finish<K>(call.result(), fold.value, fold.taken);
}

// The list's items that are not null: counted in the item vector of the engine's own lists.
uint32_t nonNullItems(IZANListData* items)
{
    if (CZANCustomListData* own = zanlist::ownList(items)) {
        const KOLVector<void*>& vector = own->list();
        return static_cast<uint32_t>(vector.size() - vector.count(nullptr));
    }
    uint32_t n = 0;
    const int32_t itemCount = items->count();
    for (int32_t j = 0; j < itemCount; ++j)
        n += items->nullValues(j) ? 0u : 1u;
    return n;
}

void countBody(const ZANCall& call)
{
    if (!evaluateArguments(call))
        return;
    int count = call.count();
    bool countsNulls = false;
    if (count > 1 && !call.ansiNulls() && call.operand(count - 1)->dataType() == dt::Boolean) {
        countsNulls = !call.operand(count - 1)->asBoolean();
        --count;
    }
    uint32_t n = 0;
    for (int i = 0; i < count; ++i) {
        IZANNode* node = call.operand(i);
        const KoComPtr<IZANListData> items = zanListOf(node);
        if (countsNulls) {
            n += items ? static_cast<uint32_t>(items->count()) : 1u;
        } else if (!node->isNull()) {
            if (!items) {
                ++n;
                continue;
            }
            n += nonNullItems(items.get());
        }
    }
    call.result()->setAsInteger(static_cast<int32_t>(n));
}

template <class K, class Op>
constexpr ZANRow stat()
{
    return ZANRow(Op::name, zanOwnBody(&statBody<K, Op>))
        .describedAs(Op::description)
        .proposing(K::proposal)
        .taking(K::item, K::list)
        .matching(zanMatchItemsOrLists)
        .returning(K::item);
}

// One row per ZANStatOverload, each beside its enumerator, with the class name the overload
// reports.
struct StatRow {
    ZANStatOverload which;
    const char* className;
    ZANRow row;
};

using O = ZANStatOverload;
constexpr StatRow statRows[] = {
    {O::SumF, "CZANSumStatFFunc", stat<FloatStat, SumOf>()},
    {O::Average, "CZANAverageStatFunc", stat<FloatStat, AverageOf>()},
    {O::MaxF, "CZANMaxStatFFunc", stat<FloatStat, MaxOf>()},
    {O::MinF, "CZANMinStatFFunc", stat<FloatStat, MinOf>()},
    {O::Count, "CZANCountStatFunc", ZANRow("Count", zanOwnBody(&countBody))
                                        .describedAs("Count the number of items in the parameter list")
                                        .proposing("p1, p2, ..")
                                        .matching(zanMatchAnything)
                                        .returning(dt::Integer)},
    {O::SumI, "CZANSumStatIFunc", stat<IntegerStat, SumOf>()},
    {O::MaxI, "CZANMaxStatIFunc", stat<IntegerStat, MaxOf>()},
    {O::MinI, "CZANMinStatIFunc", stat<IntegerStat, MinOf>()},
    {O::SumInt64, "CZANSumStatInt64Func", stat<Int64Stat, SumOf>()},
    {O::MaxInt64, "CZANMaxStatInt64Func", stat<Int64Stat, MaxOf>()},
    {O::MinInt64, "CZANMinStatInt64Func", stat<Int64Stat, MinOf>()},
    {O::SumUInt64, "CZANSumStatUInt64Func", stat<UInt64Stat, SumOf>()},
    {O::MaxUInt64, "CZANMaxStatUInt64Func", stat<UInt64Stat, MaxOf>()},
    {O::MinUInt64, "CZANMinStatUInt64Func", stat<UInt64Stat, MinOf>()},
};
ZAN_CHECK_OVERLOAD_ROWS(statRows);

} // namespace

KoString CZANStatFunc::catalog()
{
    return getZANEnginei18nStr("Statistical Functions");
}

const ZANRow& zanRowOf(ZANStatOverload which)
{
    return zanRowIn(statRows, which);
}

CZANStatRowFunc::CZANStatRowFunc(ZANStatOverload which) : CZANRowT(zanRowOf(which))
{
    // Set per overload here, as one class serves all the rows and could not tell them apart by its
    // own name.
    setClassName(QLatin1String(statRows[static_cast<int>(which)].className));
}
