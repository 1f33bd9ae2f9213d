#include "Globals.h"

int ProgramType = 0;
int ReaderPort = 0;
int BeepType = 0;
int FindCardMode = 0;
int SamMode = 0;
bool VendorReader = false;
int CardKind = 0;
