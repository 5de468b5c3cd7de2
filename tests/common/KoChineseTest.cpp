// Chinese numerals, capital amounts and pinyin initials.
#include "CommonTestSupport.h"

#include <zan/common/KoChinese.h>

#include <limits>

namespace {

struct NumberCase {
    double value;
    const char* expected;
};

TEST(KoChinese, Num2ChsNum)
{
    const NumberCase cases[] = {
        {0, "零"},
        {1, "一"},
        {10, "十"},
        {11, "十一"},
        {19, "十九"},
        {20, "二十"},
        {101, "一百零一"},
        {110, "一百一十"},
        {123, "一百二十三"},
        {1005, "一千零五"},
        {1010, "一千零一十"},
        {10000, "一万"},
        {10001, "一万零一"},
        {100000, "十万"},
        {101000, "十万一千"},
        {100100, "十万零一百"},
        {1000000, "一百万"},
        {10010000, "一千零一万"},
        {100000000, "一亿"},
        {100000001, "一亿零一"},
        {100001000, "一亿零一千"},
        {120003400, "一亿二千万三千四百"},
        {1000000000, "十亿"},
        {1e12, "一万亿"},
        {1e16, "一亿亿"},
        {-2.5, "负二点五"},
        {0.05, "零点零五"},
        {-0.125, "负零点一二五"},
        {3.14, "三点一四"},
        {2024, "二千零二十四"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(num2ChsNum(c.value), QString::fromUtf8(c.expected)) << c.value;
}

// Amounts as a bank writes them on a cheque.
TEST(KoChinese, CurrToChnNum)
{
    const NumberCase cases[] = {
        {0, "零元整"},
        {1, "壹元整"},
        {10, "壹拾元整"},
        {16.15, "壹拾陆元壹角伍分"},
        {110, "壹佰壹拾元整"},
        {1234.56, "壹仟贰佰叁拾肆元伍角陆分"},
        {1409.02, "壹仟肆佰零玖元零贰分"},
        {1680.32, "壹仟陆佰捌拾元叁角贰分"},
        {325.04, "叁佰贰拾伍元零肆分"},
        {6007.14, "陆仟零柒元壹角肆分"},
        {10000, "壹万元整"},
        {107000.53, "壹拾万柒仟元伍角叁分"},
        {100100, "壹拾万零壹佰元整"},
        {100000000, "壹亿元整"},
        {100010000, "壹亿零壹万元整"},
        {0.05, "伍分"},
        {0.5, "伍角"},
        {0.55, "伍角伍分"},
        {1.5, "壹元伍角"},
        {1.005, "壹元零壹分"},     // rounded to the fen, half away from zero
        {2.675, "贰元陆角捌分"},
        {0.004, "零元整"},
        {9.995, "壹拾元整"},
        {-3, "负叁元整"},
        {-1234.56, "负壹仟贰佰叁拾肆元伍角陆分"},
        {-0.004, "零元整"},          // rounds to nothing: no sign
        {std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(currToChnNum(c.value), QString::fromUtf8(c.expected)) << c.value;
}

TEST(KoChinese, GetHZPYTakesFirstLevelInitials)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"张王李赵刘陈杨黄周吴", "ZWLZLCYHZW"},
        {"北京上海广州天津", "BJSHGZTJ"},
        {"深圳", "S圳"},                   // 圳 is of the second level: kept
        {"啊座", "AZ"},                    // the first and the last of the first level
        {"哈尔滨abc 123", "HEBabc 123"},   // other characters kept
        {"欧阳", "OY"},
        {"", ""},
        {"\xE4\xBA\x8D", "\xE4\xBA\x8D"},  // 亍, of the second level: kept
        {"\xF0\xA0\x80\x80x", "\xF0\xA0\x80\x80x"}, // beyond the BMP: kept
        {"é中", "éZ"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getHZPY(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

} // namespace
