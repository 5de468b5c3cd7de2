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

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
