#pragma once
// Thrown where the program must end before its message loop runs (a second
// copy, a database failure, a missing library): main returns the code.
struct ProgramExit {
    int code;
};
