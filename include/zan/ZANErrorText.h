// Showing where in an expression's text an error is: the line that holds a position with a
// caret under it, placed by the columns a terminal gives each character. Shared by every host
// that prints errors (the zan tool, the Python package).
#pragma once

#include "ZANGlobal.h"

// How many terminal columns text takes: two for each wide (CJK, emoji) character, none for
// a combining mark, one for any other character (a tab included).
ZAN_API int zanDisplayWidth(const KoString& text);

// The line of text that holds position (a UTF-16 index) and a caret line under it, placed
// by display width; tabs before the caret are kept so that it lines up. A line wider than
// about 80 columns is shown as a window around the caret, "..." marking what is cut.
ZAN_API KoString zanCaretLines(const KoString& text, int position);
// The same with "~" under the rest of the length characters from position (as far as the
// line and its window show them): the whole of a token that an error concerns.
ZAN_API KoString zanCaretLines(const KoString& text, int position, int length);
