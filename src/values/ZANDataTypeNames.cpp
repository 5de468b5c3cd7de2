// The words of the data types, as errors, listings and the tool write them.
#include <zan/ZANCustomData.h>

#include <iterator>

namespace {

namespace T = ZANDataTypes;

// Pairs each type id with its word. The lookup below compares ids instead of indexing by position,
// so the rows need not follow the numeric order of the ids; if two rows shared an id, the first
// would win.
constexpr struct {
    unsigned char id;
    const char* word;
} typeNames[] = {
    {T::Unknown, "Unknown"},
    {T::Null, "Null"},
    {T::NullList, "NullList"},
    {T::Integer, "Integer"},
    {T::Float, "Float"},
    {T::String, "String"},
    {T::Boolean, "Boolean"},
    {T::DateTime, "DateTime"},
    {T::Interface, "Interface"},
    {T::Int64, "Int64"},
    {T::Blob, "Blob"},
    {T::GUID, "GUID"},
    {T::UInt64, "UInt64"},
    {T::IntegerList, "IntegerList"},
    {T::FloatList, "FloatList"},
    {T::StringList, "StringList"},
    {T::BooleanList, "BooleanList"},
    {T::DateTimeList, "DateTimeList"},
    {T::InterfaceList, "InterfaceList"},
    {T::Int64List, "Int64List"},
    {T::GUIDList, "GUIDList"},
    {T::UInt64List, "UInt64List"},
};

} // namespace

KoString zanDataTypeName(unsigned char dataType)
{
    for (const auto& each : typeNames) {
        if (each.id == dataType)
            return QString::fromLatin1(each.word);
    }
    // An id without a row still yields text: the unsigned char is promoted to int, so its decimal
    // digits are written, not the character.
    return QString::number(dataType);
}
