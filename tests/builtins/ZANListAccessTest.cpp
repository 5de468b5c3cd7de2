// The engine reads and fills lists of its own classes through those classes (their cells, runs
// of items, the typed sort, the membership index) and any other list through the interface:
// expressions over every list function, the statistics, In, To and IIF answer alike when every
// list is of a host's class derived from the engine's.
#include "BuiltinTestSupport.h"

#include "values/ZANDataFactories.h"

namespace {

namespace dt = ZANDataTypes;

// A host's list class: the engine's with nothing changed, but not exactly of the engine's class.
template <class L>
class HostList : public L {
public:
    // Inside the template HostList means HostList<L>, so a list made from a host's list is of the
    // host's class again. Without the override the inherited body would decide the class, and new
    // lists could fall back to the engine's own.
    CZANCustomData* createNewData() override { return new HostList(); }
};

// Type has to be the number of the list kind that L holds, because useHostLists registers the
// factory in place of the one that served that number.
template <class L, unsigned char Type>
class HostListFactory : public CZANDataFactoryT<HostList<L>, Type> {};

// Holds one variable per list kind, each with a null item among its values, so that a single set
// of expressions can run before and after the factories are exchanged.
class ListAccessTest : public BuiltinTest {
protected:
    ListAccessTest()
    {
        // A duplicate, a null, a negative number and the largest 32-bit value in one list.
        variables.set("ints", dt::IntegerList, "3, NullInteger, -7, 3, 2147483647");
        // 4294967296 is 2^32, whose low 32 bits are all 0, so reading a cell at half its width
        // would change the answer.
        variables.set("wides", dt::Int64List, "4294967296, NullInt64, -1, 4294967296");
        variables.set("naturals", dt::UInt64List, "18446744073709551615, 0, NullUInt64, 7");
        // 1.5 and 1.5000000000001 lie 1e-13 apart: different texts, but equal under a tolerance of
        // 1e-12.
        variables.set("reals", dt::FloatList, "1.5, NullFloat, -0.25, 1.5000000000001, 2");
        variables.set("days", dt::DateTimeList, "\"2019-01-02\", \"\", \"2019-01-01 12:00:00\"");
        variables.set("words", dt::StringList, "'b', '', 'A', 'a', 'b'");
        variables.set("flags", dt::BooleanList, "True, NullBoolean, False, True");
        variables.set("noInts", dt::IntegerList, nullptr);
        // With 3, i > 2 holds and i < 2 does not, so the IIF expressions pick the variable's list
        // from either branch.
        variables.set("i", dt::Integer, "3");
    }

