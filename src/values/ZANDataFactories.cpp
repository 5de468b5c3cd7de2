/*
 * Answers how a value of one type id fits a parameter declared as another, and keeps the table of
 * objects that make the factories. The factory templates pass their own id to zanMatchDataType,
 * which looks it up in a static table, while zanIsNarrowing is a separate test that does not
 * consult that table. The registry fills itself on the first instance() call, and a
 * CZANDataTypeCenter then asks each filled slot for a new factory of its own. The registry owns
 * its factory classes outright, whereas the values createData hands out are reference counted.
 */
#include "ZANDataFactories.h"

#include <zan/ZANException.h>
#include <zan/common/KoI18n.h>

#include <mutex>

#include <initializer_list>

namespace {

namespace dt = ZANDataTypes;

// One row of the compatibility table: the declared types a value of type from passes to
// unchanged, and those it passes to through another type's accessor.
struct MatchRow {
    unsigned char from;
    // Tested before convertible, so an id put in both lists would count as exact.
    std::initializer_list<unsigned char> exact;
    std::initializer_list<unsigned char> convertible;
};

// Unknown and Null match every declared type exactly and are handled before the table.
const MatchRow matchTable[] = {
    {dt::NullList, {dt::NullList, dt::IntegerList, dt::FloatList, dt::StringList, dt::BooleanList, dt::DateTimeList, dt::Int64List}, {}},
    {dt::Integer, {dt::Integer}, {dt::Float, dt::DateTime, dt::Int64}},
    {dt::Float, {dt::Float}, {dt::DateTime}},
    {dt::String, {dt::String}, {}},
    {dt::Boolean, {dt::Boolean}, {}},
    {dt::DateTime, {dt::DateTime}, {dt::Float}},
    {dt::Interface, {dt::Interface}, {}},
    {dt::Int64, {dt::Int64}, {dt::Integer, dt::Float, dt::DateTime}},
    {dt::Blob, {dt::Blob}, {}},
    {dt::GUID, {dt::GUID, dt::String, dt::Int64}, {dt::Float, dt::DateTime}},
    {dt::IntegerList, {dt::IntegerList}, {dt::FloatList, dt::DateTimeList}},
    {dt::FloatList, {dt::FloatList}, {dt::DateTimeList}},
    {dt::StringList, {dt::StringList}, {}},
    {dt::BooleanList, {dt::BooleanList}, {}},
    {dt::DateTimeList, {dt::DateTimeList}, {dt::FloatList}},
    {dt::InterfaceList, {dt::InterfaceList}, {}},
    {dt::Int64List, {dt::Int64List}, {dt::IntegerList, dt::FloatList, dt::DateTimeList}},
    {dt::GUIDList, {dt::GUIDList}, {}},
    {dt::UInt64, {dt::UInt64}, {dt::Integer, dt::Float, dt::DateTime}},
    {dt::UInt64List, {dt::UInt64List}, {dt::IntegerList, dt::FloatList, dt::DateTimeList}},
};

// An empty list answers false, which is how a row without conversions ends in dmtNoMatch.
bool contains(std::initializer_list<unsigned char> ids, unsigned char id)
{
    for (unsigned char each : ids) {
        if (each == id)
            return true;
    }
    return false;
}

} // namespace

// The result depends on direction. Int64 to Integer finds Integer among the convertible ids of the
// Int64 row and gives dmtConvertible, as does Integer to Int64, but Float to Integer is in neither
// list of the Float row and gives dmtNoMatch.
ZANDataMatchType zanMatchDataType(unsigned char from, unsigned char to)
{
    // These two have no row, so without this test they would fall through to dmtNoMatch.
    if (from == dt::Unknown || from == dt::Null)
        return dmtExact;
    for (const MatchRow& row : matchTable) {
        if (row.from != from)
            continue;
        if (contains(row.exact, to))
            return dmtExact;
        // A type has one row at most, so the first row found settles the answer and the search
        // ends here.
        return contains(row.convertible, to) ? dmtConvertible : dmtNoMatch;
    }
    // Reached by a type id without a row, which therefore does not match even itself.
    return dmtNoMatch;
}

// Looks only at the pair of ids, not at whether the table allows the pair. Int64 to Integer is
// true, while Int64 to Float is false although the table calls it convertible.
bool zanIsNarrowing(unsigned char from, unsigned char to)
{
    switch (from) {
    case dt::Int64:
    case dt::UInt64:
        return to == dt::Integer;
    case dt::Int64List:
    case dt::UInt64List:
        return to == dt::IntegerList;
    case dt::GUID:
        // The table lets a GUID pass as these, but a GUID value cannot be read as any of them.
        return to == dt::Int64 || to == dt::Float || to == dt::DateTime;
    default:
        return false;
    }
}

