// Host storage a variable's value is read from, and how a value is set from it. The variable
// table binds variables to such storage (ZANVariableTable::bindStorage); a compiled evaluation
// reads it directly, below the table.
#pragma once

#include <QString>

#include <cstdint>
#include <string>

// Where a variable's value comes from at each evaluation.
enum class ZANVariableSource : int32_t {
    Value = 0,   // ZANVariable::value, kept by the table (a null variant is a null value)
    Double = 1,  // *static_cast<double*>(storage)
    Int64 = 2,   // *static_cast<int64_t*>(storage)
    Int32 = 3,   // *static_cast<int32_t*>(storage)
    String = 4,  // *static_cast<QString*>(storage)
    Boolean = 5, // *static_cast<bool*>(storage)
    Utf8 = 6,    // *static_cast<std::string*>(storage), UTF-8 text
};

// Sets target (a node or a value object) from host storage of the given source, through its
// typed setter; false for ZANVariableSource::Value, which names no storage.
template <class Target>
bool zanStoreFrom(Target* target, ZANVariableSource source, const void* storage)
{
    switch (source) {
    case ZANVariableSource::Double:
        target->setAsFloat(*static_cast<const double*>(storage));
        return true;
    case ZANVariableSource::Int64:
        target->setAsInt64(*static_cast<const int64_t*>(storage));
        return true;
    case ZANVariableSource::Int32:
        target->setAsInteger(*static_cast<const int32_t*>(storage));
        return true;
    case ZANVariableSource::String:
        target->setAsString(*static_cast<const QString*>(storage));
        return true;
    case ZANVariableSource::Boolean:
        target->setAsBoolean(*static_cast<const bool*>(storage));
        return true;
    case ZANVariableSource::Utf8:
        target->setAsString(QString::fromStdString(*static_cast<const std::string*>(storage)));
        return true;
    default:
        return false;
    }
}
