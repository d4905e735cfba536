// The test program's own operator new and delete, which count what the program holds
// and can make an allocation fail: linked into the one test that measures the driver's
// memory and its way out of an allocation failure.
#pragma once

#include <windows.h>

#include <cstdint>

namespace allocmeter {

// Bytes handed out by operator new and not yet given back, on every thread but the
// ignored one, and the most held at once since the last ResetPeak.
std::int64_t Held();
std::int64_t Peak();
void ResetPeak();
// A thread whose allocations are not counted (the simulator's, which is no part of
// the driver).
void IgnoreThread(DWORD threadId);

// Makes the `n`th allocation from now on the calling thread throw std::bad_alloc
// (0: none); FailureArmed tells whether it is still to come.
void FailNthAllocationHere(long n);
bool FailureArmed();
// The same for the `n`th allocation from now on every other thread but the ignored
// one (the driver's own threads: the zip writer's, the progress box's).
void FailNthAllocationElsewhere(long n);
bool FailureElsewhereArmed();

}  // namespace allocmeter
