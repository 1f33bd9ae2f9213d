#pragma once
// For tests of the whole program: when QUILLOR_DIALOG_LOG names a file,
// every message and chooser is written to it (one line each: icon, caption,
// text, joined by tabs) instead of being shown, and answered with the first
// button or an empty path.
namespace dialogs {
class DialogService;
}

// Installs the logging service when the variable is set; true when it did.
bool InstallDialogLogFromEnvironment();
