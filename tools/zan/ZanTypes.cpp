#include "ZanTypes.h"

#include <zan/ZANDiagnostics.h>
#include <zan/ZANInterfaces.h>

namespace {

namespace T = ZANDataTypes;

// The types a variable can be declared with (the assigned ones but Unknown, Null and
// NullList), scalars first, each list with its item type.
constexpr struct {
    unsigned char id;
    unsigned char itemType; // 0 unless a list
} declarable[] = {
    {T::Integer, 0},
    {T::Float, 0},
    {T::String, 0},
    {T::Boolean, 0},
    {T::DateTime, 0},
    {T::Interface, 0},
    {T::Int64, 0},
    {T::Blob, 0},
    {T::GUID, 0},
    {T::UInt64, 0},
    {T::IntegerList, T::Integer},
    {T::FloatList, T::Float},
    {T::StringList, T::String},
    {T::BooleanList, T::Boolean},
    {T::DateTimeList, T::DateTime},
    {T::InterfaceList, T::Interface},
    {T::Int64List, T::Int64},
    {T::GUIDList, T::GUID},
    {T::UInt64List, T::UInt64},
};

} // namespace

unsigned char zanVariableType(const QString& word)
{
    for (const auto& type : declarable) {
        if (word.compare(zanDataTypeName(type.id), Qt::CaseInsensitive) == 0)
            return type.id;
    }
    return T::Unknown;
}

QStringList zanVariableTypeWords()
{
    QStringList words;
    for (const auto& type : declarable)
        words << zanDataTypeName(type.id);
    return words;
}

unsigned char zanItemType(unsigned char listType)
{
    for (const auto& type : declarable) {
        if (type.id == listType)
            return type.itemType;
    }
    return T::Unknown;
}
