// Values of every data type and list type a host hands in row after row, with expressions
// that read what a value holds (also what a reader could see under a null flag): the tests of
// hosts that set a variable again for each row share them, to see that no row sees another's.
#pragma once

#include <zan/ZANInterfaces.h>

#include <initializer_list>

struct RowType {
    unsigned char type;
    // Two values as a host's text gives them (a list's items without brackets).
    const char* first;
    const char* second;
    // Expressions of the variable v that read its value.
    std::initializer_list<const char*> readers;
};

inline const std::initializer_list<RowType>& rowTypes()
{
    namespace dt = ZANDataTypes;
    static const std::initializer_list<RowType> types = {
        {dt::Integer, "7", "-3", {"v", "v * 1.0", "IsNull(v)"}},
        {dt::Int64, "9007199254740993", "5", {"v", "v + 0"}},
        {dt::UInt64, "18446744073709551615", "1", {"v", "v + 0"}},
        {dt::Float, "2.5", "-0.5", {"v", "Abs(v)"}},
        {dt::String, "abc", "x y", {"v", "Length(v)", "IsNull(v)"}},
        {dt::Boolean, "True", "False", {"v", "Not v"}},
        {dt::DateTime, "2019-01-01", "2020-02-29 10:30", {"v", "Abs(v)", "DateTimeToStr(v)", "IsNull(v)"}},
        {dt::GUID, "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", "{00000000-0000-0000-0000-000000000001}", {"v"}},
        {dt::Blob, "bytes", "more", {"v", "String(v)", "IsNull(v)"}},
        {dt::IntegerList, "1, 2, 3", "4", {"v", "Count(v)", "IsNull(v)"}},
        {dt::Int64List, "2147483648, 1", "5", {"v", "Count(v)"}},
        {dt::UInt64List, "18446744073709551615", "2, 3", {"v", "Count(v)"}},
        {dt::FloatList, "0.5, 1.5", "2", {"v", "Count(v)"}},
        {dt::StringList, "'a', 'b'", "'c'", {"v", "Count(v)"}},
        {dt::BooleanList, "True, False", "True", {"v", "Count(v)"}},
        {dt::DateTimeList, "\"2019-01-01\", \"2019-01-02\"", "\"2020-02-29\"", {"v", "Count(v)"}},
        {dt::GUIDList, "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", "{00000000-0000-0000-0000-000000000001}", {"v"}},
    };
    return types;
}
