// The data type center, the factories and the compatibility of data types.
#include "ValueTestSupport.h"
#include "values/ZANDataFactories.h"

#include <map>
#include <set>

namespace dt = ZANDataTypes;

namespace {

using DataTypeCenterTest = ValueTest;

// The ids that the center answers for, including 0 for Unknown and 1 for Null. The numbering has
// gaps, such as 16, 26 and 28, so a range check could not replace the set.
const std::set<int> servedIds = {0, 1, 2, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 29, 70, 71};

TEST_F(DataTypeCenterTest, ServesExactlyTheBuiltInIds)
{
    // The id is an unsigned char, so 256 rounds cover every possible value. Both directions are
    // checked: ids in the set exist, and the others raise on creation.
    for (int id = 0; id < 256; ++id) {
        const bool served = servedIds.count(id) > 0;
        EXPECT_EQ(center->exists(static_cast<unsigned char>(id)), served) << id;
        if (!served) {
            EXPECT_EQ(raisedMessage([&] { make(static_cast<unsigned char>(id)); }),
                      QStringLiteral("Data type [%1] has not been registered").arg(id));
        }
    }
    // The shared registry is checked apart from the center, because the center's answers alone
    // would not show which class sits in which slot.
    const ZANFactoryClassRegistry& registry = ZANFactoryClassRegistry::instance();
    for (int id : servedIds) {
        IZANDataFactoryClass* factoryClass = registry.factoryClass(static_cast<unsigned char>(id));
        ASSERT_NE(factoryClass, nullptr) << id;
        // A class filed under the wrong id would pass the null check above but fail here.
        EXPECT_EQ(factoryClass->supportDataType(), id);
    }
}

// The list holds the served ids except 0, which exists in the center but yields no object and is
// handled after the loop.
TEST_F(DataTypeCenterTest, CreatesValuesOfTheirType)
{
    for (unsigned char id : {dt::Null, dt::Integer, dt::Float, dt::String, dt::Boolean, dt::DateTime, dt::Interface,
                             dt::Int64, dt::Blob, dt::GUID, dt::UInt64, dt::NullList, dt::IntegerList, dt::FloatList,
                             dt::StringList, dt::BooleanList, dt::DateTimeList, dt::InterfaceList, dt::Int64List,
                             dt::GUIDList, dt::UInt64List}) {
        // make() takes over the reference that createData returns, so a count of 1 means that the
        // center kept none for itself.
        KoComPtr<IZANData> value = make(id);
        ASSERT_FALSE(value.isNull()) << int(id);
        EXPECT_EQ(value->dataType(), id);
        EXPECT_EQ(static_cast<CZANCustomData*>(value.get())->refCount(), 1u) << "one reference, the caller's";
    }
    EXPECT_TRUE(make(dt::Unknown).isNull()) << "type 0 has no values";
    // The object form answers null for this type too, so callers have to expect a null pointer
    // without an error.
    EXPECT_EQ(center->createDataObj(dt::Unknown), nullptr);
}

TEST_F(DataTypeCenterTest, StampsTheAnsiNullsSetting)
{
    // Made before the switch, this value shows that the setting is copied into a value at
    // creation. Later changes to the center do not reach values that already exist.
    KoComPtr<IZANData> before = make(dt::Integer);
    EXPECT_FALSE(center->ansiNulls());
    center->setAnsiNulls(true);
    EXPECT_TRUE(center->ansiNulls());
    KoComPtr<IZANData> after = make(dt::Integer);
    EXPECT_TRUE(after->ansiNulls());
    EXPECT_FALSE(before->ansiNulls());
}

// The compatibility table, one row per actual type: declared type -> 1 exact, 2 convertible.
// Unknown (0) and Null (1) match every declared type exactly.
const std::map<int, std::map<int, int>> expectedMatches = {
    {2, {{2, 1}, {20, 1}, {21, 1}, {22, 1}, {23, 1}, {24, 1}, {27, 1}}},
    {10, {{10, 1}, {11, 2}, {14, 2}, {17, 2}}},
    {11, {{11, 1}, {14, 2}}},
    {12, {{12, 1}}},
    {13, {{13, 1}}},
    {14, {{14, 1}, {11, 2}}},
    {15, {{15, 1}}},
    {17, {{17, 1}, {10, 2}, {11, 2}, {14, 2}}},
    {18, {{18, 1}}},
    {19, {{19, 1}, {12, 1}, {17, 1}, {11, 2}, {14, 2}}},
    {20, {{20, 1}, {21, 2}, {24, 2}}},
    {21, {{21, 1}, {24, 2}}},
    {22, {{22, 1}}},
    {23, {{23, 1}}},
    {24, {{24, 1}, {21, 2}}},
    {25, {{25, 1}}},
    {27, {{27, 1}, {20, 2}, {21, 2}, {24, 2}}},
    {29, {{29, 1}}},
    {70, {{70, 1}, {10, 2}, {11, 2}, {14, 2}}},
    {71, {{71, 1}, {20, 2}, {21, 2}, {24, 2}}},
};

TEST_F(DataTypeCenterTest, CompatibilityTableIsComplete)
{
    for (int from : servedIds) {
        for (int to = 0; to < 256; ++to) {
            // Pairs that the table does not list must answer no match, so an unexpected conversion
            // fails the test just like a missing one.
            int expected = dmtNoMatch;
            if (from == 0 || from == 1) {
                expected = dmtExact;
            } else {
                // Using at() makes a served type without a row raise, so a newly added id cannot
                // slip through without expectations.
                const auto& row = expectedMatches.at(from);
                const auto found = row.find(to);
                if (found != row.end())
                    expected = found->second;
            }
            // The relation has a direction. From 10 to 11 is convertible, but row 11 has no entry
            // for 10, so the way back is no match.
            EXPECT_EQ(center->matchDataType(static_cast<unsigned char>(from), static_cast<unsigned char>(to)), expected)
                << from << " -> " << to;
        }
    }
    // The actual type must be registered, even when the declared one is.
    EXPECT_EQ(raisedMessage([&] { center->matchDataType(16, 10); }),
              QStringLiteral("Data type [16] has not been registered"));
}

TEST_F(DataTypeCenterTest, FactoriesAnswerTheirOwnRow)
{
    // The factory works without being registered in a center, both for creating and for matching.
    KoComPtr<IZANDataFactory> factory(new CZANIntegerDataFactory());
    EXPECT_EQ(factory->supportDataType(), dt::Integer);
    EXPECT_EQ(factory->matchDataType(dt::Int64), dmtConvertible);
    EXPECT_EQ(factory->matchDataType(dt::UInt64), dmtNoMatch);
    // As with the center, the returned value already carries a reference, which the pointer takes
    // over.
    KoComPtr<IZANData> value(factory->createData(), true);
    EXPECT_EQ(value->dataType(), dt::Integer);
    EXPECT_EQ(factory.query<IZANDataFactory>().get(), factory.get());
    EXPECT_FALSE(center.query<IZANDataTypeCenter>().isNull());
}

// A factory that counts its own destruction.
class CountedStringFactory : public CZANStringDataFactory {
public:
    // The counter belongs to the test and is written from the destructor, so it must outlive the
    // last reference to the factory.
    explicit CountedStringFactory(int* destroyed) : m_destroyed(destroyed) {}
    ~CountedStringFactory() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

// One factory passes through refusal, registration and release. The center holds at most one
// factory per type, so replacing one means unregistering first.
TEST_F(DataTypeCenterTest, RegisterAndUnregister)
{
    int destroyed = 0;
    KoComPtr<IZANDataFactory> second(new CountedStringFactory(&destroyed));
    // The id is still taken by the built-in factory. The refused call leaves that one in place, as
    // the String made next shows.
    EXPECT_EQ(raisedMessage([&] { center->Register(second); }),
              QStringLiteral("Number of floating points is out of bounds"));
    EXPECT_EQ(make(dt::String)->dataType(), dt::String);

    center->unregister(dt::String);
    EXPECT_FALSE(center->exists(dt::String));
    EXPECT_EQ(raisedMessage([&] { make(dt::String); }), QStringLiteral("Data type [12] has not been registered"));
    // Unregistering is not idempotent: the second call finds nothing and raises.
    EXPECT_EQ(raisedMessage([&] { center->unregister(dt::String); }),
              QStringLiteral("Data type [12] has not been registered"));

    center->Register(second);
    EXPECT_TRUE(center->exists(dt::String));
    EXPECT_EQ(make(dt::String, QStringLiteral("x"))->asString(), QStringLiteral("x"));
    // After this the center is the remaining holder, so the zero count proves that registration
    // took a reference.
    second.Release();
    EXPECT_EQ(destroyed, 0) << "the center holds its own reference";
    // Drops the fixture's own center, so make() must not be used in this test after this point.
    center.Release();
    EXPECT_EQ(destroyed, 1) << "and drops it when it goes";

    // A separate center is needed because the fixture's is gone. The check accepts any error text
    // and requires just that a null factory is refused.
    CZANDataTypeCenter other;
    EXPECT_NE(raisedMessage([&] { other.Register(nullptr); }), QStringLiteral("<no exception>"));
}

// A factory derived from one of the engine's that makes its values itself is asked for every
// value the center makes of its type, stamped with the center's ANSI-nulls setting.
class MarkingStringFactory : public CZANStringDataFactory {
public:
    // Lets the parent build the value and then marks it, so the text "made" shows that this
    // override ran.
    CZANCustomData* createDataObj() override
    {
        CZANCustomData* data = CZANStringDataFactory::createDataObj();
        data->setAsString(QStringLiteral("made"));
        return data;
    }
};

TEST_F(DataTypeCenterTest, DerivedFactoryMakesItsOwnValues)
{
    // The slot has to be free first, since registering over a taken type raises.
    center->unregister(dt::String);
    center->Register(KoComPtr<IZANDataFactory>(new MarkingStringFactory()));
    center->setAnsiNulls(true);
    // newDataObj returns a counted reference, so the pointer takes it over. createDataObj in the
    // next line returns an object without a holder.
    KoComPtr<CZANCustomData> counted(center->newDataObj(dt::String), true);
    for (CZANCustomData* value : {center->createDataObj(dt::String), counted.get()}) {
        // Adds a reference for one round. That frees the value from createDataObj afterwards and
        // leaves the other with its original count.
        KoComPtr<CZANCustomData> held(value);
        EXPECT_EQ(value->asString(), QStringLiteral("made"));
        EXPECT_TRUE(value->ansiNulls());
    }
    EXPECT_EQ(counted->refCount(), 1u);
    // createData, which make() uses, must reach the override as well as the two object forms.
    EXPECT_EQ(make(dt::String)->asString(), QStringLiteral("made"));
}

TEST(FactoryClassRegistry, RefusesATakenSlot)
{
    // A registry of its own keeps the test away from the shared instance, whose Integer slot is
    // already filled.
    ZANFactoryClassRegistry registry;
    registry.registerFactoryClass(new CZANIntegerDataFactoryClass());
    EXPECT_EQ(raisedMessage([&] { registry.registerFactoryClass(new CZANIntegerDataFactoryClass()); }),
              QStringLiteral("Number of floating points is out of bounds"));
    // The refused registration leaves the first class in its slot. The Float slot is empty, so a
    // fresh registry does not come filled with the built-in classes.
    EXPECT_NE(registry.factoryClass(dt::Integer), nullptr);
    EXPECT_EQ(registry.factoryClass(dt::Float), nullptr);
}

} // namespace
