// Where the cells of list items live (blocks the list owns) and the engine's typed access to
// them: lists filled in runs and item by item while a host edits them through the interface
// and through the item vector itself; the typed sort and the membership index against the
// answers of the interface's own code.
#include "ValueTestSupport.h"
#include "values/ZANListData.h"

#include <zan/common/KoConvert.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace {

namespace dt = ZANDataTypes;

// A list of the engine's class L that is not exactly of it: every operation goes the way a
// class derived from the engine's goes (the base's sort, copy and membership search).
template <class L>
class Derived : public L {
public:
    CZANCustomData* createNewData() override { return new Derived(); }
};

template <class L>
QString text(L& list)
{
    return list.asString();
}

// The cells of a list the engine made in one run, and of items added one by one, mixed with a
// host's edits: items of its own (made with new) put into the vector, pointers reordered, items
// deleted and added through the interface. Each step leaves the items shown; the sanitizers
// check that every cell is freed once, by the one who owns it.
template <class L, class Cell>
void editAsAHost(const std::vector<Cell>& values, const QStringList& expected)
{
    KoComPtr<L> list(new L());
    int step = 0;
    const auto check = [&](const char* what) {
        ASSERT_LT(step, expected.size());
        EXPECT_EQ(list->asString(), expected[step]) << what;
        ++step;
    };
    if constexpr (L::plainCells) {
        list->appendCells(3, [&](int32_t i, Cell& cell) {
            cell = values[size_t(i)];
            return i != 1;
        });
    } else {
        list->reserveItems(3);
        list->appendCell(values[0]);
        list->appendNull();
        list->appendCell(values[2]);
    }
    check("a run with a null item");
    list->add(QVariant::fromValue(values[3]));
    check("an item added");
    list->list().append(new Cell(values[4]));
    check("a host's own cell appended");
    std::reverse(list->list().begin(), list->list().end());
    check("the pointers reversed by the host");
    list->Delete(0);
    list->Delete(1);
    check("the host's cell and a run cell deleted");
    list->copyFrom(list.get(), 0, -1);
    check("the list copied into itself");
    list->sort(true);
    check("sorted");
    list->list().insert(1, new Cell(values[4]));
    list->freeItemMem();
    check("every cell freed, the positions kept");
    list->clear();
    list->list().append(new Cell(values[0]));
    check("a host's cell in an emptied list");
}

TEST(ListCellsTest, HostEditsMixWithTheCellsTheListMade)
{
    editAsAHost<CZANIntegerListData, int32_t>({10, 20, 30, 40, 50}, {
                                                                         "10, NullInteger, 30",
                                                                         "10, NullInteger, 30, 40",
                                                                         "10, NullInteger, 30, 40, 50",
                                                                         "50, 40, 30, NullInteger, 10",
                                                                         "40, NullInteger, 10",
                                                                         "40, NullInteger, 10, 40, NullInteger, 10",
                                                                         "NullInteger, NullInteger, 10, 10, 40, 40",
                                                                         "NullInteger, NullInteger, NullInteger, NullInteger, "
                                                                         "NullInteger, NullInteger, NullInteger",
                                                                         "10",
                                                                     });
    // Cells with a destructor of their own.
    editAsAHost<CZANStringListData, KoString>(
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")}, {
            "'a', '', 'c'",
            "'a', '', 'c', 'd'",
            "'a', '', 'c', 'd', 'e'",
            "'e', 'd', 'c', '', 'a'",
            "'d', '', 'a'",
            "'d', '', 'a', 'd', '', 'a'",
            "'', '', 'a', 'a', 'd', 'd'",
            "'', '', '', '', '', '', ''",
            "'a'",
        });
}

