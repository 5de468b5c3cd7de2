// Counts the changes made to trees through the interfaces a host edits them with (children,
// value objects, overloads, parameters, variable names): a compiled evaluation made before a
// change is not run after it. The engine's own building and binding do not count.
#pragma once

#include <cstdint>

uint64_t zanTreeEdits();
void zanNoteTreeEdit();
