// Readers, writers, conversions, equality, copying and streams of the scalar values.
#include "ValueTestSupport.h"
#include "values/ZANScalarData.h"

#include <zan/common/KoConvert.h>
#include <zan/common/KoStream.h>

#include <functional>

namespace dt = ZANDataTypes;

namespace {

using ScalarDataTest = ValueTest;

// A counted object with no interfaces of its own, for Interface values.
class Thing : public KoInterfaceObject {
public:
    // The counter is optional, so tests that don't watch destruction can leave it out.
    explicit Thing(int* destroyed = nullptr) : m_destroyed(destroyed) {}
    ~Thing() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }

private:
    // Counter owned by the test and raised by the destructor, or null. It has to outlive the
    // objects, which is why the test declares it before the pointers that hold them.
    int* m_destroyed;
};

// The cast isn't checked at run time, so pass nothing but objects created as Thing.
uint32_t refs(IUnknown* object)
{
    return static_cast<Thing*>(object)->refCount();
}

// Every reader, its result written as text, or the not-implemented error's method name
// behind a "!".
struct Reader {
    // Has to match the method's spelling exactly, because readAs builds the expected refusal
    // message from it.
    const char* name;
    std::function<QString(IZANData*)> read;
};

// The order here is the column order of the expected arrays in ReaderMatrix, so a new reader needs
// a new column in each row there. Floats are written with 17 significant digits, enough to tell
// any two doubles apart.
const Reader readers[] = {
    {"asString", [](IZANData* v) { return v->asString(); }},
    {"asFloat", [](IZANData* v) { return QString::number(v->asFloat(), 'g', 17); }},
    {"asInteger", [](IZANData* v) { return QString::number(v->asInteger()); }},
    {"asInt64", [](IZANData* v) { return QString::number(v->asInt64()); }},
    {"asUInt64", [](IZANData* v) { return QString::number(v->asUInt64()); }},
    {"asGUID", [](IZANData* v) { return GUIDToStr(v->asGUID()); }},
    {"asBoolean", [](IZANData* v) { return QString::fromLatin1(v->asBoolean() ? "true" : "false"); }},
    {"asInterface", [](IZANData* v) {
         KoComPtr<IUnknown> p(v->asInterface(), true);
         return QString::fromLatin1(p ? "object" : "none");
     }},
    {"asPointer", [](IZANData* v) { return QString::fromLatin1(v->asPointer() ? "pointer" : "none"); }},
};

// Turns a read into text the matrix can compare. The "!" stands for a refusal by the very method
// that was called. If a reader fails inside another method, that method's name is in the message,
// so the full text comes back and the matrix shows the difference.
QString readAs(const Reader& reader, IZANData* value)
{
    try {
        return reader.read(value);
    } catch (const KOLException& e) {
        if (e.message == notImplementedMessage(reader.name))
            return QStringLiteral("!");
        return e.message;
    }
}

