// Flags, equality, interface access and variant conversion shared by every value.
#include "ValueTestSupport.h"

#include <zan/common/KoConvert.h>

namespace dt = ZANDataTypes;

namespace {

using CustomDataTest = ValueTest;

// A new value is null and yet assigned, so the two flags answer different questions and must not
// be derived from each other.
TEST_F(CustomDataTest, NewValueIsNullAssignedValid)
{
    // The sample mixes the Null type, a number, a text, a byte array and an interface, so the
    // starting flags are seen to be independent of the kind of storage.
    for (unsigned char type : {dt::Null, dt::Integer, dt::String, dt::Blob, dt::Interface}) {
        KoComPtr<IZANData> value = make(type);
        EXPECT_TRUE(value->isNull()) << int(type);
        EXPECT_TRUE(value->isAssigned()) << int(type);
        EXPECT_FALSE(value->isInvalid()) << int(type);
        EXPECT_FALSE(value->ansiNulls()) << int(type);
        EXPECT_EQ(value->dataType(), type);
    }
}

// The flags are coupled in one direction. Raising invalid also raises assigned, and setIsNull
// clears invalid and raises assigned, while setIsAssigned and setAnsiNulls leave the other flags
// checked here as they were.
TEST_F(CustomDataTest, FlagSettersCoupleAsDocumented)
{
    KoComPtr<IZANData> value = make(dt::Integer);
    // Assigned is lowered first so that the next call has something to raise. Without this the
    // later check would pass on the initial state.
    value->setIsAssigned(false);
    value->setIsInvalid(true);
    EXPECT_TRUE(value->isInvalid());
    EXPECT_TRUE(value->isAssigned());
    EXPECT_TRUE(value->isNull()) << "setIsInvalid leaves null alone";

    // Lowered again, and invalid is still set from above, so setIsNull(false) has to change both
    // flags.
    value->setIsAssigned(false);
    value->setIsNull(false);
    EXPECT_FALSE(value->isInvalid());
    EXPECT_TRUE(value->isAssigned());
    EXPECT_FALSE(value->isNull());

    // Neither the null flag nor, further down, the ANSI setting brings assigned back.
    value->setIsAssigned(false);
    EXPECT_FALSE(value->isAssigned());
    EXPECT_FALSE(value->isNull());
    value->setAnsiNulls(true);
    EXPECT_TRUE(value->ansiNulls());
    EXPECT_FALSE(value->isAssigned());

    // Typed setters end valid, assigned, not null.
    value->setIsInvalid(true);
    value->setAsInteger(3);
    EXPECT_FALSE(value->isInvalid());
    EXPECT_TRUE(value->isAssigned());
    EXPECT_FALSE(value->isNull());
}

// A value of type Null accepts the setters without raising but does not change its answers, so
// callers cannot make it non-null or invalid.
TEST_F(CustomDataTest, NullDataIgnoresItsFlags)
{
    KoComPtr<IZANData> value = make(dt::Null);
    value->setIsNull(false);
    value->setIsInvalid(true);
    EXPECT_TRUE(value->isNull());
    EXPECT_FALSE(value->isInvalid());
    EXPECT_FALSE(value->asVariant().isValid());
}

TEST_F(CustomDataTest, EqualityNullRulesInBothModes)
{
    KoComPtr<IZANData> null1 = make(dt::Integer);
    KoComPtr<IZANData> null2 = make(dt::Integer);
    KoComPtr<IZANData> one = make(dt::Integer, QStringLiteral("1"));
    // Each row gives the expected answer for both modes. Two nulls are equal with ANSI nulls off
    // and unequal with them on; a null against a value, or a missing argument, is unequal in both.
    struct Case {
        IZANData* a;
        IZANData* b;
        bool ansiOff;
        bool ansiOn;
    } cases[] = {
        {null1, null2, true, false},
        {null1, one, false, false},
        {one, null1, false, false},
        {one, one, true, true},
        {one, nullptr, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a->isEqual(c.b, false), c.ansiOff);
        // The mode passed as an argument decides here; the values themselves were made with their
        // own ANSI setting off.
        EXPECT_EQ(c.a->isEqual(c.b, true), c.ansiOn);
    }
}

TEST_F(CustomDataTest, QueryInterfaceAnswersIZANDataAndIUnknown)
{
    KoComPtr<IZANData> value = make(dt::Float);
    auto* object = static_cast<CZANCustomData*>(value.get());
    // Counts are read from the object behind the interface, starting with the one reference that
    // make() handed over.
    EXPECT_EQ(object->refCount(), 1u);
    KoComPtr<IZANData> again = value.query<IZANData>();
    EXPECT_EQ(again.get(), value.get());
    EXPECT_EQ(object->refCount(), 2u);
    // The temporary pointer gives its reference back at the end of the statement, so it does not
    // show in the final count.
    EXPECT_FALSE(value.query<IUnknown>().isNull());
    // A refused interface must not add a reference either, which the unchanged count of 2
    // confirms.
    EXPECT_TRUE(value.query<IZANDataFactory>().isNull());
    EXPECT_EQ(object->refCount(), 2u);
}

// The base can be constructed, but whatever depends on a concrete type raises. No center is
// needed, as the object is made directly.
TEST(CustomDataBase, AbstractBaseRefusesToCreate)
{
    KoComPtr<IZANData> base(new CZANCustomData());
    auto* object = static_cast<CZANCustomData*>(base.get());
    // Cloning goes through createNewData, so the error names that method and not clone.
    EXPECT_EQ(raisedMessage([&] { object->clone(); }), QStringLiteral("CZANCustomData::createNewData 方法未实现"));
    EXPECT_EQ(base->dataType(), dt::Unknown);
    EXPECT_EQ(raisedMessage([&] { base->asString(); }), notImplementedMessage("asString"));
    // The object form and the interface form report the same method name.
    EXPECT_EQ(raisedMessage([&] { object->asInterfaceObj(); }), notImplementedMessage("asInterface"));
    EXPECT_EQ(raisedMessage([&] { base->asInterface(); }), notImplementedMessage("asInterface"));
    // A null value answers asVariant with an empty variant, so the flag is lowered to let the call
    // reach the type check.
    base->setIsNull(false);
    EXPECT_EQ(raisedMessage([&] { base->asVariant(); }), QStringLiteral("Invalid data type"));
    EXPECT_EQ(raisedMessage([&] { base->setAsVariant(1); }), QStringLiteral("Invalid data type"));
}

// Despite its name, clone carries over the class and not the content: the copy of 5 is null. Code
// that wants the content has to assign it afterwards.
TEST_F(CustomDataTest, CloneIsANewNullValueOfTheSameClass)
{
    KoComPtr<IZANData> five = make(dt::Integer, QStringLiteral("5"));
    KoComPtr<IZANData> copy(static_cast<CZANCustomData*>(five.get())->clone());
    EXPECT_EQ(copy->dataType(), dt::Integer);
    EXPECT_TRUE(copy->isNull());
    EXPECT_NE(copy.get(), five.get());
}

TEST_F(CustomDataTest, VariantRoundTrips)
{
    // The extremes are chosen because a detour through a double or a signed type would change
    // them: the largest UInt64 has no exact double and does not fit a signed 64-bit number. A
    // DateTime travels as a Double.
    struct Case {
        unsigned char type;
        const char* text;
        QMetaType::Type variantType;
    } cases[] = {
        {dt::Integer, "-7", QMetaType::Int},
        {dt::Int64, "-9223372036854775808", QMetaType::LongLong},
        {dt::UInt64, "18446744073709551615", QMetaType::ULongLong},
        {dt::Float, "0.1", QMetaType::Double},
        {dt::DateTime, "2019-01-01 12:30:00", QMetaType::Double},
        {dt::String, "text", QMetaType::QString},
        {dt::Boolean, "True", QMetaType::Bool},
        {dt::GUID, "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", QMetaType::QUuid},
    };
    for (const Case& c : cases) {
        KoComPtr<IZANData> value = make(c.type, QString::fromUtf8(c.text));
        const KoVariant variant = value->asVariant();
        EXPECT_EQ(int(variant.userType()), int(c.variantType)) << c.text;
        KoComPtr<IZANData> back = make(c.type);
        // The target is a fresh value of the same type, so its text can come from the variant
        // alone.
        back->setAsVariant(variant);
        EXPECT_EQ(back->asString(), QString::fromUtf8(c.text));
        // With ANSI nulls on, equality also proves that neither side is null.
        EXPECT_TRUE(back->isEqual(value, true)) << c.text;
    }
}

TEST_F(CustomDataTest, VariantEdgeCases)
{
    KoComPtr<IZANData> integer = make(dt::Integer);
    EXPECT_FALSE(integer->asVariant().isValid()) << "null gives an empty variant";
    integer->setAsInteger(1);
    // Invalid is raised after the assignment, because a typed setter would clear it again.
    integer->setIsInvalid(true);
    EXPECT_EQ(raisedMessage([&] { integer->asVariant(); }), QStringLiteral("Data value invalid"));
    integer->setIsNull(true);
    // Set after the null flag for the same reason: setIsNull may clear invalid, and the case needs
    // both flags up.
    integer->setIsInvalid(true);
    EXPECT_EQ(raisedMessage([&] { integer->asVariant(); }), QStringLiteral("Data value invalid"))
        << "invalid is tested before null";

    // A null variant (invalid, or a null text or array) makes any value null, Null included.
    for (unsigned char type : {dt::Null, dt::Integer, dt::String, dt::Blob}) {
        for (const KoVariant& nullVariant : {KoVariant(), KoVariant(QString()), KoVariant(QByteArray())}) {
            KoComPtr<IZANData> value = make(type);
            // The Integer gets a value first, so that becoming null is a visible change and not
            // its starting state.
            if (type == dt::Integer)
                value->setAsInteger(4);
            value->setAsVariant(nullVariant);
            EXPECT_TRUE(value->isNull()) << int(type);
        }
    }
    KoComPtr<IZANData> null = make(dt::Null);
    // The Null type takes a null variant but has no place for a real value, so 1 is refused.
    EXPECT_EQ(raisedMessage([&] { null->setAsVariant(1); }), QStringLiteral("Invalid data type"));

    KoComPtr<IZANData> big = make(dt::UInt64);
    big->setAsVariant(KoVariant(qulonglong(18446744073709551615ull)));
    EXPECT_EQ(big->asUInt64(), 18446744073709551615ull);
    EXPECT_FALSE(big->isNull());
}

// The refusal comes before the argument matters, since even a null pointer raises. The list covers
// the scalar types together with Null, Interface and Blob.
TEST_F(CustomDataTest, SetAsPointerIsImplementedByNoClass)
{
    for (unsigned char type : {dt::Null, dt::Integer, dt::Int64, dt::UInt64, dt::GUID, dt::Float, dt::DateTime,
                               dt::String, dt::Boolean, dt::Interface, dt::Blob}) {
        KoComPtr<IZANData> value = make(type);
        EXPECT_EQ(raisedMessage([&] { value->setAsPointer(nullptr); }), notImplementedMessage("setAsPointer"));
    }
}

} // namespace
