// The package's type table: Python objects to the engine's typed values and back.
//
//   Integer, Int64, UInt64  int (a value outside the type's range is refused, never wrapped)
//   Float                   float (an int is taken as a float)
//   String                  str
//   Boolean                 bool
//   DateTime                datetime.datetime, datetime.date (read back as datetime.datetime,
//                           to the millisecond)
//   GUID                    uuid.UUID
//   Blob                    bytes (bytearray and other byte buffers are taken too)
//   the list types          list (a tuple is taken too), its items as above, None a null item
//   a null of any type      None
#pragma once

#include <zan/ZANEngine.h>

#include <Python.h>

#include <string>

namespace zanpy {

// A Python value that does not fit the declared type: detail says why ("3000000000 is out of
// the range of Integer ..."). The caller names the variable or function it was given to.
struct ValueFault {
    QString detail;
};

// The ids of the types a variable, a parameter or a result can be declared with.
bool isDeclarableType(unsigned char type);
// The type of a list type's items; 0 for a type that is not a list.
unsigned char itemTypeOf(unsigned char listType);

// Text between Python and the engine, code unit for code unit (lone surrogates included).
QString toQString(PyObject* text);
PyObject* fromQString(const QString& text);

// Python scalars in the engine's storage form; each raises ValueFault.
int64_t toInteger(PyObject* value, unsigned char type);  // Integer, Int64 (UInt64: toUInt64)
uint64_t toUInt64(PyObject* value);
double toFloat(PyObject* value);
bool toBoolean(PyObject* value);
double toDateTime(PyObject* value);
GUID toGUID(PyObject* value);
QByteArray toBlob(PyObject* value);
// UTF-8 text of a str into out (no allocation once out is large enough); a str with a lone
// surrogate, which has no UTF-8 form, is refused.
void toUtf8(PyObject* value, std::string& out);

// value (not None) as the variant IZANData::setAsVariant takes for type, any declarable type.
KoVariant toVariant(PyObject* value, unsigned char type);

// Sets target, a value of type, from value; None makes it null.
void store(IZANData* target, PyObject* value, unsigned char type);

// The type a variable gets from its first value: bool Boolean, int Int64 (UInt64 above the
// Int64 range), float Float, str String, date and datetime DateTime, UUID GUID, bytes Blob, a
// list the list type of its items (ints and floats together: FloatList). 0 when nothing can be
// told (None, an empty list, a list of None, items of mixed kinds, any other object).
unsigned char inferType(PyObject* value);

// A new reference to value read as type: None for a null value. An invalid or unassigned
// value raises the engine's own error (KOLException) from its reader.
PyObject* toPython(IZANData* value, unsigned char type);
// The same, read as the value's own type.
PyObject* toPython(IZANData* value);

// Must run once, with the GIL, before any conversion: imports datetime and uuid.
void initValues();

} // namespace zanpy