// The large inputs show which conversions cut bits. 4294967301 is 2^32 + 5, so asInteger gives 5,
// and an Integer of -1 reads as 2^64 - 1 through asUInt64. The DateTime number counts days with
// the time as a fraction, so noon on 2019-01-01 is 43466.5.
TEST_F(ScalarDataTest, ReaderMatrix)
{
    const char* guid = "{6F9619FF-8B86-D011-B42D-00C04FC964FF}";
    const char* zeroGuid = "{00000000-0000-0000-0000-000000000000}";
    struct Row {
        unsigned char type;
        const char* text; // set with setAsString; null leaves the value new
        // One entry for each element of readers, in the same order; "!" means the reader is not
        // implemented.
        const char* expected[9];
    } rows[] = {
        {dt::Null, nullptr, {"", "0", "0", "0", "0", zeroGuid, "false", "none", "none"}},
        {dt::Integer, "-1", {"-1", "-1", "-1", "-1", "18446744073709551615", "!", "!", "!", "!"}},
        {dt::Int64, "4294967301", {"4294967301", "4294967301", "5", "4294967301", "4294967301", "!", "!", "!", "!"}},
        {dt::UInt64, "18446744073709551615",
         {"18446744073709551615", "1.8446744073709552e+19", "-1", "!", "18446744073709551615", "!", "!", "!", "!"}},
        {dt::GUID, guid, {guid, "!", "!", "!", "!", guid, "!", "!", "!"}},
        {dt::Float, "2.5", {"2.5", "2.5", "!", "!", "!", "!", "!", "!", "!"}},
        {dt::DateTime, "2019-01-01 12:00:00", {"2019-01-01 12:00:00", "43466.5", "!", "!", "!", "!", "!", "!", "!"}},
        {dt::String, "abc", {"abc", "!", "!", "!", "!", "!", "!", "!", "!"}},
        {dt::Boolean, "true", {"True", "!", "!", "!", "!", "!", "true", "!", "!"}},
        {dt::Blob, nullptr, {"", "!", "!", "!", "!", "!", "!", "!", "!"}},
        {dt::Interface, nullptr, {"!", "!", "!", "!", "!", "!", "!", "none", "!"}},
    };
    for (const Row& row : rows) {
        // One value serves all the readers of its row, so a reader that changed the value would
        // disturb the columns after it.
        KoComPtr<IZANData> value = make(row.type);
        if (row.text)
            value->setAsString(QString::fromUtf8(row.text));
        for (size_t i = 0; i < std::size(readers); ++i) {
            EXPECT_EQ(readAs(readers[i], value), QString::fromUtf8(row.expected[i]))
                << "type " << int(row.type) << ", " << readers[i].name;
        }
    }
}

TEST_F(ScalarDataTest, WriterMatrix)
{
    // Which setters each class implements: "S" setAsString, "F" setAsFloat, "I" setAsInteger,
    // "6" setAsInt64, "U" setAsUInt64, "G" setAsGUID, "B" setAsBoolean, "N" setAsInterface.
    struct Setter {
        char letter;
        const char* name;
        std::function<void(IZANData*)> set;
    };
    // There is no "S" entry: setAsString takes part in no loop here and is checked for Null and
    // Blob at the end of the test.
    const Setter setters[] = {
        {'F', "setAsFloat", [](IZANData* v) { v->setAsFloat(1.5); }},
        {'I', "setAsInteger", [](IZANData* v) { v->setAsInteger(-2); }},
        {'6', "setAsInt64", [](IZANData* v) { v->setAsInt64(3); }},
        {'U', "setAsUInt64", [](IZANData* v) { v->setAsUInt64(4); }},
        {'G', "setAsGUID", [](IZANData* v) { v->setAsGUID(GUID{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}}); }},
        {'B', "setAsBoolean", [](IZANData* v) { v->setAsBoolean(true); }},
        {'N', "setAsInterface", [](IZANData* v) { v->setAsInterface(nullptr); }},
    };
    struct Row {
        unsigned char type;
        const char* implemented;
    } rows[] = {
        {dt::Null, ""},          {dt::Integer, "I6"},     {dt::Int64, "I6"},   {dt::UInt64, "IU"},
        {dt::GUID, "G"},         {dt::Float, "FI6"},      {dt::DateTime, "F"}, {dt::String, ""},
        {dt::Boolean, "B"},      {dt::Interface, "N"},    {dt::Blob, ""},
    };
    for (const Row& row : rows) {
        for (const Setter& setter : setters) {
            // A new value for each setter, so the null checks below see the effect of this one
            // call and not of an earlier one.
            KoComPtr<IZANData> value = make(row.type);
            // A type accepts a setter when its letter occurs in the row's text: "I6" accepts
            // setAsInteger and setAsInt64 and refuses the rest, while an empty text refuses all of
            // them.
            const bool expected = std::strchr(row.implemented, setter.letter) != nullptr;
            const KoString message = raisedMessage([&] { setter.set(value); });
            if (expected) {
                EXPECT_EQ(message, QStringLiteral("<no exception>")) << int(row.type) << " " << setter.name;
                // The Interface setter is called with a null pointer, which leaves the value null
                // even though the call succeeds.
                if (row.type != dt::Interface) {
                    EXPECT_FALSE(value->isNull()) << int(row.type) << " " << setter.name;
                }
            } else {
                EXPECT_EQ(message, notImplementedMessage(setter.name)) << int(row.type);
                EXPECT_TRUE(value->isNull()) << "a refused setter leaves the value unchanged";
            }
        }
    }
    KoComPtr<IZANData> null = make(dt::Null);
    EXPECT_EQ(raisedMessage([&] { null->setAsString(QStringLiteral("x")); }), notImplementedMessage("setAsString"));
    KoComPtr<IZANData> blob = make(dt::Blob);
    // Blob doesn't use the common not-implemented message here but points the caller to stream
    // loading.
    EXPECT_EQ(raisedMessage([&] { blob->setAsString(QStringLiteral("x")); }),
              QStringLiteral("Please use LoadFromStream method(Recommended)."));
}

