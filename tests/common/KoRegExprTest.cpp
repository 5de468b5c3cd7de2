// Regular-expression replacement: dialect, group references, errors, cache under threads.
#include "CommonTestSupport.h"

#include <zan/common/KoRegExpr.h>
#include <zan/common/KoText.h>

#include <QElapsedTimer>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(KoRegExpr, ReplacesEveryMatch)
{
    const struct {
        const char* text;
        const char* pattern;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"a1b22c333", "\\d+", "#", "a#b#c#"},
        {"abc", "x", "y", "abc"},
        {"John Smith", "(\\w+) (\\w+)", "$2, $1", "Smith, John"},
        {"John Smith", "(\\w+) (\\w+)", "\\2 \\1", "Smith John"},
        {"abc", "b", "[$0]", "a[b]c"},
        {"abc", "b", "$$ \\\\", "a$ \\c"},
        {"abc", "(b)", "$12", "ab2c"},          // no group 12: group 1, then the digit
        {"abcdefghijkl", "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)", "$12$11", "lk"},
        {"ab", "(x)?b", "[$1]", "a[]"},          // a group that took no part
        {"abc", "b", "$", "a$c"},
        {"baaa", "a*", "X", "XbXX"},             // empty matches, as Perl does
        {"", "^$", "empty", "empty"},
        {"AbC", "(?i)b", "-", "A-C"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9", "e", "ete"},
        {"a\xF0\x9F\x98\x80" "b", ".", "x", "xxx"},  // a surrogate pair is one character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(regExprReplace(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern), QString::fromUtf8(c.replacement)),
                  QString::fromUtf8(c.expected))
            << c.text << " / " << c.pattern << " / " << c.replacement;
    }
}

TEST(KoRegExpr, InvalidPatternRaises)
{
    for (const char* pattern : {"(", "[a", "a{2,1}", "*"}) {
        EXPECT_EQ(raisedMessage([&] { regExprReplace(QStringLiteral("abc"), QString::fromLatin1(pattern), QString()); }),
                  QStringLiteral("Invalid regular expression[%1]").arg(QString::fromLatin1(pattern)));
    }
}

// Nested quantifiers on a long run: the engine gives up, and that is an error, not "no match".
TEST(KoRegExpr, CatastrophicPatternRaisesInBoundedTime)
{
    const KoString text = KoString(40, QLatin1Char('a')) + QLatin1Char('!');
    QElapsedTimer timer;
    timer.start();
    for (const char* pattern : {"(a+)+$", "^(\\w+\\s?)+$", "(a|a)+$"}) {
        EXPECT_EQ(raisedMessage([&] { regExprReplace(text, QString::fromLatin1(pattern), QStringLiteral("x")); }),
                  QStringLiteral("Regular expression[%1] exceeds the matching limit").arg(QString::fromLatin1(pattern)));
    }
    // A limit error after some matches is an error too.
    EXPECT_EQ(raisedMessage([&] { regExprReplace(QStringLiteral("aa!") + text, QStringLiteral("aa!|(a+)+$"), QString()); }),
              QStringLiteral("Regular expression[aa!|(a+)+$] exceeds the matching limit"));
    EXPECT_LT(timer.elapsed(), 5000);
}

// The result's length is known before it is built: a text too long raises, and nothing of
// that size is allocated.
TEST(KoRegExpr, TooLongResultRaisesBeforeBuilding)
{
    const KoString text(1 << 20, QLatin1Char('a'));
    const KoString replacement(300, QLatin1Char('b'));
    EXPECT_EQ(raisedMessage([&] { regExprReplace(text, QStringLiteral("a"), replacement); }),
              QStringLiteral("A text of 314572800 characters is too long"));
    EXPECT_EQ(raisedMessage([&] { regExprReplace(text, QStringLiteral("(a)"), replacement + QStringLiteral("$1")); }),
              QStringLiteral("A text of 315621376 characters is too long"));
    EXPECT_EQ(raisedMessage([&] { stringReplace(text, QStringLiteral("a"), replacement); }),
              QStringLiteral("A text of 314572800 characters is too long"));
    EXPECT_EQ(regExprReplace(text, QStringLiteral("a+"), QStringLiteral("$0$0")).size(), 2 << 20);
}

// Many threads share the cache, with more patterns than it keeps.
TEST(KoRegExpr, CacheIsSafeAcrossThreads)
{
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&wrong, t] {
            for (int i = 0; i < 400; ++i) {
                const int n = (i * 7 + t) % (kRegExprCacheSize * 2);
                const KoString pattern = QStringLiteral("x{%1}").arg(n + 1);
                const KoString text = KoString(n + 1, QLatin1Char('x'));
                if (regExprReplace(text, pattern, QStringLiteral("y")) != QStringLiteral("y"))
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
