// Helpers shared by the runtime-layer tests.
#pragma once

#include <zan/ZANException.h>

#include <gtest/gtest.h>

#include <ostream>

// Readable QString values in GoogleTest failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// Runs call, which must raise a KOLException with code -1, and answers its message.
template <class Call>
KoString raisedMessage(Call call)
{
    try {
        call();
    } catch (const KOLException& e) {
        EXPECT_EQ(e.code, -1);
        return e.message;
    }
    ADD_FAILURE() << "no exception raised";
    return KoString();
}
