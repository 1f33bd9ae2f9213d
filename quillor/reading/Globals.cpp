/*
 * Gives the shared reader settings their single definitions and starting values.
 */
#include "Globals.h"

int ProgramType = 0;
std::atomic<int> ReaderPort{0};
std::atomic<int> BeepType{0};
int FindCardMode = 0;
std::atomic<int> SamMode{0};
std::atomic<bool> VendorReader{false};
std::atomic<int> CardKind{0};