    // Exchanges the factories of all seven list kinds on this fixture's engine. Nothing puts the
    // old ones back, so answers of the engine's own classes have to be collected before the call.
    void useHostLists()
    {
        CZANDataTypeCenter* center = engine->dataTypeCenterObj();
        // The old factory goes out before the new one comes in, so two factories never compete for
        // one type number. The smart pointer holds the new factory while it is handed over.
        const auto replace = [center](unsigned char type, IZANDataFactory* factory) {
            KoComPtr<IZANDataFactory> held(factory);
            center->unregister(type);
            center->Register(held);
        };
        replace(dt::IntegerList, new HostListFactory<CZANIntegerListData, dt::IntegerList>());
        replace(dt::Int64List, new HostListFactory<CZANInt64ListData, dt::Int64List>());
        replace(dt::UInt64List, new HostListFactory<CZANUInt64ListData, dt::UInt64List>());
        replace(dt::FloatList, new HostListFactory<CZANFloatListData, dt::FloatList>());
        replace(dt::DateTimeList, new HostListFactory<CZANDateTimeListData, dt::DateTimeList>());
        replace(dt::StringList, new HostListFactory<CZANStringListData, dt::StringList>());
        replace(dt::BooleanList, new HostListFactory<CZANBooleanListData, dt::BooleanList>());
    }
};

// A list constant long enough for the membership index.
QString longList(const char* item, const char* last)
{
    QStringList items;
    // Fills in 0 to 39, so "'w%1'" gives 'w0' to 'w39'; with the closing item the list has 41
    // items.
    for (int i = 0; i < 40; ++i)
        items << QString::fromLatin1(item).arg(i);
    items << QString::fromLatin1(last);
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Runs each expression twice, first with the engine's classes and then with the host's, and
// compares the texts. Expected values are not spelled out, so this proves agreement only.
TEST_F(ListAccessTest, HostListClassesAnswerAsTheEnginesOwn)
{
    QStringList texts = {
        "List(1, ints, noInts, [2, 3])", "List(wides, 5)", "List(naturals)", "List(reals, 0.5)", "List(days)",
        "List(words, 'c', NullString)", "List(flags, False)", "List(ints, 1.5)",
        "SubList(ints, 1, 3)", "SubList(words, -2, 2)", "SubList(reals, 2, -1)", "SubList(days, 1, 1)",
        "GetListItem(ints, 1)", "GetListItem(words, 1)", "GetListItem(reals, 4)",
        "SortList(ints, True)", "SortList(ints, False)", "SortList(wides, True)", "SortList(naturals, False)",
        "SortList(reals, True)", "SortList(days, False)", "SortList(words, True)", "SortList(flags, True)",
        "AbsList(ints)", "AbsList(wides)", "AbsList(reals)", "AbsList(naturals)",
        "IsUnique(ints)", "IsUnique(reals)", "IsUnique(words)", "IsUnique(flags)", "IsUnique(days)",
        "RemoveListItem(ints, 3)", "RemoveListItem(ints, [3, 2147483647])", "RemoveListItem(reals, 1.5)",
        "RemoveListItem(words, ['a', 'b'])", "RemoveListItem(flags, True)", "RemoveListItem(days, days)",
        "Distinct(ints)", "Distinct(ints, False)", "Distinct(reals)", "Distinct(words, False)", "Distinct(flags)",
        "Distinct(wides)", "Distinct(days, False)",
        "Sum(ints)", "Sum(ints, 1 To 4)", "Max(ints)", "Min(wides)", "Max(naturals)", "Sum(reals)", "Average(reals, 1)",
        "Min(reals)", "Sum(noInts)", "Count(ints, words, reals, 1, Null)", "Count(ints, words, False)",
        "3 In ints", "NullInteger In ints", "'A' In words", "'' In words", "2 In reals", "1.5 In reals", "True In flags",
        "4294967296 In wides", "7 In naturals", "i In (1 To 5)", "i In (i To 2)", "NullInteger In (1 To 3)",
        "2.6 In (1 To 3)", "\"2019-01-02\" In days",
        "IIF(i > 2, ints, [1])", "IIF(i > 2, words, ['x'])", "IIF(i > 2, reals, [1.5])", "IIF(i < 2, [1], ints)",
        "1 To 6", "3 To 1",
    };
    // Look-ups in long lists: a hit in the middle, a hit on the last item, a miss (100), a null
    // with and without a null item to find, and 'W17' against 'w17', which differ in case.
    texts << longList("%1", "NullInteger") + " In " + longList("%1", "NullInteger")
          << "17 In " + longList("%1", "-5") << "-5 In " + longList("%1", "-5") << "100 In " + longList("%1", "-5")
          << "NullInteger In " + longList("%1", "-5") << "NullInteger In " + longList("%1", "NullInteger")
          << "'W17' In " + longList("'w%1'", "''") << "'' In " + longList("'w%1'", "''")
          << "17.0 In " + longList("%1.0", "0.5") << "0.5 In " + longList("%1.5", "NullFloat")
          << "NullFloat In " + longList("%1.5", "NullFloat");
    QStringList own;
    for (const QString& text : texts)
        own << run(text);
    useHostLists();
    for (int k = 0; k < texts.size(); ++k) {
        EXPECT_EQ(run(texts[k]), own[k]) << texts[k].toStdString();
        // The lists are the host's now.
        const KoComPtr<IZANData> result(parser->result(), true);
        // Scalar answers, such as those of Sum or In, have no list class to check.
        if (result && result->isList()) {
            const IZANData& value = *result;
            // The text of a type name depends on the compiler, so the check looks for the class
            // name within it instead of comparing the whole.
            EXPECT_NE(std::string(typeid(value).name()).find("HostList"), std::string::npos) << texts[k].toStdString();
        }
    }
}

} // namespace
