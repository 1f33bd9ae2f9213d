#pragma once
// schema.ini as the settings code reads and writes it: values read with an
// empty default into a 200-byte buffer, empty numbers counting as 0, and
// writes whose failures are gathered for the caller.
#include <QString>

class SettingsFile {
public:
    // schema.ini in the program folder.
    SettingsFile();

    QString text(const char* section, const QString& key, int bufferSize = 200) const;
    // Empty, missing or not a number: 0; leading digits count ("12x" is 12).
    int number(const char* section, const QString& key) const;

    // Writes one key; a failure is remembered in ok().
    void write(const char* section, const QString& key, const QString& value);
    bool ok() const { return ok_; }
    // Forgets earlier failures, for the next group of writes.
    void resetOk() { ok_ = true; }

    const QString& path() const { return path_; }

private:
    QString path_;
    bool ok_ = true;
};

// Check state to "1" or "0".
QString BoolToDigitText(bool checked);