TEST(ListCellsTest, CellsAreTakenAgain)
{
    KoComPtr<CZANIntegerListData> list(new CZANIntegerListData());
    for (int i = 0; i < 6; ++i)
        list->add(QVariant(i));
    // A deleted item's cell is the next one added.
    const void* third = list->list()[2];
    list->Delete(2);
    list->add(QVariant(9));
    EXPECT_EQ(list->list().last(), third);
    EXPECT_EQ(list->asString(), QStringLiteral("0, 1, 3, 4, 5, 9"));
    // Emptied, the list fills its largest block again: a run as long as before takes the same
    // cells, as the vector keeps its capacity.
    list->clear();
    const auto run = [](int32_t i, int32_t& cell) {
        cell = i;
        return true;
    };
    list->appendCells(1000, run);
    const void* first = list->list()[0];
    const void* storage = list->list().constData();
    list->clear();
    EXPECT_TRUE(list->isNull());
    list->appendCells(1000, run);
    EXPECT_EQ(list->list()[0], first);
    EXPECT_EQ(list->list().constData(), storage);
    EXPECT_EQ(list->count(), 1000);
    EXPECT_EQ(list->asInteger(), 999 * 1000 / 2);
}

// The items of a list of class L as the sort left them: each item's position before the sort,
// so that two sorts can be compared item for item, equal items included.
template <class L>
std::vector<int> sortedPositions(L& list, bool ascending)
{
    const QVector<void*> before = list.list();
    list.sort(ascending);
    std::vector<int> positions;
    for (void* item : list.list())
        positions.push_back(item ? before.indexOf(item) : -1);
    return positions;
}

// Sorted through the typed comparison and through the interface's doSortCompare, the same items
// come out in the same order, including where the comparison is no strict weak order (Floats
// within 1e-12, NaN) and where distinct numbers are equal as doubles (Int64 beyond 2^53).
template <class L, class Cell>
void expectSortsAlike(const char* name, const std::vector<Cell>& pool)
{
    std::mt19937 generator(7);
    std::uniform_int_distribution<size_t> pick(0, pool.size());
    for (int size : {2, 3, 17, 300, 2000}) {
        KoComPtr<L> typed(new L());
        KoComPtr<Derived<L>> reference(new Derived<L>());
        for (int i = 0; i < size; ++i) {
            const size_t k = pick(generator);
            const QVariant item = k == pool.size() ? QVariant() : QVariant::fromValue(pool[k]);
            typed->add(item);
            reference->add(item);
        }
        for (bool ascending : {true, false}) {
            EXPECT_EQ(sortedPositions(*typed, ascending), sortedPositions(*reference, ascending))
                << name << " of " << size << (ascending ? " ascending" : " descending");
            EXPECT_EQ(typed->asString(), reference->asString()) << name;
        }
    }
}

TEST(ListCellsTest, TypedSortOrdersAsTheComparison)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int64_t big = int64_t(1) << 53;
    expectSortsAlike<CZANIntegerListData, int>("Integer", {5, -3, 0, 5, 7, INT32_MIN, INT32_MAX, 2});
    expectSortsAlike<CZANInt64ListData, qlonglong>("Int64", {big, big + 1, big - 1, -big, 3, 3, INT64_MIN, INT64_MAX});
    expectSortsAlike<CZANUInt64ListData, qulonglong>("UInt64", {0, 1, UINT64_MAX, UINT64_MAX - 1, 1ull << 63, 9});
    expectSortsAlike<CZANFloatListData, double>("Float", {0.0, 0.6e-12, 1.2e-12, 1.8e-12, -0.0, nan, 1.5, 1.5, -2.0,
                                                         std::numeric_limits<double>::infinity()});
    expectSortsAlike<CZANDateTimeListData, double>("DateTime", {43466.0, 43466.5, 43466.0 + 1e-13, 1.0, nan});
    expectSortsAlike<CZANStringListData, QString>(
        "String", {QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("b"),
                   QString::fromUtf8("é"), QStringLiteral("A")});
    expectSortsAlike<CZANBooleanListData, bool>("Boolean", {true, false, true});
    expectSortsAlike<CZANGUIDListData, QUuid>("GUID", {QUuid(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}")),
                                                       QUuid(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FE}")),
                                                       QUuid(QStringLiteral("{00000000-0000-0000-0000-000000000001}"))});
}

