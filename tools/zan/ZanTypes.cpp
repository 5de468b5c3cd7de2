/*
 * Converts between data type ids and their words with a single constant table. Lookup by id
 * searches the whole table, while lookup by word and the list of accepted words share one filter,
 * so the words offered are exactly the words understood. A new type needs one row, and the order
 * of the rows is the order in which the words are listed.
 */
#include "ZanTypes.h"

#include <zan/ZANInterfaces.h>

namespace {

struct TypeInfo {
    unsigned char id;
    const char* word;
    unsigned char itemType; // 0 unless a list
};

namespace T = ZANDataTypes;

constexpr TypeInfo typeInfos[] = {
    {T::Unknown, "Unknown", 0},
    {T::Null, "Null", 0},
    {T::NullList, "NullList", 0},
    {T::Integer, "Integer", 0},
    {T::Float, "Float", 0},
    {T::String, "String", 0},
    {T::Boolean, "Boolean", 0},
    {T::DateTime, "DateTime", 0},
    {T::Interface, "Interface", 0},
    {T::Int64, "Int64", 0},
    {T::Blob, "Blob", 0},
    {T::GUID, "GUID", 0},
    {T::UInt64, "UInt64", 0},
    {T::IntegerList, "IntegerList", T::Integer},
    {T::FloatList, "FloatList", T::Float},
    {T::StringList, "StringList", T::String},
    {T::BooleanList, "BooleanList", T::Boolean},
    {T::DateTimeList, "DateTimeList", T::DateTime},
    {T::InterfaceList, "InterfaceList", T::Interface},
    {T::Int64List, "Int64List", T::Int64},
    {T::GUIDList, "GUIDList", T::GUID},
    {T::UInt64List, "UInt64List", T::UInt64},
};

const TypeInfo* findType(unsigned char id)
{
    for (const TypeInfo& info : typeInfos) {
        if (info.id == id)
            return &info;
    }
    return nullptr;
}

// Unknown, Null and NullList (the ids below Integer) are no variable's type.
bool declarable(const TypeInfo& info)
{
    // Compares ids, not row positions, so it depends on the numeric order of the constants.
    return info.id >= T::Integer;
}

} // namespace

QString zanTypeWord(unsigned char dataType)
{
    const TypeInfo* info = findType(dataType);
    return info ? QString::fromLatin1(info->word) : QString::number(dataType);
}

unsigned char zanVariableType(const QString& word)
{
    for (const TypeInfo& info : typeInfos) {
        // "integer" gives T::Integer, while "null" matches a row's word but fails the filter and
        // ends as T::Unknown.
        if (declarable(info) && word.compare(QLatin1String(info.word), Qt::CaseInsensitive) == 0)
            return info.id;
    }
    return T::Unknown;
}

QStringList zanVariableTypeWords()
{
    QStringList words;
    for (const TypeInfo& info : typeInfos) {
        if (declarable(info))
            words << QString::fromLatin1(info.word);
    }
    return words;
}

unsigned char zanItemType(unsigned char listType)
{
    const TypeInfo* info = findType(listType);
    // An unassigned id ends up like a scalar one, with T::Unknown.
    return info ? info->itemType : T::Unknown;
}
