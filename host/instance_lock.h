#pragma once

#include <string>

// An exclusive lock on a file that the kernel releases when its holder ends,
// however it ends (a kill, a crash, a power loss of the process tree). It is
// judged by who holds the open file, never by a recorded process id, so a new
// start that happens to get the dead holder's id (always so inside a PID
// namespace, often after a reboot) still takes it. The descriptor is not
// inherited by child processes, so a program started by the holder cannot
// keep the lock alive after the holder is gone.
class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    enum class Result { Acquired, HeldElsewhere, Failed };

    // Opens (creating, mode 0600) the lock file at `path` and tries to take
    // the lock without waiting. Failed: the file could not be opened or locked
    // for another reason than a holder (see error()).
    Result tryAcquire(const std::string& path);
    bool held() const { return m_fd >= 0; }
    const std::string& error() const { return m_error; }

private:
    int m_fd = -1;
    std::string m_error;
};
