// The data types a variable of the tool can be declared with, by their words (the library's,
// zanDataTypeName).
#pragma once

#include <QStringList>

// The id of a data type word in any letter case, for the types a variable can be declared
// with (every assigned type but Unknown, Null and NullList); 0 for any other word.
unsigned char zanVariableType(const QString& word);

// The words zanVariableType accepts: the scalar types, then the list types.
QStringList zanVariableTypeWords();

// The type of a list type's items; 0 for a type that is not a list.
unsigned char zanItemType(unsigned char listType);
