#pragma once
// The library's one clock: the current year, from the local date unless a
// test has set one.
namespace ocrelle {

int CurrentYear();
// A fixed year for tests; 0 gives the local date again.
void SetCurrentYear(int year);

} // namespace ocrelle
