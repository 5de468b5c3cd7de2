// Helpers shared by the test programs.
#pragma once

#include <zan/ZANException.h>

#include <gtest/gtest.h>

// The message of the KOLException (or ZANException) that call raises, or "<no exception>".
template <class Call>
KoString raisedMessage(Call&& call)
{
    try {
        call();
    } catch (const KOLException& e) {
        return e.message;
    }
    return QStringLiteral("<no exception>");
}

// The message of the not-implemented error for method.
inline KoString notImplementedMessage(const char* method)
{
    return QStringLiteral("Fail to implement method[%1]").arg(QLatin1String(method));
}

// The name of a data type, as the tests write it ("Integer", "StringList", ...); the number for
// a type without a name.
inline QString zanTypeWord(unsigned char type)
{
    switch (type) {
    case 0: return QStringLiteral("Unknown");
    case 1: return QStringLiteral("Null");
    case 2: return QStringLiteral("NullList");
    case 10: return QStringLiteral("Integer");
    case 11: return QStringLiteral("Float");
    case 12: return QStringLiteral("String");
    case 13: return QStringLiteral("Boolean");
    case 14: return QStringLiteral("DateTime");
    case 15: return QStringLiteral("Interface");
    case 17: return QStringLiteral("Int64");
    case 18: return QStringLiteral("Blob");
    case 19: return QStringLiteral("GUID");
    case 20: return QStringLiteral("IntegerList");
    case 21: return QStringLiteral("FloatList");
    case 22: return QStringLiteral("StringList");
    case 23: return QStringLiteral("BooleanList");
    case 24: return QStringLiteral("DateTimeList");
    case 25: return QStringLiteral("InterfaceList");
    case 27: return QStringLiteral("Int64List");
    case 29: return QStringLiteral("GUIDList");
    case 70: return QStringLiteral("UInt64");
    case 71: return QStringLiteral("UInt64List");
    default: return QString::number(type);
    }
}

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
