#pragma once

// A plain, non-recursive mutex for the plug-in's Qt-free code that Windows
// builds too: the toolchain of the Windows files has no std::mutex, so there
// it is a slim reader/writer lock taken exclusively. Usable with
// std::lock_guard.

#ifdef _WIN32
#include <windows.h>
#else
#include <mutex>
#endif

namespace messaging {

class PlainMutex {
public:
    PlainMutex() = default;
    PlainMutex(const PlainMutex&) = delete;
    PlainMutex& operator=(const PlainMutex&) = delete;

#ifdef _WIN32
    void lock() { AcquireSRWLockExclusive(&m_lock); }
    void unlock() { ReleaseSRWLockExclusive(&m_lock); }

private:
    SRWLOCK m_lock = SRWLOCK_INIT;
#else
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }

private:
    std::mutex m_mutex;
#endif
};

} // namespace messaging
