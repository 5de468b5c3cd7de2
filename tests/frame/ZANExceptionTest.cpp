// The exception types, their raisers and the conversion of result codes.
#include <zan/ZANException.h>
#include <zan/KoPlatform.h>

#include <gtest/gtest.h>

namespace {

// Raises errors on purpose and checks the message and code they carry. The helper caught runs a
// call and returns a copy of the exception, so that its fields can be compared outside the
// handler. If nothing is raised it records a failure and returns a default object; an exception of
// an unrelated type passes through to the test framework. Asking for a base type also catches what
// derives from it.
template <class Exception, class Call>
Exception caught(Call call)
{
    try {
        call();
    } catch (const Exception& e) {
        return e;
    }
    ADD_FAILURE() << "no exception";
    return Exception();
}

TEST(ZANException, FieldsAndDefaults)
{
    const ZANException none;
    EXPECT_TRUE(none.message.isEmpty());
    // A code of -1 means that none was given; the raisers below leave the same value when called
    // without one.
    EXPECT_EQ(none.code, -1);
    ZANException copy(QStringLiteral("m"), 7);
    ZANException assigned;
    assigned = copy;
    EXPECT_EQ(assigned.message, QStringLiteral("m"));
    EXPECT_EQ(assigned.code, 7);
}

TEST(ZANException, RaisersFillPlaceholders)
{
    auto e = caught<ZANException>([] { zanError(QStringLiteral("plain"), 12); });
    EXPECT_EQ(e.message, QStringLiteral("plain"));
    EXPECT_EQ(e.code, 12);

    // The second placeholder stays, so a caller can fill a two-place message in two steps.
    e = caught<ZANException>([] {
        zanErrorFmt(QStringLiteral("Failed to Create Engine object %s. Reason: %s"), QStringLiteral("libX.so"));
    });
    EXPECT_EQ(e.message, QStringLiteral("Failed to Create Engine object libX.so. Reason: %s"));
    EXPECT_EQ(e.code, -1);

    // A text that itself holds a placeholder is not filled again.
    e = caught<ZANException>([] { zanErrorFmt(QStringLiteral("[%s] and %s"), QStringLiteral("%s")); });
    EXPECT_EQ(e.message, QStringLiteral("[%s] and %s"));

    e = caught<ZANException>([] { zanErrorFmt(QStringLiteral("Data type [%d] has not been registered"), 28); });
    EXPECT_EQ(e.message, QStringLiteral("Data type [28] has not been registered"));
    // A number fills %s as well as %d, and the argument after the filling becomes the code: -3
    // goes into the text and 5 into code.
    e = caught<ZANException>([] { zanErrorFmt(QStringLiteral("Index [%s] out of bound"), -3, 5); });
    EXPECT_EQ(e.message, QStringLiteral("Index [-3] out of bound"));
    EXPECT_EQ(e.code, 5);
}

TEST(ZANException, IsAKOLException)
{
    auto e = caught<KOLException>([] { zanError(QStringLiteral("x")); });
    EXPECT_EQ(e.message, QStringLiteral("x"));
}

TEST(OleCheck, PassesNonNegativeAndRaisesTheBaseTypeOtherwise)
{
    // Only the sign decides: 0 and 1 both pass, a negative code fails.
    EXPECT_TRUE(Succeeded(0));
    EXPECT_TRUE(Succeeded(1));
    EXPECT_FALSE(Succeeded(koENoInterface));
    EXPECT_NO_THROW(OleCheck(0));
    EXPECT_NO_THROW(OleCheck(1));

    bool sawZAN = false;
    KoString message;
    // The derived type has to be caught first, since the KOLException handler would take a
    // ZANException too and sawZAN could never become true.
    try {
        OleCheck(koENoInterface);
    } catch (const ZANException&) {
        sawZAN = true;
    } catch (const KOLException& e) {
        message = e.message;
        EXPECT_EQ(e.code, -1);
    }
    EXPECT_FALSE(sawZAN);
    EXPECT_EQ(message, koSystemErrorText(koENoInterface));
    EXPECT_FALSE(message.isEmpty());

    EXPECT_FALSE(koSystemErrorText(-12345).isEmpty());
}

TEST(OleCheck, PrefersTheThreadsErrorInformation)
{
    // The first raise uses this text up, so the same code raised again falls back to the system's
    // text for koEFail.
    koSetErrorInfo(QStringLiteral("the host said no"));
    auto e = caught<KOLException>([] { OleError(koEFail); });
    EXPECT_EQ(e.message, QStringLiteral("the host said no"));
    // The information is taken once.
    e = caught<KOLException>([] { OleError(koEFail); });
    EXPECT_EQ(e.message, koSystemErrorText(koEFail));
}

} // namespace
