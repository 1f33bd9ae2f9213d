#pragma once
// The start-up of the program, step by step, up to the creation of its
// forms. Each step that may end the program gives the exit code to end with.
#include <QString>
#include <optional>

// The part of a path after its last "/", or nothing when it holds none.
QString FileNameOfPath(const QString& path);

// True when at least three running processes (this one included) run a
// program file of this program's file name; false also when the process
// list cannot be taken.
bool IsInstanceRunning();

// The main window's class and title, by which a running copy is found.
inline constexpr const char* MainWindowClass = "TMainForm";
inline const QString MainWindowTitle = QStringLiteral("居民身份证阅读程序");

// One copy only, and never beside the database tool: brings a running copy
// to the front (a third one), takes the named mutex for the rest of the
// process, refuses to run while the compaction program's window exists.
std::optional<int> CheckSingleCopy();

// The Jet engine's lock limit, the date formats and the program folder as
// the current directory.
void PrepareEnvironment();

// Checks the records database and runs the login when Config asks for it:
// -1 when the database cannot be read, 0 when the login is cancelled.
std::optional<int> CheckDatabaseAndLogin();

// ProgramType from schema.ini and the application title.
void ReadProgramType();