TEST_F(ScalarDataTest, GuardedReadsRaiseInvalidBeforeUnassigned)
{
    // DateTime has its own checks below, and Interface is left out because it doesn't implement
    // asString at all.
    for (unsigned char type : {dt::Integer, dt::Int64, dt::UInt64, dt::GUID, dt::Float, dt::String, dt::Boolean, dt::Blob}) {
        KoComPtr<IZANData> value = make(type);
        // Takes the null flag off first, so that the unassigned and invalid flags alone decide the
        // outcome.
        value->setIsNull(false);
        value->setIsAssigned(false);
        EXPECT_EQ(raisedMessage([&] { value->asString(); }), QStringLiteral("Node is not assigned a value")) << int(type);
        // The value is still unassigned at this point, so both faults apply at once and the
        // message shows which one is tested first.
        value->setIsInvalid(true);
        EXPECT_EQ(raisedMessage([&] { value->asString(); }), QStringLiteral("Data value invalid")) << int(type);
    }
    // DateTime's number is read without any guard.
    KoComPtr<IZANData> date = make(dt::DateTime);
    EXPECT_EQ(date->asFloat(), 0.0);
    date->setAsFloat(43466.25);
    date->setIsInvalid(true);
    EXPECT_EQ(date->asFloat(), 43466.25);
    EXPECT_EQ(raisedMessage([&] { date->asString(); }), QStringLiteral("Data value invalid"));
}

// 4294967296 is 2^32, whose low 32 bits are all zero. The Integer stores the whole number, and
// asInt64 and asFloat give it back, but asInteger, the text and equality work on the low half and
// see 0.
TEST_F(ScalarDataTest, IntegerKeepsSixtyFourBits)
{
    KoComPtr<IZANData> value = make(dt::Integer);
    value->setAsInt64(4294967296LL);
    EXPECT_EQ(value->asInteger(), 0);
    EXPECT_EQ(value->asInt64(), 4294967296LL);
    EXPECT_EQ(value->asFloat(), 4294967296.0);
    EXPECT_EQ(value->asString(), QStringLiteral("0"));
    KoComPtr<IZANData> zero = make(dt::Integer, QStringLiteral("0"));
    EXPECT_TRUE(value->isEqual(zero, true)) << "equality looks at the low 32 bits";

    KoComPtr<IZANData> unsignedValue = make(dt::UInt64);
    // The -1 is sign-extended to 64 bits before it is stored unsigned, which gives 2^64 - 1 and
    // not 4294967295.
    unsignedValue->setAsInteger(-1);
    EXPECT_EQ(unsignedValue->asUInt64(), 18446744073709551615ull);
}

