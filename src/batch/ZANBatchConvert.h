// Registers' rows, and how the rows of one type read as another's: the accessors of the value
// classes applied to a chunk at once.
#pragma once

#include "ZANBatchProgram.h"

#include <cstdint>

namespace zanbatch {

// One register's rows in the current chunk.
struct Rows {
    // The rows in the register's storage (the workspace's own, the host's column, or a
    // constant's), and one null flag a row (1: null).
    void* values = nullptr;
    const uint8_t* nulls = nullptr;
    // A text register whose rows are still the UTF-8 of a column: values is made from it when
    // first needed (Workspace::textRows).
    ZANUtf8Rows utf8;
    bool utf8Only = false;
};

// Whether a column form reading lane takes an operand of type as its rows stand.
bool readsDirectly(uint8_t lane, unsigned char type);
// Whether an operand of type can be given to lane at all (directly or converted first).
bool readable(uint8_t lane, unsigned char type);
// The type whose rows a converted operand of lane holds.
unsigned char laneType(uint8_t lane);
// Whether a result written by lane is stored in a value of type as it stands.
bool writesInto(uint8_t lane, unsigned char type);
// Whether the rows of type can be read through the accessors of to (a row whose accessor
// raises raises for that row).
bool convertible(unsigned char type, unsigned char to);
// Whether the rows of type read as to's accessors read them without raising (and so no row's
// conversion raises).
bool convertsPlainly(unsigned char type, unsigned char to);
// Case's compare types the batch takes, and the operand types each reads without raising.
bool caseComparable(unsigned char compare);
bool readsSafely(unsigned char type, unsigned char compare);

// Hands over the error of a row (called inside the handler of what it raised).
class RowErrors {
public:
    virtual void raised(int32_t row, int32_t position) = 0;

protected:
    ~RowErrors() = default;
};

// A conversion's rows: the registers, the rows to convert (null: all), and what a null row
// does.
struct Conversion {
    const Register* from;
    const Rows* in;
    const Register* to;
    Rows* out;
    const uint8_t* active;
    int32_t rows;
    // Whether a null row is read (for the accessor's error) rather than left null.
    bool readsNulls;
    // With textRule a text result is null for the empty text as to's values make it; without,
    // a row is null exactly when its source row is.
    bool textRule;
    int32_t position;
    RowErrors* errors;
    // A value of from's type and one of to's, for the accessors of rows no loop here converts.
    CZANCustomData* scratch;
};

// out's rows for the rows of in that the conversion takes (as zanCopyAs copies: to's accessor
// on from's value, then to's setter).
void convertRows(const Conversion& conversion);

// A value object set from row i of rows of type (a null row: setIsNull).
void storeRow(CZANCustomData* value, const Register& reg, const Rows& rows, int32_t i);
// The same for a variable node (through its setters, as a host's value callback sets it).
void storeRow(IZANVarNode* node, const Register& reg, const Rows& rows, int32_t i);
// Row i of out (of reg's type) set from value: its value when it holds one, else null. Answers
// false for an invalid value.
bool loadRow(CZANCustomData* value, const Register& reg, Rows& out, int32_t i);

// Row i of text rows (made from its UTF-8 when the rows are still in that layout).
KoString textAt(const Rows& rows, int32_t i);

} // namespace zanbatch
