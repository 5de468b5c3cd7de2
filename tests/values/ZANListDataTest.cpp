// Text form, parsing, getters, conversions, membership, sorting, copying and references of the
// list values.
#include "ValueTestSupport.h"
#include "values/ZANListData.h"

#include <zan/common/KoConvert.h>

#include <algorithm>
#include <functional>
#include <type_traits>
#include <typeinfo>

namespace dt = ZANDataTypes;

namespace {

// Checked at compile time. The DateTime list inherits the double storage, and the tests below rely
// on it reading as floats.
static_assert(std::is_base_of_v<CZANFloatListData, CZANDateTimeListData>, "a DateTime list is a Float list");

// The two GUIDs differ in the last digit alone, so comparing or sorting them has to look at the
// final byte. guidB is the smaller one.
const char* const guidA = "{6F9619FF-8B86-D011-B42D-00C04FC964FF}";
const char* const guidB = "{6F9619FF-8B86-D011-B42D-00C04FC964FE}";
const char* const zeroGuid = "{00000000-0000-0000-0000-000000000000}";

// A counted object with no interfaces of its own, for interface lists.
class Thing : public KoInterfaceObject {
public:
    // The counter is owned by the test and must outlive the object, which writes to it from its
    // destructor.
    explicit Thing(int* destroyed) : m_destroyed(destroyed) {}
    ~Thing() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

// The cast is unchecked, so this may be called for Thing objects only.
uint32_t refs(IUnknown* object)
{
    return static_cast<Thing*>(object)->refCount();
}

// The variant stores the bare pointer and adds no reference, so the caller must keep the object
// alive while the variant is in use.
QVariant pointerVariant(IUnknown* object)
{
    return QVariant::fromValue(object);
}

// A variant as "type:text", so that tables can check the type too.
QString variantText(const QVariant& v)
{
    // Tested first because an invalid variant has no type name to print.
    if (!v.isValid())
        return QStringLiteral("invalid");
    // An address differs from run to run, so the text tells just whether there is an object.
    if (v.userType() == qMetaTypeId<IUnknown*>())
        return QStringLiteral("IUnknown*:") + QLatin1String(v.value<IUnknown*>() ? "object" : "none");
    return QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString();
}

// The result of a call written as text; "!" for the not-implemented error naming name, any
// other error as its message.
template <class Call>
QString outcome(const char* name, Call call)
{
    // Just KOLException is turned into text. Another kind of exception leaves the function and
    // fails the test.
    try {
        return call();
    } catch (const KOLException& e) {
        // The comparison includes the method name, so an error that reports another method appears
        // in full instead of as "!".
        return e.message == notImplementedMessage(name) ? QStringLiteral("!") : e.message;
    }
}

QString number(double value)
{
    // Seventeen significant digits identify a double uniquely, so tables can compare texts without
    // losing differences. The largest UInt64, for example, reads 1.8446744073709552e+19.
    return QString::number(value, 'g', 17);
}

// Fixture whose helpers switch between the three views of one list object: the list interface, the
// value interface and the class. Tests hold the list interface and borrow the other two.
class ListDataTest : public ValueTest {
protected:
    // Without text the list stays as it was created, which interface lists need because they
    // cannot be parsed. An empty text is different: it does call setAsString.
    KoComPtr<IZANListData> list(unsigned char type, const char* text = nullptr)
    {
        KoComPtr<IZANData> value = make(type);
        if (text)
            value->setAsString(QString::fromUtf8(text));
        // The query adds a reference for the list interface, so the object survives when the local
        // value pointer goes.
        return value.query<IZANListData>();
    }
    // The two interfaces are siblings, so the step between them needs a dynamic cast. The result
    // carries no reference and is good as long as the list is held.
    static IZANData* data(IZANListData* list) { return dynamic_cast<IZANData*>(list); }
    static CZANCustomListData* own(IZANListData* list) { return dynamic_cast<CZANCustomListData*>(list); }
    static QString text(IZANListData* list) { return data(list)->asString(); }
    // Which items are null: "-" for a value, "N" for a null item.
    static QString nullPattern(IZANListData* list)
    {
        QString pattern;
        // Goes by the null flag and not by the text, because a string list writes a null item and
        // an empty text alike as ''.
        for (int32_t i = 0; i < list->count(); ++i)
            pattern += QLatin1Char(list->nullValues(i) ? 'N' : '-');
        return pattern;
    }
};

TEST_F(ListDataTest, TextFormRoundTrips)
{
    // Each row follows a text through parsing and writing. A blank element and the words for null,
    // in any case and even with another type's name, become null items, so " 1 ,null,, -3 " gives
    // four items with two nulls in the middle. Written back, a null carries the list's own type
    // name.
    struct Case {
        unsigned char type;
        const char* input;
        const char* text; // asString after parsing input, and again after parsing this
        const char* nulls;
    } cases[] = {
        {dt::IntegerList, "1, NullInteger, 3", "1, NullInteger, 3", "-N-"},
        {dt::IntegerList, " 1 ,null,, -3 ", "1, NullInteger, NullInteger, -3", "-NN-"},
        {dt::Int64List, "-9223372036854775808, NullString, 9223372036854775807",
         "-9223372036854775808, NullInt64, 9223372036854775807", "-N-"},
        {dt::UInt64List, "18446744073709551615, nullguid", "18446744073709551615, NullUInt64", "-N"},
        {dt::GUIDList, "{6F9619FF-8B86-D011-B42D-00C04FC964FF}, , 6f9619ff8b86d011b42d00c04fc964fe",
         "{6F9619FF-8B86-D011-B42D-00C04FC964FF}, NullGUID, {6F9619FF-8B86-D011-B42D-00C04FC964FE}", "-N-"},
        {dt::FloatList, "1.5, NULLFLOAT, 1e20, -0.25", "1.5, NullFloat, 1e+20, -0.25", "-N--"},
        {dt::DateTimeList, "\"2019-01-01 12:00:00\", \"\", NullDateTime, \" 2019-1-2 \"",
         "\"2019-01-01 12:00:00\", NullDateTime, NullDateTime, \"2019-01-02\"", "-NN-"},
        {dt::StringList, "'a', 'it''s, here', NullString, '', '\"x\"'", "'a', 'it''s, here', '', '', '\"x\"'", "--NN-"},
        {dt::BooleanList, "true, FALSE, 1, , null", "True, False, True, NullBoolean, NullBoolean", "---NN"},
        {dt::IntegerList, " \t ", "", ""},
        {dt::StringList, "", "", ""},
    };
    for (const Case& c : cases) {
        KoComPtr<IZANListData> parsed = list(c.type, c.input);
        EXPECT_EQ(text(parsed), QString::fromUtf8(c.text)) << c.input;
        EXPECT_EQ(nullPattern(parsed), QString::fromLatin1(c.nulls)) << c.input;
        // A list is null exactly when it has no items; null items alone do not make it null.
        EXPECT_EQ(data(parsed)->isNull(), parsed->count() == 0) << c.input;
        // The written form must be stable: parsing it again gives the same text, even where the
        // input was spelled differently, as with 2019-1-2 and 2019-01-02.
        KoComPtr<IZANListData> again = list(c.type, c.text);
        EXPECT_EQ(text(again), QString::fromUtf8(c.text)) << "round trip of " << c.text;
    }
    EXPECT_EQ(text(list(dt::NullList)), QString());
}

TEST_F(ListDataTest, BadTextRaisesAndKeepsTheItemsBefore)
{
    // Parsing adds items one at a time and does not roll back. In "'a', b" the first item is
    // stored before b raises, so the count afterwards is 1. A caller that catches the error finds
    // a partly filled list.
    struct Case {
        unsigned char type;
        const char* text;
        const char* message;
        int32_t countAfter;
    } cases[] = {
        {dt::StringList, "'a', b", "Invalid string list text['a', b]", 1},
        {dt::StringList, "'a', ", "<no exception>", 1},
        {dt::StringList, "'a',,'b'", "Invalid string list text['a',,'b']", 1},
        {dt::DateTimeList, "\"2019-01-01\", 2019-01-02", "Invalid date time list text[\"2019-01-01\", 2019-01-02]", 1},
        {dt::DateTimeList, "\"2019-02-30\"", "Invalid date time text[2019-02-30]", 0},
        {dt::IntegerList, "1, Nul", "'Nul' is not a valid integer value", 1},
        {dt::IntegerList, "4294967296", "'4294967296' is not a valid integer value", 0},
        {dt::BooleanList, "true, yes", "'yes' is not a valid boolean value", 1},
        {dt::GUIDList, "{1}", "'{1}' is not a valid GUID value", 0},
    };
    for (const Case& c : cases) {
        // The list starts out empty, so the count afterwards comes from the failing call alone.
        KoComPtr<IZANListData> value = list(c.type, "");
        EXPECT_EQ(raisedMessage([&] { data(value)->setAsString(QString::fromUtf8(c.text)); }), QString::fromUtf8(c.message))
            << c.text;
        EXPECT_EQ(value->count(), c.countAfter) << c.text;
    }
    KoComPtr<IZANListData> unclosed = list(dt::StringList);
    // The exact message is left open for an unclosed quote; what matters is that some error is
    // raised.
    EXPECT_NE(raisedMessage([&] { data(unclosed)->setAsString(QStringLiteral("'a, b")); }),
              QStringLiteral("<no exception>"));

    // These two classes have no text to parse. The Null list still writes an empty text, while the
    // interface list refuses writing as well.
    for (unsigned char type : {dt::NullList, dt::InterfaceList}) {
        KoComPtr<IZANListData> value = list(type);
        EXPECT_EQ(raisedMessage([&] { data(value)->setAsString(QStringLiteral("1")); }), notImplementedMessage("setAsString"));
    }
    EXPECT_EQ(raisedMessage([&] { text(list(dt::InterfaceList)); }), notImplementedMessage("asString"));
}

// Every item getter of IZANListData, its result for an item written as text.
struct Getter {
    // Must be spelled as in the not-implemented error, because outcome() compares it with the
    // method named there.
    const char* name;
    std::function<QString(IZANListData*, int32_t)> read;
};

// The order of these entries is the column order of the rows in GetterMatrix, so a new getter
// needs a new column at the same place in every row.
const Getter getters[] = {
    {"integerValues", [](IZANListData* l, int32_t i) { return QString::number(l->integerValues(i)); }},
    {"int64Values", [](IZANListData* l, int32_t i) { return QString::number(l->int64Values(i)); }},
    {"uint64Values", [](IZANListData* l, int32_t i) { return QString::number(l->uint64Values(i)); }},
    {"GUIDValues", [](IZANListData* l, int32_t i) { return GUIDToStr(l->GUIDValues(i)); }},
    {"floatValues", [](IZANListData* l, int32_t i) { return number(l->floatValues(i)); }},
    {"stringValues", [](IZANListData* l, int32_t i) { return l->stringValues(i); }},
    {"booleanValues", [](IZANListData* l, int32_t i) { return QString::fromLatin1(l->booleanValues(i) ? "true" : "false"); }},
    {"pointerValues", [](IZANListData* l, int32_t i) { return QString::fromLatin1(l->pointerValues(i) ? "pointer" : "none"); }},
    {"interfaceValues", [](IZANListData* l, int32_t i) {
         // interfaceValues returns a counted reference. Taking it over here releases it again,
         // which keeps the count check at the end of the matrix valid.
         KoComPtr<IUnknown> p(l->interfaceValues(i), true);
         return QString::fromLatin1(p ? "object" : "none");
     }},
    {"values", [](IZANListData* l, int32_t i) { return variantText(l->values(i)); }},
};
// Sizes the arrays of each row, so the columns and the getters cannot differ in capacity.
constexpr size_t getterCount = std::size(getters);

TEST_F(ListDataTest, GetterMatrix)
{
    int destroyed = 0;
    KoComPtr<IUnknown> thing(new Thing(&destroyed));
    // One row per class, with the answer of each getter for a value and for a null item. A refused
    // getter gives "!" for both. An answered one gives zero, false or an empty text for null.
    // Integer -1 read as UInt64 wraps to 18446744073709551615, and a null DateTime reads as a pair
    // of quotes.
    struct Row {
        unsigned char type;
        const char* text; // a non-null item, then a null one (the interface list is filled by add)
        const char* item[getterCount];
        const char* nullItem[getterCount];
    } rows[] = {
        {dt::IntegerList, "-1, null",
         {"-1", "-1", "18446744073709551615", "!", "-1", "-1", "!", "!", "!", "int:-1"},
         {"0", "0", "0", "!", "0", "", "!", "!", "!", "int:0"}},
        {dt::Int64List, "-4294967296, null",
         {"!", "-4294967296", "!", "!", "-4294967296", "-4294967296", "!", "!", "!", "qlonglong:-4294967296"},
         {"!", "0", "!", "!", "0", "", "!", "!", "!", "qlonglong:0"}},
        {dt::UInt64List, "18446744073709551615, null",
         {"!", "!", "18446744073709551615", "!", "1.8446744073709552e+19", "18446744073709551615", "!", "!", "!",
          "qulonglong:18446744073709551615"},
         {"!", "!", "0", "!", "0", "", "!", "!", "!", "qulonglong:0"}},
        {dt::GUIDList, "{6F9619FF-8B86-D011-B42D-00C04FC964FF}, null",
         {"!", "!", "!", guidA, "!", guidA, "!", "!", "!", "QUuid:{6f9619ff-8b86-d011-b42d-00c04fc964ff}"},
         {"!", "!", "!", zeroGuid, "!", "", "!", "!", "!", "QUuid:{00000000-0000-0000-0000-000000000000}"}},
        {dt::FloatList, "2.5, null",
         {"!", "!", "!", "!", "2.5", "2.5", "!", "!", "!", "double:2.5"},
         {"!", "!", "!", "!", "0", "", "!", "!", "!", "double:0"}},
        {dt::DateTimeList, "\"2019-01-01 12:00:00\", null",
         {"!", "!", "!", "!", "43466.5", "\"2019-01-01 12:00:00\"", "!", "!", "!", "double:43466.5"},
         {"!", "!", "!", "!", "0", "\"\"", "!", "!", "!", "double:0"}},
        {dt::StringList, "'abc', null",
         {"!", "!", "!", "!", "!", "abc", "!", "!", "!", "QString:abc"},
         {"!", "!", "!", "!", "!", "", "!", "!", "!", "QString:"}},
        {dt::BooleanList, "true, null",
         {"!", "!", "!", "!", "!", "True", "true", "!", "!", "bool:true"},
         {"!", "!", "!", "!", "!", "", "false", "!", "!", "bool:false"}},
        {dt::InterfaceList, nullptr,
         {"!", "!", "!", "!", "!", "!", "!", "!", "object", "IUnknown*:object"},
         {"!", "!", "!", "!", "!", "!", "!", "!", "none", "IUnknown*:none"}},
    };
    for (const Row& row : rows) {
        KoComPtr<IZANListData> value = list(row.type, row.text);
        // Interface items cannot come from text, so the same layout, a value followed by a null,
        // is built with add.
        if (!row.text) {
            value->add(pointerVariant(thing));
            value->add(QVariant());
        }
        ASSERT_EQ(value->count(), 2) << int(row.type);
        EXPECT_FALSE(value->invalidValues(0));
        for (size_t g = 0; g < getterCount; ++g) {
            const Getter& getter = getters[g];
            EXPECT_EQ(outcome(getter.name, [&] { return getter.read(value, 0); }), QString::fromUtf8(row.item[g]))
                << int(row.type) << " " << getter.name;
            EXPECT_EQ(outcome(getter.name, [&] { return getter.read(value, 1); }), QString::fromUtf8(row.nullItem[g]))
                << int(row.type) << " " << getter.name << " of a null item";
            // An answered getter checks the index; a refused one raises before looking at it.
            const QString beyond = outcome(getter.name, [&] { return getter.read(value, 2); });
            // Index 2 is one past the end. Whether the index or the method is reported depends on
            // whether the class answers this getter at all, which the column for item 0 already
            // tells.
            EXPECT_EQ(beyond, QString::fromUtf8(row.item[g]) == QStringLiteral("!") ? QStringLiteral("!")
                                                                                   : QStringLiteral("Index [2] out of bound"))
                << int(row.type) << " " << getter.name;
        }
    }
    // The interface list ended with its round of the loop, so the test's own reference is the one
    // left.
    EXPECT_EQ(refs(thing), 1u);

    // The list is empty, yet the error is the refusal and not the index, so the Null list raises
    // before it looks at its items.
    KoComPtr<IZANListData> nullList = list(dt::NullList);
    for (const Getter& getter : getters)
        EXPECT_EQ(outcome(getter.name, [&] { return getter.read(nullList, 0); }), QStringLiteral("!")) << getter.name;
    // With one item, index 1 is just past the end and -1 just before the start; both are refused.
    KoComPtr<IZANListData> floats = list(dt::FloatList, "1");
    EXPECT_EQ(raisedMessage([&] { floats->nullValues(1); }), QStringLiteral("Index [1] out of bound"));
    EXPECT_EQ(raisedMessage([&] { floats->invalidValues(-1); }), QStringLiteral("Index [-1] out of bound"));
    // A Float list does not offer integers, so even on an empty list the missing method is
    // reported and not the index.
    EXPECT_EQ(raisedMessage([&] { list(dt::FloatList)->integerValues(0); }), notImplementedMessage("integerValues"));
}

// The value-level readers of IZANData.
struct Reader {
    // As with the getters, this is the method name that a refusal is expected to report.
    const char* name;
    std::function<QString(IZANData*)> read;
};

// The entries give the column order for the expectations in ValueReadersAndAggregates.
const Reader readers[] = {
    {"asString", [](IZANData* v) { return v->asString(); }},
    {"asInteger", [](IZANData* v) { return QString::number(v->asInteger()); }},
    {"asInt64", [](IZANData* v) { return QString::number(v->asInt64()); }},
    {"asUInt64", [](IZANData* v) { return QString::number(v->asUInt64()); }},
    {"asFloat", [](IZANData* v) { return number(v->asFloat()); }},
    {"asGUID", [](IZANData* v) { return GUIDToStr(v->asGUID()); }},
    {"asBoolean", [](IZANData* v) { return QString::fromLatin1(v->asBoolean() ? "true" : "false"); }},
    {"asPointer", [](IZANData* v) { return QString::fromLatin1(v->asPointer() ? "pointer" : "none"); }},
    {"asInterface", [](IZANData* v) {
         // Takes over the reference that asInterface returns, so reading leaves the count
         // unchanged.
         KoComPtr<IUnknown> p(v->asInterface(), true);
         return QString::fromLatin1(p ? "object" : "none");
     }},
};

TEST_F(ListDataTest, ValueReadersAndAggregates)
{
    // Numeric readers sum the items and skip nulls. 2147483647 + 1 wraps to -2147483648 as an
    // Integer but is 2147483648 as an Int64, and the Float reader of an Integer list shows the
    // wrapped sum. For UInt64, the largest value plus 2 wraps to 1. An empty numeric list sums to
    // 0.
    struct Row {
        unsigned char type;
        const char* text;
        const char* expected[std::size(readers)];
    } rows[] = {
        {dt::NullList, nullptr, {"", "!", "!", "!", "!", "!", "!", "!", "!"}},
        {dt::IntegerList, "", {"", "0", "0", "0", "0", "!", "!", "!", "!"}},
        {dt::IntegerList, "2147483647, 1, null",
         {"2147483647, 1, NullInteger", "-2147483648", "2147483648", "2147483648", "-2147483648", "!", "!", "!", "!"}},
        {dt::IntegerList, "-1", {"-1", "-1", "-1", "18446744073709551615", "-1", "!", "!", "!", "!"}},
        {dt::Int64List, "9223372036854775807, 1",
         {"9223372036854775807, 1", "!", "-9223372036854775808", "!", "9.2233720368547758e+18", "!", "!", "!", "!"}},
        {dt::UInt64List, "18446744073709551615, 2",
         {"18446744073709551615, 2", "!", "!", "1", "1.8446744073709552e+19", "!", "!", "!", "!"}},
        {dt::GUIDList, "", {"", "!", "!", "!", "!", zeroGuid, "!", "!", "!"}},
        {dt::GUIDList, "{6F9619FF-8B86-D011-B42D-00C04FC964FF}, {6F9619FF-8B86-D011-B42D-00C04FC964FE}, null",
         {"{6F9619FF-8B86-D011-B42D-00C04FC964FF}, {6F9619FF-8B86-D011-B42D-00C04FC964FE}, NullGUID", "!", "!", "!", "!",
          guidB, "!", "!", "!"}},
        {dt::FloatList, "0.5, null, 0.25", {"0.5, NullFloat, 0.25", "!", "!", "!", "0.75", "!", "!", "!", "!"}},
        {dt::DateTimeList, "\"2019-01-01\"",
         {"\"2019-01-01\"", "!", "!", "!", "Fail to implement method[GetAsFloat]", "!", "!", "!", "!"}},
        {dt::StringList, "'a'", {"'a'", "!", "!", "!", "!", "!", "!", "!", "!"}},
        {dt::BooleanList, "false", {"False", "!", "!", "!", "!", "!", "!", "!", "!"}},
        {dt::InterfaceList, nullptr, {"!", "!", "!", "!", "!", "!", "!", "!", "!"}},
    };
    for (const Row& row : rows) {
        KoComPtr<IZANListData> value = list(row.type, row.text);
        for (size_t r = 0; r < std::size(readers); ++r) {
            // The DateTime list reports GetAsFloat and not asFloat, so its expectation is the full
            // message instead of "!".
            EXPECT_EQ(outcome(readers[r].name, [&] { return readers[r].read(data(value)); }),
                      QString::fromUtf8(row.expected[r]))
                << int(row.type) << " " << (row.text ? row.text : "") << " " << readers[r].name;
        }
    }
    // The typed setters stay the value base's.
    KoComPtr<IZANListData> integers = list(dt::IntegerList, "1");
    // Reading a list as one number works, but writing one does not: a single number cannot replace
    // the items this way.
    EXPECT_EQ(raisedMessage([&] { data(integers)->setAsInteger(1); }), notImplementedMessage("setAsInteger"));
    EXPECT_EQ(raisedMessage([&] { data(integers)->setAsFloat(1); }), notImplementedMessage("setAsFloat"));
}

TEST_F(ListDataTest, VariantForm)
{
    KoComPtr<IZANListData> integers = list(dt::IntegerList, "1, null");
    const QVariantList elements = data(integers)->asVariant().toList();
    ASSERT_EQ(elements.size(), 2);
    EXPECT_EQ(variantText(elements[0]), QStringLiteral("int:1"));
    // Element by element, a null item becomes an invalid variant and not a zero, so a reader can
    // tell the two apart.
    EXPECT_FALSE(elements[1].isValid()) << "a null item is a null variant";

    KoComPtr<IZANListData> strings = list(dt::StringList, "'a', null");
    const QVariantList texts = data(strings)->asVariant().toList();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(variantText(texts[1]), QStringLiteral("QString:"));
    // The string list differs from the Integer list here: its null item leaves as a text that is
    // empty but not null.
    EXPECT_FALSE(texts[1].isNull()) << "a string list writes the empty text for a null item";

    // An empty list gives a variant holding an empty list, although the list itself is null. A
    // null scalar gives an invalid variant instead.
    const QVariant empty = data(list(dt::FloatList))->asVariant();
    EXPECT_EQ(empty.userType(), QMetaType::QVariantList);
    EXPECT_TRUE(empty.toList().isEmpty());

    // setAsVariant reads asVariant's form back, and a null variant empties the list.
    struct Case {
        // The rows use extreme and fractional values, such as half a second in a DateTime, which
        // would be lost if the variants were rounded on the way.
        unsigned char type;
        const char* text;
    } cases[] = {
        {dt::IntegerList, "1, NullInteger, -3"},
        {dt::Int64List, "-9223372036854775808, NullInt64"},
        {dt::UInt64List, "18446744073709551615"},
        {dt::GUIDList, "{6F9619FF-8B86-D011-B42D-00C04FC964FF}, NullGUID"},
        {dt::FloatList, "0.1, NullFloat"},
        {dt::DateTimeList, "\"2019-01-01 12:00:00.500\", NullDateTime"},
        {dt::StringList, "'a', ''"},
        {dt::BooleanList, "True, NullBoolean"},
    };
    for (const Case& c : cases) {
        KoComPtr<IZANListData> source = list(c.type, c.text);
        KoComPtr<IZANListData> target = list(c.type, "");
        // The target has the same class as the source, so each element returns to the type it came
        // from and the null items return as nulls.
        data(target)->setAsVariant(data(source)->asVariant());
        EXPECT_EQ(text(target), QString::fromUtf8(c.text));
        // Follows a successful fill, so the count of 0 shows that the old items were really
        // removed.
        data(target)->setAsVariant(QVariant());
        EXPECT_EQ(target->count(), 0);
        EXPECT_TRUE(data(target)->isNull());
    }

    // Null and interface lists keep the value base's variant form.
    EXPECT_FALSE(data(list(dt::InterfaceList))->asVariant().isValid());
    // The scalar rule applies to this class: a variant that carries a value is refused as an
    // invalid type, even if that value is a list.
    KoComPtr<IZANListData> nullList = list(dt::NullList);
    EXPECT_EQ(raisedMessage([&] { data(nullList)->setAsVariant(QVariant(QVariantList{1})); }),
              QStringLiteral("Invalid data type"));
}

TEST_F(ListDataTest, MembershipPerClass)
{
    // A null probe finds a null item, except in string lists, where neither null nor the empty
    // text matches. Other probes are converted, so the text "1" finds the Integer 1. Neighbours
    // such as the smallest Int64 and the one above it share a double, so the comparison must stay
    // in integers. Floats match exactly: 0.1 + 0.2 does not find 0.3. Texts match without regard
    // to case.
    struct Case {
        unsigned char type;
        const char* text;
        QVariant probe;
        bool found;
    } cases[] = {
        {dt::IntegerList, "1, null", QVariant(), true},
        {dt::IntegerList, "1", QVariant(), false},
        {dt::IntegerList, "1", QVariant(1), true},
        {dt::IntegerList, "1", QVariant(QStringLiteral("1")), true},
        {dt::IntegerList, "1", QVariant(2), false},
        {dt::IntegerList, "", QVariant(), false},
        {dt::Int64List, "-9223372036854775808", QVariant(qlonglong(INT64_MIN)), true},
        {dt::Int64List, "-9223372036854775808", QVariant(qlonglong(INT64_MIN + 1)), false},
        {dt::UInt64List, "18446744073709551615", QVariant(qulonglong(UINT64_MAX)), true},
        {dt::UInt64List, "18446744073709551615", QVariant(qulonglong(UINT64_MAX - 1)), false},
        {dt::GUIDList, guidA, GUIDToVariant(strToGUID(QString::fromLatin1(guidA))), true},
        {dt::GUIDList, guidA, QVariant(QString::fromLatin1(guidA).toLower()), true},
        {dt::GUIDList, guidA, GUIDToVariant(strToGUID(QString::fromLatin1(guidB))), false},
        {dt::GUIDList, "null", QVariant(), true},
        {dt::FloatList, "0.3", QVariant(0.3), true},
        {dt::FloatList, "0.3", QVariant(0.1 + 0.2), false},
        {dt::DateTimeList, "\"2019-01-01\"", QVariant(43466.0), true},
        {dt::DateTimeList, "null", QVariant(), true},
        {dt::BooleanList, "false", QVariant(false), true},
        {dt::BooleanList, "false", QVariant(true), false},
        {dt::BooleanList, "false, null", QVariant(), true},
        {dt::StringList, "'abc', null", QVariant(QStringLiteral("ABC")), true},
        {dt::StringList, "'abc', null", QVariant(QStringLiteral("ab")), false},
        {dt::StringList, "'abc', null", QVariant(QStringLiteral("")), false},
        {dt::StringList, "'abc', null", QVariant(), false},
        {dt::NullList, nullptr, QVariant(), false},
        {dt::NullList, nullptr, QVariant(1), false},
    };
    for (const Case& c : cases) {
        KoComPtr<IZANListData> value = list(c.type, c.text);
        EXPECT_EQ(value->valueExisted(c.probe), c.found) << int(c.type) << " " << c.text << " " << variantText(c.probe).toStdString();
    }
    KoComPtr<IZANListData> strings = list(dt::StringList);
    // The null pattern cannot come from parsing here, so the item is added as a variant. The empty
    // text is stored as null, which fits the membership rule that '' is not found.
    strings->add(QVariant(QStringLiteral("")));
    EXPECT_TRUE(strings->nullValues(0)) << "the empty text is a null item";
}

TEST_F(ListDataTest, SortPutsNullsFirstAscendingAndLastDescending)
{
    // A null counts as smaller than any value, so reversing the direction moves it to the other
    // end. Strings sort with regard to case, so 'B' comes before 'a', unlike the membership test,
    // where "ABC" finds 'abc'. Duplicates such as the two 3s are kept.
    struct Case {
        unsigned char type;
        const char* text;
        const char* ascending;
        const char* descending;
    } cases[] = {
        {dt::IntegerList, "3, null, 1", "NullInteger, 1, 3", "3, 1, NullInteger"},
        {dt::IntegerList, "5, null, 3, 9, 1, null, 7, 3", "NullInteger, NullInteger, 1, 3, 3, 5, 7, 9",
         "9, 7, 5, 3, 3, 1, NullInteger, NullInteger"},
        {dt::Int64List, "9223372036854775807, null, -9223372036854775808",
         "NullInt64, -9223372036854775808, 9223372036854775807", "9223372036854775807, -9223372036854775808, NullInt64"},
        {dt::UInt64List, "18446744073709551615, 1, null", "NullUInt64, 1, 18446744073709551615",
         "18446744073709551615, 1, NullUInt64"},
        {dt::GUIDList, "{6F9619FF-8B86-D011-B42D-00C04FC964FF}, null, {6F9619FF-8B86-D011-B42D-00C04FC964FE}",
         "NullGUID, {6F9619FF-8B86-D011-B42D-00C04FC964FE}, {6F9619FF-8B86-D011-B42D-00C04FC964FF}",
         "{6F9619FF-8B86-D011-B42D-00C04FC964FF}, {6F9619FF-8B86-D011-B42D-00C04FC964FE}, NullGUID"},
        {dt::FloatList, "0.5, null, -1", "NullFloat, -1, 0.5", "0.5, -1, NullFloat"},
        {dt::DateTimeList, "\"2019-01-02\", null, \"2019-01-01\"", "NullDateTime, \"2019-01-01\", \"2019-01-02\"",
         "\"2019-01-02\", \"2019-01-01\", NullDateTime"},
        {dt::StringList, "'b', 'B', null, 'a'", "'', 'B', 'a', 'b'", "'b', 'a', 'B', ''"},
        {dt::BooleanList, "true, null, false", "NullBoolean, False, True", "True, False, NullBoolean"},
        {dt::IntegerList, "7", "7", "7"},
        {dt::IntegerList, "", "", ""},
    };
    for (const Case& c : cases) {
        KoComPtr<IZANListData> value = list(c.type, c.text);
        value->sort(true);
        EXPECT_EQ(text(value), QString::fromUtf8(c.ascending)) << c.text;
        // Works on the list that was just sorted ascending, so the second sort meets its input in
        // exactly the opposite order.
        value->sort(false);
        EXPECT_EQ(text(value), QString::fromUtf8(c.descending)) << c.text;
    }
}

// An integer list that counts the comparisons its sort makes.
class CountingIntegerList : public CZANIntegerListData {
public:
    // The hook is called for each comparison of the sort. It counts and then leaves the decision
    // to the real class, so the order is that of an ordinary Integer list.
    CompareResult doSortCompare(void* item1, void* item2) override
    {
        ++comparisons;
        return CZANIntegerListData::doSortCompare(item1, item2);
    }
    long long comparisons = 0;
};

TEST_F(ListDataTest, SortKeepsEqualItemsInTheirOrder)
{
    for (bool ascending : {true, false}) {
        KoComPtr<IZANListData> value = list(dt::IntegerList);
        // The remainder modulo 13 gives at most 13 different values for 545 items, so there are
        // many ties. Every eleventh item, starting with the first, is null.
        for (int i = 0; i < 600; ++i)
            value->add(i % 11 == 0 ? QVariant() : QVariant((i * 7919) % 13));
        CZANCustomListData* items = own(value);
        // A copy of the cell pointers taken before sorting. A reference would change along with
        // the list.
        const QVector<void*> before = items->list();
        value->sort(ascending);
        // A reference is enough here, since the list is no longer changed.
        const QVector<void*>& after = items->list();
        for (int32_t i = 1; i < value->count(); ++i) {
            // The comparison itself does not depend on the direction, so the forbidden answer
            // between neighbours is greater when ascending and less when descending.
            const CompareResult order = items->compare(after[i - 1], after[i]);
            EXPECT_NE(order, ascending ? crGreater : crLess) << i;
            // Equal items (the same cells) stay in the order they were added.
            if (order == crEqual && after[i - 1] && after[i]) {
                // The cells keep their addresses while the sort moves pointers, so the old
                // position of each address shows which item was added first. Null items have no
                // cell to tell them apart and are skipped.
                EXPECT_LT(before.indexOf(after[i - 1]), before.indexOf(after[i])) << i;
            }
        }
        // 55 null items: first ascending, last descending.
        const QString nulls(55, QLatin1Char('N'));
        const QString values(545, QLatin1Char('-'));
        // The indexes 0, 11 and so on up to 594 are 55 in number, which leaves 545 values.
        EXPECT_EQ(nullPattern(value), ascending ? nulls + values : values + nulls);
    }
}

// The bound is on comparisons and not on time, so the result does not depend on the machine.
TEST_F(ListDataTest, SortStaysNearNLogNOnOrderedAndHostileInput)
{
    // A middle-pivot quicksort makes about n * n / 4 comparisons on the organ pipe.
    const int n = 100000;
    // Each shape is a function from position to value. Ordered, constant and repeating inputs are
    // those on which a sort with a poor choice of pivot can turn quadratic.
    struct Shape {
        const char* name;
        // The functions read n without capturing it, which the language allows because n is a
        // const int with a constant initializer.
        std::function<int(int)> item;
    } shapes[] = {
        {"ascending", [](int i) { return i; }},
        {"descending", [](int i) { return n - i; }},
        {"all equal", [](int) { return 7; }},
        {"organ pipe", [](int i) { return i < n / 2 ? i : n - i; }},
        {"saw", [](int i) { return i % 1000; }},
    };
    for (const Shape& shape : shapes) {
        for (bool ascending : {true, false}) {
            // Created directly, as the center would hand out the ordinary class without the
            // counter.
            KoComPtr<CountingIntegerList> value(new CountingIntegerList());
            for (int i = 0; i < n; ++i)
                value->add(QVariant(shape.item(i)));
            value->sort(ascending);
            // The logarithm of 100000 to base 2 is about 16.6, rounded up to 17. The limit of 2 *
            // n * 17 is 3400000 comparisons, while n * n / 4 would be 2500000000.
            EXPECT_LT(value->comparisons, 2LL * n * 17) << shape.name << " " << ascending;
            for (int32_t i = 1; i < n; ++i) {
                const int32_t a = value->integerValues(i - 1);
                const int32_t b = value->integerValues(i);
                // A low count proves nothing about a wrong order, so the result is checked too.
                // The assertion ends the test at the first bad pair instead of reporting
                // thousands.
                ASSERT_TRUE(ascending ? a <= b : a >= b) << shape.name << " " << i;
            }
        }
    }
}

TEST_F(ListDataTest, CopyFromAppendsARange)
{
    KoComPtr<IZANListData> source = list(dt::IntegerList, "1, null, 3, 4");
    // The range is clipped instead of refused. A negative start becomes 0 with the count
    // unchanged, so -5 with 2 copies the first two items. A count of -1 means up to the end, an
    // oversized count stops there, and a start at or past the end copies nothing.
    struct Case {
        int32_t start;
        int32_t count;
        const char* expected;
    } cases[] = {
        {-5, 2, "9, 1, NullInteger"}, {1, -1, "9, NullInteger, 3, 4"}, {1, 2, "9, NullInteger, 3"},
        {4, -1, "9"},                 {10, 1, "9"},                    {2, 0, "9"},
        {0, 100, "9, 1, NullInteger, 3, 4"},
    };
    for (const Case& c : cases) {
        // The target already holds 9, which stays in front in each expected text and so shows that
        // the call appends.
        KoComPtr<IZANListData> target = list(dt::IntegerList, "9");
        target->copyFrom(source, c.start, c.count);
        EXPECT_EQ(text(target), QString::fromUtf8(c.expected)) << c.start << " " << c.count;
    }

    // Between classes: the target reads the getter of its own item kind.
    struct Convert {
        unsigned char sourceType;
        const char* source;
        unsigned char targetType;
        const char* result; // the target's text, or the error
        int32_t countAfter;
    } conversions[] = {
        {dt::IntegerList, "1, null, -2", dt::FloatList, "1, NullFloat, -2", 3},
        {dt::IntegerList, "-1", dt::UInt64List, "18446744073709551615", 1},
        {dt::IntegerList, "1, null", dt::StringList, "'1', ''", 2},
        {dt::DateTimeList, "null", dt::StringList, "'\"\"'", 1},
        {dt::FloatList, "43466.5", dt::DateTimeList, "\"2019-01-01 12:00:00\"", 1},
        {dt::FloatList, "null, 1.5", dt::IntegerList, "Fail to implement method[integerValues]", 1},
        {dt::IntegerList, "1", dt::InterfaceList, "Fail to implement method[interfaceValues]", 0},
        {dt::IntegerList, "1", dt::NullList, "", 0},
    };
    for (const Convert& c : conversions) {
        KoComPtr<IZANListData> from = list(c.sourceType, c.source);
        KoComPtr<IZANListData> to = list(c.targetType);
        const KoString message = raisedMessage([&] { to->copyFrom(from, 0, -1); });
        // A row states either the target's text or the error, so the message is compared whenever
        // one was raised.
        EXPECT_EQ(message == QStringLiteral("<no exception>") ? text(to) : message, QString::fromUtf8(c.result)) << c.source;
        EXPECT_EQ(to->count(), c.countAfter) << c.source;
    }

    KoComPtr<IZANListData> self = list(dt::IntegerList, "1, 2");
    // The number of items to copy has to be settled before the first one is added. Otherwise the
    // growing list would keep supplying new items.
    self->copyFrom(self, 0, -1);
    EXPECT_EQ(text(self), QStringLiteral("1, 2, 1, 2"));
    // A null source gets the same error as a source that is not a list.
    EXPECT_EQ(raisedMessage([&] { self->copyFrom(nullptr, 0, -1); }),
              QStringLiteral("Parameter type to Assign list must be also list"));
}

TEST_F(ListDataTest, AssignReplacesTheItems)
{
    KoComPtr<IZANListData> target = list(dt::FloatList, "1, 2");
    KoComPtr<IZANListData> source = list(dt::Int64List, "5, null");
    // Differs from the target's setting, to show that assign brings over the flag together with
    // the items.
    data(source)->setAnsiNulls(true);
    data(target)->assign(data(source));
    EXPECT_EQ(text(target), QStringLiteral("5, NullFloat"));
    EXPECT_TRUE(data(target)->ansiNulls());
    EXPECT_FALSE(data(target)->isNull());

    KoComPtr<IZANListData> empty = list(dt::FloatList);
    // An empty list marked as not null. After the assignment the target is null all the same, so
    // its item count matters more than the source's flag.
    data(empty)->setIsNull(false);
    data(target)->assign(data(empty));
    EXPECT_EQ(target->count(), 0);
    EXPECT_TRUE(data(target)->isNull()) << "an empty source leaves the target null";

    KoComPtr<IZANListData> kept = list(dt::IntegerList, "1, 2");
    // Clearing the target first would empty the source as well, so assigning a list to itself has
    // to leave the items alone.
    data(kept)->assign(data(kept));
    EXPECT_EQ(text(kept), QStringLiteral("1, 2"));

    // A source that is not a list: the flags are copied, then the assignment is refused.
    KoComPtr<IZANData> scalar = make(dt::Integer, QStringLiteral("5"));
    // The flag is set to see how far a refused assignment gets. It has reached the target although
    // the items stay untouched.
    scalar->setAnsiNulls(true);
    EXPECT_EQ(raisedMessage([&] { data(kept)->assign(scalar); }),
              QStringLiteral("Parameter type to Assign list must be also list"));
    EXPECT_TRUE(data(kept)->ansiNulls());
    EXPECT_EQ(kept->count(), 2);

    // Lists are never equal as values unless both are null.
    KoComPtr<IZANListData> same = list(dt::IntegerList, "1, 2");
    // Both lists hold 1 and 2 and still compare unequal, so isEqual cannot be used to compare
    // contents.
    EXPECT_FALSE(data(kept)->isEqual(data(same), false));
    EXPECT_TRUE(data(list(dt::IntegerList))->isEqual(data(list(dt::IntegerList)), false));
}

TEST_F(ListDataTest, FlagsLifecycleAndInterfaces)
{
    KoComPtr<IZANListData> value = list(dt::IntegerList);
    IZANData* asData = data(value);
    EXPECT_TRUE(asData->isNull());
    EXPECT_TRUE(asData->isList());
    EXPECT_FALSE(asData->isInterface());
    // Invalid comes first because raising it also raises assigned; the next line lowers that
    // again. Adding an item then has to repair both flags.
    asData->setIsInvalid(true);
    asData->setIsAssigned(false);
    value->add(QVariant());
    EXPECT_FALSE(asData->isNull()) << "a null item still makes the list non-null";
    EXPECT_FALSE(asData->isInvalid());
    EXPECT_TRUE(asData->isAssigned());

    value->add(QVariant(2));
    value->add(QVariant(3));
    // Indexes past the end or below 0 are ignored without an error, unlike in the item getters. Of
    // null, 2 and 3, just the item at index 1 is removed.
    own(value)->Delete(5);
    own(value)->Delete(-1);
    own(value)->Delete(1);
    EXPECT_EQ(text(value), QStringLiteral("NullInteger, 3"));
    // The call has no effect: the list goes on reporting that it is not sorted.
    value->setSorted(true);
    EXPECT_FALSE(value->sorted());
    // Clearing removes the items and also turns the list back into a null value.
    asData->clearData();
    EXPECT_EQ(value->count(), 0);
    EXPECT_TRUE(asData->isNull());

    // Both interfaces are one object with one count.
    const uint32_t before = own(value)->refCount();
    KoComPtr<IZANData> viaData = value.query<IZANData>();
    EXPECT_EQ(viaData.get(), asData);
    EXPECT_EQ(viaData.query<IZANListData>().get(), value.get());
    // The nested query in the line before released its reference at the end of that statement, so
    // viaData accounts for the single extra one.
    EXPECT_EQ(own(value)->refCount(), before + 1);

    for (unsigned char type : {dt::NullList, dt::IntegerList, dt::Int64List, dt::UInt64List, dt::GUIDList, dt::FloatList,
                               dt::DateTimeList, dt::StringList, dt::BooleanList, dt::InterfaceList}) {
        KoComPtr<IZANData> made = make(type);
        CZANCustomData* original = static_cast<CZANCustomData*>(made.get());
        KoComPtr<IZANData> copy(original->clone());
        CZANCustomData* cloned = static_cast<CZANCustomData*>(copy.get());
        EXPECT_EQ(copy->dataType(), type);
        // Applied to the objects and not to the pointers, typeid gives the real class. A DateTime
        // list that cloned into its Float parent would be noticed here.
        EXPECT_EQ(typeid(*cloned), typeid(*original));
        EXPECT_TRUE(copy->isNull());
        EXPECT_FALSE(made.query<IZANListData>().isNull()) << int(type);
    }
}

TEST_F(ListDataTest, NullListRefusesItems)
{
    KoComPtr<IZANListData> value = list(dt::NullList);
    // Both a value and a null are refused, so this list stays empty and null for its whole life.
    EXPECT_EQ(raisedMessage([&] { value->add(QVariant(1)); }), QStringLiteral("Value cannot be added to blank category"));
    EXPECT_EQ(raisedMessage([&] { value->add(QVariant()); }), QStringLiteral("Value cannot be added to blank category"));
    EXPECT_EQ(value->count(), 0);
    EXPECT_TRUE(data(value)->isNull());
    // Sorting the empty list is allowed and simply does nothing visible.
    value->sort(true);
    EXPECT_EQ(data(value)->asVariant().isValid(), false);
}

TEST_F(ListDataTest, InterfaceListHoldsOneReferencePerItem)
{
    // Counts the destruction of all three Things made in this test.
    int destroyed = 0;
    KoComPtr<IUnknown> a(new Thing(&destroyed));
    KoComPtr<IUnknown> b(new Thing(&destroyed));
    {
        KoComPtr<IZANListData> value = list(dt::InterfaceList);
        EXPECT_TRUE(data(value)->isInterface());
        value->add(pointerVariant(a));
        // A pointer is also accepted as a 64-bit integer. It counts as an item like any other, so
        // the list takes a reference.
        value->add(QVariant(qlonglong(reinterpret_cast<intptr_t>(b.get()))));
        value->add(QVariant());
        // A null pointer inside a valid variant becomes a null item, just as an empty variant
        // does.
        value->add(pointerVariant(nullptr));
        value->add(pointerVariant(a));
        EXPECT_EQ(nullPattern(value), QStringLiteral("--NN-"));
        // The object a is held by the test and by two items, since each entry takes its own
        // reference even for a repeated object; b has one item.
        EXPECT_EQ(refs(a), 3u);
        EXPECT_EQ(refs(b), 2u);
        // The text cannot be turned into a pointer, so it is refused.
        EXPECT_EQ(raisedMessage([&] { value->add(QVariant(QStringLiteral("x"))); }), QStringLiteral("Invalid data type"));

        // values carries the pointer without a reference; interfaceValues adds one.
        EXPECT_EQ(value->values(1).value<IUnknown*>(), b.get());
        EXPECT_EQ(refs(b), 2u);
        {
            // Taking over the added reference without counting again brings b to 3, and leaving
            // the block brings it back to 2.
            KoComPtr<IUnknown> held(value->interfaceValues(1), true);
            EXPECT_EQ(refs(b), 3u);
        }
        EXPECT_EQ(refs(b), 2u);

        // Membership compares the pointers themselves, so a different Thing is not found even
        // though it has the same class.
        EXPECT_TRUE(value->valueExisted(pointerVariant(b)));
        EXPECT_TRUE(value->valueExisted(QVariant()));
        KoComPtr<IUnknown> other(new Thing(&destroyed));
        EXPECT_FALSE(value->valueExisted(pointerVariant(other)));

        // Copies take references of their own; the pointer order puts nulls first.
        KoComPtr<IZANListData> copy = list(dt::InterfaceList);
        // The copy holds a twice as well, so its count goes from 3 to 5 and falls back when the
        // copy is released.
        data(copy)->assign(data(value));
        EXPECT_EQ(refs(a), 5u);
        copy->sort(true);
        EXPECT_EQ(nullPattern(copy), QStringLiteral("NN---"));
        // std::less gives a total order for pointers to unrelated objects, which the built-in
        // comparison does not promise.
        IUnknown* low = std::min(a.get(), b.get(), std::less<IUnknown*>());
        // Two nulls fill the positions 0 and 1, so the smallest pointer stands at 2, whichever
        // object that happens to be in this run.
        EXPECT_EQ(copy->values(2).value<IUnknown*>(), low);
        copy.Release();
        EXPECT_EQ(refs(a), 3u);

        // Removes the first of the two entries for a, so exactly one reference goes; clear then
        // gives up the rest.
        own(value)->Delete(0);
        EXPECT_EQ(refs(a), 2u);
        value->clear();
        EXPECT_EQ(refs(a), 1u);
        EXPECT_EQ(refs(b), 1u);
        // Filled again after clear, so the list still has an item to release when it is destroyed
        // at the end of the block.
        value->add(pointerVariant(b));
        EXPECT_EQ(refs(b), 2u);
    }
    EXPECT_EQ(refs(b), 1u) << "destroying the list releases its items";
    // The object named other ended with the block, while a and b are still held by the test.
    EXPECT_EQ(destroyed, 1) << "only the probe that nobody else held";
}

} // namespace
