/*
 * Gives the comparison event class its out-of-line, defaulted destructor.
 */
#include <zan/common/KoSort.h>

CSortCompareEvent::~CSortCompareEvent() = default;