// Membership through the index answers what the search of valueExisted answers, for the
// values asked of a list and after every kind of change the list's operations make.
template <class L>
void expectIndexAnswersAlike(const char* name, const QStringList& itemTexts, const QVariantList& asked)
{
    KoComPtr<L> list(new L());
    list->setAsString(itemTexts.join(QStringLiteral(", ")));
    const std::function<void()> edits[] = {
        [] {},
        [&] { list->add(asked.front()); },
        [&] { list->Delete(0); },
        [&] { list->add(QVariant()); },
        [&] { list->sort(false); },
        [&] { list->copyFrom(list.get(), 0, 3); },
        [&] { list->setAsString(itemTexts.mid(1).join(QStringLiteral(", "))); },
        [&] { list->clear(); },
    };
    int edit = 0;
    for (const std::function<void()>& change : edits) {
        change();
        for (const QVariant& value : asked) {
            EXPECT_EQ(list->hasValue(value, true), list->valueExisted(value))
                << name << " after edit " << edit << ": " << value.toString().toStdString();
        }
        ++edit;
    }
}

QStringList repeated(const QStringList& items, int times)
{
    QStringList all;
    for (int i = 0; i < times; ++i)
        all += items;
    return all;
}

TEST(ListCellsTest, MembershipIndexAnswersAsTheSearch)
{
    expectIndexAnswersAlike<CZANIntegerListData>(
        "Integer", repeated({QStringLiteral("1"), QStringLiteral("NullInteger"), QStringLiteral("-7"), QStringLiteral("2147483647")}, 10),
        {QVariant(1), QVariant(), QVariant(-7), QVariant(2147483647), QVariant(8), QVariant(1.4), QVariant(QStringLiteral("1")),
         QVariant(qlonglong(4294967297))});
    expectIndexAnswersAlike<CZANUInt64ListData>(
        "UInt64", repeated({QStringLiteral("1"), QStringLiteral("18446744073709551615"), QStringLiteral("Null")}, 12),
        {QVariant(1), QVariant(-1), QVariant(qulonglong(UINT64_MAX)), QVariant(-1.0), QVariant()});
    expectIndexAnswersAlike<CZANFloatListData>(
        "Float", repeated({QStringLiteral("0.3"), QStringLiteral("-0"), QStringLiteral("1e300"), QStringLiteral("NullFloat")}, 10),
        {QVariant(0.1 + 0.2), QVariant(0.3), QVariant(0.0), QVariant(-0.0), QVariant(std::nan("")), QVariant(1e300),
         QVariant()});
    expectIndexAnswersAlike<CZANStringListData>(
        "String",
        repeated({QStringLiteral("'abc'"), QString::fromUtf8("'straße'"), QString::fromUtf8("'ǅ'"), QString::fromUtf8("'İ'"),
                  QString::fromUtf8("'ﬁ'"), QString::fromUtf8("'σ'"), QStringLiteral("''")},
                 6),
        {QVariant(QStringLiteral("ABC")), QVariant(QString::fromUtf8("STRASSE")), QVariant(QString::fromUtf8("STRAßE")),
         QVariant(QString::fromUtf8("ǆ")), QVariant(QString::fromUtf8("Ǆ")), QVariant(QString::fromUtf8("i̇")),
         QVariant(QStringLiteral("FI")), QVariant(QString::fromUtf8("ς")), QVariant(QString::fromUtf8("Σ")),
         QVariant(QStringLiteral("")), QVariant()});
    expectIndexAnswersAlike<CZANBooleanListData>(
        "Boolean", repeated({QStringLiteral("True"), QStringLiteral("NullBoolean")}, 20), {QVariant(false), QVariant(true), QVariant()});
}

} // namespace
