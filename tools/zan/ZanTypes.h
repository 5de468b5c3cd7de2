// Data type words of the tool: the names it prints and the names --var accepts.
#pragma once

#include <QStringList>

// The word of a data type id ("Integer", "NullList"); the decimal id for an unassigned one.
QString zanTypeWord(unsigned char dataType);

// The id of a data type word in any letter case, for the types a variable can be declared
// with (every assigned type but Unknown, Null and NullList); 0 for any other word.
unsigned char zanVariableType(const QString& word);

// The words zanVariableType accepts: the scalar types, then the list types.
QStringList zanVariableTypeWords();

// The type of a list type's items; 0 for a type that is not a list.
unsigned char zanItemType(unsigned char listType);
