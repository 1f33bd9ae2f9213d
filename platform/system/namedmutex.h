#pragma once
// A named mutex that lives as long as the object (or the process): an
// exclusive flock on a lock file in $XDG_RUNTIME_DIR, else in /tmp with the
// user id in the file name.
#include <QString>

namespace systemlayer {

class NamedMutex {
public:
    enum class State { Created, AlreadyExists, Failed };

    // Creates the mutex owned by this process.
    explicit NamedMutex(const QString& name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    State state() const { return state_; }
    // The lock file that stands for the mutex name.
    static QString lockFile(const QString& name);

private:
    int fd_ = -1;
    State state_ = State::Failed;
};

} // namespace systemlayer
