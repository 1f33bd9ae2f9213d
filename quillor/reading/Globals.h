#pragma once
// The program-wide variables of the main program, 0 (false) at start.
extern int ProgramType;
extern int ReaderPort;
extern int BeepType;
extern int FindCardMode;
extern int SamMode;
extern bool VendorReader;
extern int CardKind;
