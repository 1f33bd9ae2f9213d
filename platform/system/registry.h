#pragma once
// The registry stand-in: one small file in the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config, then quillor/registry) in the .reg text
// form: a "[key path]" line, then "name"=dword:xxxxxxxx lines. Key paths and
// value names are found without regard to case; other lines are kept.
#include <QString>
#include <optional>

namespace systemlayer::registry {

QString registryFile();

// Writes a DWORD value, creating the key when missing. False when the file
// cannot be written.
bool writeDword(const QString& keyPath, const QString& name, quint32 value);
std::optional<quint32> readDword(const QString& keyPath, const QString& name);

} // namespace systemlayer::registry
