// Counts the changes made to trees through the interfaces a host edits them with (children,
// value objects, overloads, parameters, variable names), and the changes to the variables of
// the hosts whose storage compiled evaluations read directly (variable tables): a compiled
// evaluation made before a change is not run after it. The engine's own building and binding
// do not count.
#pragma once

#include "values/ZANEvaluationChanges.h"

// Counts an edit of what (a node, or a function node's parameter list); while a compiled
// evaluation runs on this thread, what is also noted for it to check whether its own tree
// changed.
void zanNoteTreeEdit(const void* what);

// Counts a change to a host's variables that compiled evaluations may read directly.
inline void zanNoteVariablesChange()
{
    zanNoteEvaluationChange();
}