// The texts in the table have to be in the form asString writes, such as "True" or a GUID in
// braces, because the stored value is compared with the input text at the end.
TEST_F(ScalarDataTest, BlankTextMakesNullAndKeepsTheStoredValue)
{
    struct Case {
        unsigned char type;
        const char* text;
    } cases[] = {
        {dt::Integer, "12"}, {dt::Int64, "-12"}, {dt::UInt64, "12"}, {dt::Float, "1.25"},
        {dt::Boolean, "True"}, {dt::GUID, "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"},
        {dt::DateTime, "2019-01-01"},
    };
    for (const Case& c : cases) {
        // For these types the flag must make no difference to blank text; for String it does, as
        // the next test shows.
        for (bool ansiNulls : {false, true}) {
            KoComPtr<IZANData> value = make(c.type, QString::fromUtf8(c.text));
            value->setAnsiNulls(ansiNulls);
            // Set beforehand to show that blank text also clears an earlier invalid state.
            value->setIsInvalid(true);
            value->setAsString(QStringLiteral(" \t "));
            EXPECT_TRUE(value->isNull()) << c.text;
            EXPECT_FALSE(value->isInvalid()) << c.text;
            // Taking the null flag off by hand uncovers the value stored before the blank text
            // arrived.
            value->setIsNull(false);
            EXPECT_EQ(value->asString(), QString::fromUtf8(c.text));
        }
    }
}

// With the flag off, empty text makes a String null; with it on, the String holds empty text and
// isn't null. A single space counts as content here, whereas the types in the previous test treat
// it as blank.
TEST_F(ScalarDataTest, StringEmptinessFollowsAnsiNulls)
{
    KoComPtr<IZANData> off = make(dt::String, QString());
    EXPECT_TRUE(off->isNull());
    KoComPtr<IZANData> on = make(dt::String);
    on->setAnsiNulls(true);
    on->setAsString(QString());
    EXPECT_FALSE(on->isNull());
    EXPECT_EQ(on->asString(), QString());
    KoComPtr<IZANData> blank = make(dt::String, QStringLiteral(" "));
    EXPECT_FALSE(blank->isNull());
    EXPECT_EQ(blank->asString(), QStringLiteral(" "));
}

// Integer text is held to 32 bits although setAsInt64 can store more, so "4294967296" is refused.
// "2019-02-30" has the right shape but names a day that doesn't exist. After each failure the new
// value must still be null.
TEST_F(ScalarDataTest, BadTextRaisesAndLeavesTheValue)
{
    struct Case {
        unsigned char type;
        const char* text;
        const char* message;
    } cases[] = {
        {dt::Integer, "12x", "'12x' is not a valid integer value"},
        {dt::Integer, "4294967296", "'4294967296' is not a valid integer value"},
        {dt::Float, "1..2", "'1..2' is not a valid floating point value"},
        {dt::Boolean, "yes", "'yes' is not a valid boolean value"},
        {dt::DateTime, "2019-02-30", "Invalid date time text[2019-02-30]"},
    };
    for (const Case& c : cases) {
        KoComPtr<IZANData> value = make(c.type);
        EXPECT_EQ(raisedMessage([&] { value->setAsString(QString::fromUtf8(c.text)); }), QString::fromUtf8(c.message));
        EXPECT_TRUE(value->isNull());
    }
}

