// The Like operator and its pattern: % any run of characters, _ one character (or the end of
// the text), [abc] [a-c] a set, [!a-c] a negated set, anything else itself; letter case is
// ignored throughout.
#pragma once

#include "ZANComparisonOperators.h"

#include <vector>

// A compiled pattern: a list of elements, each fitting one character (or, for _ and the final
// element, the end of the text), some preceded by a skip (a % before them).
class ZANLikePattern {
public:
    // More skipping elements than this make the mask invalid.
    static constexpr int maxWildcards = 30;

    // Raises "'%s'' is an invalid mask at (%d)" with the pattern and the 1-based position
    // where compiling stopped: a set that is empty, starts a range with no character before
    // the -, or is not closed; or a 31st skipping element.
    explicit ZANLikePattern(const KoString& pattern);

    // Whether the whole text fits, ignoring case. Time grows with text length times element
    // count, memory with the element count only.
    bool matches(const KoString& text) const;
    // The same for ASCII text given as its bytes.
    bool matchesAscii(const char* text, int size) const;

private:
    // What an element matches.
    enum class Match : unsigned char {
        literal,
        anyChar, // any one character, and also the end of the text
        set,
        end,     // only the end of the text
    };

    struct Element {
        Match match;
        bool skip;    // a % came before it: any run of characters may precede its character
        bool negated; // set: fits the characters outside the ranges
        char16_t literal;
        // set: ranges [firstRange, firstRange + rangeCount) of m_ranges
        int firstRange;
        int rangeCount;
    };

    struct Range {
        char16_t first;
        char16_t last;
    };

    // c upper-cased.
    bool fits(const Element& element, char16_t c) const;
    // matches over size characters, each of which at(p) gives upper-cased.
    template <class At>
    bool matchesAt(int size, At at) const;

    std::vector<Element> m_elements;
    std::vector<Range> m_ranges;
};

// Like: whether the left operand's text fits the pattern given by the right operand's text
// (a null operand gives the empty text). A pattern met again on the same thread is not
// compiled again, so a constant pattern is compiled once.
class CZANLikeOperator : public CZANRowT<CZANCustomCompareOperator> {
public:
    CZANLikeOperator();
};
