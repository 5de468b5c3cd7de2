// A full memory barrier run by every other thread of the process, on the caller's demand: what
// an asymmetric protocol needs when its frequent side uses plain stores and loads and its rare
// side pays for the ordering of both (the parser's check for a second thread's use).
#pragma once

// Whether koFenceOtherThreads is available (known at the first call and kept).
bool koCanFenceOtherThreads();

// Makes every thread of the process run a full barrier between the call's start and its end:
// afterwards the caller sees every store another thread made before its barrier, and every
// load another thread makes after its barrier sees the caller's stores made before the call.
// Only where koCanFenceOtherThreads answers true.
void koFenceOtherThreads();