// CZANCustomDataFactory and IZANDataFactoryClass

CZANCustomDataFactory::CZANCustomDataFactory() = default;

CZANCustomDataFactory::~CZANCustomDataFactory() = default;

KoResult CZANCustomDataFactory::_QueryInterface(const GUID& iid, void** out)
{
    if (iid == IID_IZANDataFactory)
        return koAnswerInterface(static_cast<IZANDataFactory*>(this), out);
    return KoInterfaceObject::_QueryInterface(iid, out);
}

unsigned char CZANCustomDataFactory::supportDataType()
{
    return dataType();
}

// createDataObj hands over a value without a reference for the caller, so one is added here and
// the caller must release it. A factory without values gives null, which is passed on.
IZANData* CZANCustomDataFactory::createData()
{
    CZANCustomData* data = createDataObj();
    if (!data)
        return nullptr;
    IZANData* result = data;
    result->AddRef();
    return result;
}

// The default refuses every type. The factory templates override it with the table lookup for
// their own id.
ZANDataMatchType CZANCustomDataFactory::matchDataType(unsigned char)
{
    return dmtNoMatch;
}

IZANDataFactoryClass::~IZANDataFactoryClass() = default;

unsigned char IZANDataFactoryClass::supportDataType()
{
    return dataType();
}

// ZANFactoryClassRegistry

ZANFactoryClassRegistry::ZANFactoryClassRegistry() = default;

// The slots own their objects, and deleting the null in an empty slot does nothing.
ZANFactoryClassRegistry::~ZANFactoryClassRegistry()
{
    for (IZANDataFactoryClass* each : m_slots)
        delete each;
}

ZANFactoryClassRegistry& ZANFactoryClassRegistry::instance()
{
    static std::mutex lock;
    static ZANFactoryClassRegistry registry;
    static bool filled = false;
    // Held while the table is filled, so a second thread making the first call waits for the
    // complete table. The reference returned is then used without the lock, which relies on
    // nothing being registered later.
    std::lock_guard<std::mutex> locker(lock);
    if (!filled) {
        registry.registerBuiltins();
        filled = true;
    }
    return registry;
}

void ZANFactoryClassRegistry::registerFactoryClass(IZANDataFactoryClass* factoryClass)
{
    // Read before anything else because the error below still needs the id after the object is
    // deleted.
    const unsigned char id = factoryClass->dataType();
    if (m_slots[id]) {
        delete factoryClass;
        zanErrorFmt(getVUNi18nStr("Number of floating points is out of bounds"), int(id));
    }
    m_slots[id] = factoryClass;
}

// Null for an empty slot. An unsigned char cannot exceed 255, so the index needs no range check
// against the 256 slots.
IZANDataFactoryClass* ZANFactoryClassRegistry::factoryClass(unsigned char dataType) const
{
    return m_slots[dataType];
}

// Must run once per registry, since a second run raises at the first entry, whose slot is already
// taken. A new built-in type needs a line here and also a row in matchTable, or its values match
// no declared type.
void ZANFactoryClassRegistry::registerBuiltins()
{
    // The fixed order of the built-in types.
    registerFactoryClass(new CZANNullDataFactoryClass());
    registerFactoryClass(new CZANIntegerDataFactoryClass());
    registerFactoryClass(new CZANInt64DataFactoryClass());
    registerFactoryClass(new CZANUInt64DataFactoryClass());
    registerFactoryClass(new CZANGUIDDataFactoryClass());
    registerFactoryClass(new CZANFloatDataFactoryClass());
    registerFactoryClass(new CZANDateTimeDataFactoryClass());
    registerFactoryClass(new CZANStringDataFactoryClass());
    registerFactoryClass(new CZANBooleanDataFactoryClass());
    registerFactoryClass(new CZANInterfaceDataFactoryClass());
    registerFactoryClass(new CZANBlobDataFactoryClass());
    // Its factory makes no values, yet the filled slot means that a center reports the type as
    // existing.
    registerFactoryClass(new CZANUnknownDataFactoryClass());
    registerFactoryClass(new CZANNullListDataFactoryClass());
    registerFactoryClass(new CZANIntegerListDataFactoryClass());
    registerFactoryClass(new CZANInt64ListDataFactoryClass());
    registerFactoryClass(new CZANUInt64ListDataFactoryClass());
    registerFactoryClass(new CZANGUIDListDataFactoryClass());
    registerFactoryClass(new CZANFloatListDataFactoryClass());
    registerFactoryClass(new CZANDateTimeListDataFactoryClass());
    registerFactoryClass(new CZANStringListDataFactoryClass());
    registerFactoryClass(new CZANBooleanListDataFactoryClass());
    registerFactoryClass(new CZANInterfaceListDataFactoryClass());
}