// The left side picks the accessor that is called on the right side, so swapping the operands can
// change the result. Float allows a small difference: 0.3 and the next double above it are equal,
// while a gap of 0.000001 is not. UInt64 compares bits, so its largest value equals an Integer of
// -1.
TEST_F(ScalarDataTest, EqualityPerClass)
{
    struct Case {
        unsigned char typeA;
        const char* a;
        unsigned char typeB;
        const char* b;
        bool equal;
    } cases[] = {
        {dt::Float, "0.3", dt::Float, "0.30000000000000004", true},
        {dt::Float, "1", dt::Float, "1.000001", false},
        {dt::Float, "5", dt::Integer, "5", true},
        {dt::String, "abc", dt::String, "abc", true},
        {dt::String, "abc", dt::String, "ABC", false},
        {dt::Int64, "-1", dt::Integer, "-1", true},
        {dt::UInt64, "18446744073709551615", dt::Integer, "-1", true},
        {dt::DateTime, "2019-01-01 10:00:00.001", dt::DateTime, "2019-01-01 10:00:00.001", true},
        {dt::DateTime, "2019-01-01 10:00:00.001", dt::DateTime, "2019-01-01 10:00:00.002", false},
        {dt::Boolean, "true", dt::Boolean, "1", true},
        {dt::GUID, "6F9619FF8B86D011B42D00C04FC964FF", dt::GUID, "{6f9619ff-8b86-d011-b42d-00c04fc964ff}", true},
    };
    for (const Case& c : cases) {
        KoComPtr<IZANData> a = make(c.typeA, QString::fromUtf8(c.a));
        KoComPtr<IZANData> b = make(c.typeB, QString::fromUtf8(c.b));
        // The inner check runs inside raisedMessage, so an unexpected KOLException shows up as a
        // differing message and the remaining cases still run.
        EXPECT_EQ(raisedMessage([&] { EXPECT_EQ(a->isEqual(b, false), c.equal) << c.a << " " << c.b; }),
                  QStringLiteral("<no exception>"))
            << c.a << " " << c.b;
    }
    // Boolean asks the other side for asBoolean, which Integer doesn't implement, so the
    // comparison raises an error and doesn't answer false.
    KoComPtr<IZANData> boolean = make(dt::Boolean, QStringLiteral("true"));
    KoComPtr<IZANData> integer = make(dt::Integer, QStringLiteral("1"));
    EXPECT_EQ(raisedMessage([&] { boolean->isEqual(integer, false); }), notImplementedMessage("asBoolean"));
    KoComPtr<IZANData> guid = make(dt::GUID, QStringLiteral("6F9619FF8B86D011B42D00C04FC964FF"));
    KoComPtr<IZANData> text = make(dt::String, QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"));
    EXPECT_EQ(raisedMessage([&] { guid->isEqual(text, false); }), notImplementedMessage("asGUID"));
    EXPECT_TRUE(text->isEqual(guid, false)) << "a String reads the other side as text";
}

// The numbers, Boolean and GUID are set to their zero value and are not null afterwards, whereas
// DateTime and String become null. A cleared DateTime holds day 0, written as 1899-12-30.
TEST_F(ScalarDataTest, ClearData)
{
    struct Case {
        unsigned char type;
        const char* text;
        bool nullAfter;
        const char* textAfter; // read after setIsNull(false)
    } cases[] = {
        {dt::Integer, "7", false, "0"},
        {dt::Int64, "7", false, "0"},
        {dt::UInt64, "7", false, "0"},
        {dt::Float, "7.5", false, "0"},
        {dt::Boolean, "true", false, "False"},
        {dt::GUID, "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", false, "{00000000-0000-0000-0000-000000000000}"},
        {dt::DateTime, "2019-01-01", true, "1899-12-30"},
        {dt::String, "abc", true, ""},
    };
    for (const Case& c : cases) {
        KoComPtr<IZANData> value = make(c.type, QString::fromUtf8(c.text));
        value->clearData();
        EXPECT_EQ(value->isNull(), c.nullAfter) << c.text;
        // Needed for DateTime and String, whose cleared content is hidden behind the null flag;
        // the other types are already not null.
        value->setIsNull(false);
        EXPECT_EQ(value->asString(), QString::fromUtf8(c.textAfter)) << c.text;
    }
}

// The target asks the source for its own kind of value, so the source decides whether the
// conversion works. A Boolean target fails on an Integer because Integer has no asBoolean, and the
// error names that accessor.
TEST_F(ScalarDataTest, AssignConvertsThroughTheSourcesAccessor)
{
    struct Case {
        unsigned char target;
        unsigned char sourceType;
        const char* source;
        const char* expected; // the target's text, or the error raised
    } cases[] = {
        {dt::Float, dt::Integer, "5", "5"},
        {dt::Integer, dt::Int64, "4294967301", "5"},
        {dt::Int64, dt::Integer, "-1", "-1"},
        {dt::UInt64, dt::Int64, "-1", "18446744073709551615"},
        {dt::String, dt::Integer, "7", "7"},
        {dt::String, dt::Boolean, "false", "False"},
        {dt::DateTime, dt::Float, "43466.5", "2019-01-01 12:00:00"},
        {dt::Float, dt::DateTime, "2019-01-01 12:00:00", "43466.5"},
        {dt::GUID, dt::GUID, "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"},
        {dt::Integer, dt::Integer, "-3", "-3"},
        {dt::Boolean, dt::Integer, "1", "Fail to implement method[asBoolean]"},
        {dt::UInt64, dt::String, "1", "Fail to implement method[asUInt64]"},
    };
    for (const Case& c : cases) {
        KoComPtr<IZANData> target = make(c.target);
        KoComPtr<IZANData> source = make(c.sourceType, QString::fromUtf8(c.source));
        const KoString message = raisedMessage([&] { target->assign(source); });
        // Folds success and failure into one text, so a single table column can hold either the
        // converted value or the error message.
        const KoString result = message == QStringLiteral("<no exception>") ? target->asString() : message;
        EXPECT_EQ(result, QString::fromUtf8(c.expected)) << int(c.target) << " <- " << c.source;
    }

    // Flags travel with the value; a null or invalid source leaves the stored value alone.
    KoComPtr<IZANData> target = make(dt::Integer, QStringLiteral("9"));
    // The source is a new Float that is still null, so the target must take over the null state
    // and the ansiNulls flag even though the types differ.
    KoComPtr<IZANData> nullSource = make(dt::Float);
    nullSource->setAnsiNulls(true);
    target->assign(nullSource);
    EXPECT_TRUE(target->isNull());
    EXPECT_TRUE(target->ansiNulls());
    KoComPtr<IZANData> invalid = make(dt::Integer, QStringLiteral("1"));
    invalid->setIsInvalid(true);
    target->assign(invalid);
    EXPECT_TRUE(target->isInvalid());

    KoComPtr<IZANData> null = make(dt::Null);
    // The message spells the name "Assign" with a capital, unlike the method itself.
    EXPECT_EQ(raisedMessage([&] { null->assign(target); }), notImplementedMessage("Assign"));
    EXPECT_EQ(raisedMessage([&] { target->assign(nullptr); }), QStringLiteral("Invalid data type"));
}

// The counts below include the test's own pointers: an object held by its KoComPtr and by one
// value has two references.
TEST_F(ScalarDataTest, InterfaceValueHoldsOneReference)
{
    int destroyed = 0;
    KoComPtr<IUnknown> first(new Thing(&destroyed));
    KoComPtr<IUnknown> second(new Thing(&destroyed));
    {
        KoComPtr<IZANData> value = make(dt::Interface);
        EXPECT_TRUE(value->isInterface());
        value->setAsInterface(first);
        EXPECT_FALSE(value->isNull());
        EXPECT_EQ(refs(first), 2u);
        value->setAsInterface(first);
        EXPECT_EQ(refs(first), 2u) << "the same pointer again changes nothing";
        // Replacing the object releases the old one, so first drops back to 1, and takes a
        // reference on the new one, so second rises to 2.
        value->setAsInterface(second);
        EXPECT_EQ(refs(first), 1u);
        EXPECT_EQ(refs(second), 2u);

        KoComPtr<IZANData> copy = make(dt::Interface);
        copy->assign(value);
        // The three holders are second, value and copy; assign shares the object and adds a
        // reference for the copy.
        EXPECT_EQ(refs(second), 3u);
        EXPECT_TRUE(copy->isEqual(value, true));
        EXPECT_EQ(refs(second), 3u) << "equality gives back the reference it took";
        copy->clearData();
        EXPECT_TRUE(copy->isNull());
        EXPECT_EQ(refs(second), 2u);

        const KoVariant variant = value->asVariant();
        KoComPtr<IZANData> fromVariant = make(dt::Interface);
        fromVariant->setAsVariant(variant);
        EXPECT_EQ(static_cast<CZANCustomData*>(fromVariant.get())->asInterfaceObj(), second.get());
        // The holders are second, value and fromVariant. The variant is still alive but adds no
        // reference, so something else has to keep the object alive while a variant refers to it.
        EXPECT_EQ(refs(second), 3u);

        value->setAsInterface(nullptr);
        EXPECT_TRUE(value->isNull());
        EXPECT_EQ(refs(second), 2u);
    }
    // All the values are gone here and have given back their references, which leaves the one held
    // by second.
    EXPECT_EQ(refs(second), 1u);
    EXPECT_EQ(destroyed, 0);
}

class BlobTest : public ValueTest {
protected:
    KoComPtr<IZANData> blob(const QByteArray& bytes)
    {
        KoComPtr<IZANData> value = make(dt::Blob);
        // This stream is destroyed on return, so the value must have copied the bytes by then. The
        // cast below reaches the loadFromStream that takes this stream class.
        KoMemoryStream source(bytes);
        static_cast<CZANCustomData*>(value.get())->loadFromStream(&source);
        return value;
    }
    // Returns what the value writes to an empty stream, so an empty result means that nothing was
    // written.
    static QByteArray saved(IZANData* value)
    {
        KoComPtr<KoMemoryIStream> target(new KoMemoryIStream());
        value->saveToStream(static_cast<IStream*>(target.get()));
        return target->bytes();
    }
};

TEST_F(BlobTest, StreamsRoundTripRawBytes)
{
    // The length is given because the bytes contain a zero; without it the array would end after
    // "a".
    const QByteArray bytes("a\0b\xff\x01", 5);
    KoComPtr<IZANData> value = blob(bytes);
    EXPECT_FALSE(value->isNull());
    EXPECT_EQ(saved(value), bytes);
    EXPECT_EQ(value->asString(), QStringLiteral("a")) << "text stops at the first zero byte";

    // Through the platform stream, from its current position.
    KoComPtr<KoMemoryIStream> source(new KoMemoryIStream(QByteArray("skip:payload")));
    // Moves past the five bytes of "skip:", so loading has to start at the current position and
    // not at the beginning.
    source->seek(5, KoSeekOrigin::Begin, nullptr);
    value->loadFromStream(static_cast<IStream*>(source.get()));
    EXPECT_EQ(saved(value), QByteArray("payload"));

    // Loading fewer bytes replaces the whole content.
    value->loadFromStream(static_cast<IStream*>(KoComPtr<KoMemoryIStream>(new KoMemoryIStream(QByteArray("xy"))).get()));
    // If the old content were overwritten in place, "xy" over "payload" would leave "xyyload".
    EXPECT_EQ(saved(value), QByteArray("xy"));

    const KoVariant variant = value->asVariant();
    EXPECT_EQ(variant.toByteArray(), QByteArray("xy"));
    KoComPtr<IZANData> back = make(dt::Blob);
    back->setAsVariant(variant);
    EXPECT_EQ(saved(back), QByteArray("xy"));
}

TEST_F(BlobTest, NullWritesNothingAndInvalidRaises)
{
    KoComPtr<IZANData> value = blob("abc");
    value->clearData();
    EXPECT_TRUE(value->isNull());
    EXPECT_EQ(saved(value), QByteArray());
    // The content was hidden by the null flag and not erased, so it is written again once the flag
    // is off.
    value->setIsNull(false);
    EXPECT_EQ(saved(value), QByteArray("abc")) << "clearData keeps the content";
    value->setIsInvalid(true);
    EXPECT_EQ(raisedMessage([&] { saved(value); }), QStringLiteral("Data value invalid"));
}

// Blob equality treats "abc" and "ABC" as the same, unlike String equality, which tells them
// apart.
TEST_F(BlobTest, EqualityIgnoresCaseAndCopyKeepsPositions)
{
    KoComPtr<IZANData> lower = blob("abc");
    KoComPtr<IZANData> upper = blob("ABC");
    EXPECT_TRUE(lower->isEqual(upper, true));
    EXPECT_FALSE(lower->isEqual(blob("abd"), true));

    auto* source = static_cast<CZANBlobData*>(static_cast<CZANCustomData*>(upper.get()));
    KoComPtr<IZANData> copy = make(dt::Blob);
    copy->assign(upper);
    EXPECT_EQ(saved(copy), QByteArray("ABC"));
    // Copying reads the source's content, and this checks that the source still has all of it
    // afterwards.
    EXPECT_EQ(source->content(), QByteArray("ABC"));
    // Emptying the target before reading the source would lose the content here, since both are
    // the same object.
    copy->assign(copy);
    EXPECT_EQ(saved(copy), QByteArray("ABC")) << "assigning a blob to itself keeps its content";
}

} // namespace
