#pragma once

// The audio streams' threads and the wait through which a stream thread
// sleeps between polls and after a failure, woken at once when the stream is
// closed or its route changes. Qt-free: the Windows toolchain of the plug-in
// has no std::thread or std::condition_variable, so there they are the
// system's threads and condition variables.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <new>

#ifdef _WIN32
#include <windows.h>
#else
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace messaging {

// One thread, started once; joined or detached before it is destroyed (the
// destructor detaches a thread that is still joinable).
class NativeThread {
public:
    using Entry = void (*)(void* argument);

    NativeThread() = default;
    ~NativeThread() { detach(); }
    NativeThread(const NativeThread&) = delete;
    NativeThread& operator=(const NativeThread&) = delete;

    // Runs entry(argument) on a new thread; false (and nothing runs) when no
    // thread could be started.
    bool start(Entry entry, void* argument)
    {
#ifdef _WIN32
        struct Start {
            Entry entry;
            void* argument;
            static DWORD WINAPI run(void* start)
            {
                const Start copy = *static_cast<Start*>(start);
                delete static_cast<Start*>(start);
                copy.entry(copy.argument);
                return 0;
            }
        };
        auto* start = new (std::nothrow) Start{entry, argument};
        if (start == nullptr)
            return false;
        m_handle = CreateThread(nullptr, 0, &Start::run, start, 0, &m_id);
        if (m_handle == nullptr) {
            delete start;
            return false;
        }
        return true;
#else
        try {
            m_thread = std::thread(entry, argument);
            return true;
        } catch (...) {
            return false;
        }
#endif
    }

    bool joinable() const
    {
#ifdef _WIN32
        return m_handle != nullptr;
#else
        return m_thread.joinable();
#endif
    }

    // True on the thread itself.
    bool is_current() const
    {
#ifdef _WIN32
        return m_handle != nullptr && GetCurrentThreadId() == m_id;
#else
        return m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id();
#endif
    }

    void join()
    {
#ifdef _WIN32
        if (m_handle != nullptr) {
            WaitForSingleObject(m_handle, INFINITE);
            CloseHandle(m_handle);
            m_handle = nullptr;
        }
#else
        if (m_thread.joinable())
            m_thread.join();
#endif
    }

    void detach()
    {
#ifdef _WIN32
        if (m_handle != nullptr) {
            CloseHandle(m_handle);
            m_handle = nullptr;
        }
#else
        if (m_thread.joinable())
            m_thread.detach();
#endif
    }

private:
#ifdef _WIN32
    HANDLE m_handle = nullptr;
    DWORD m_id = 0;
#else
    std::thread m_thread;
#endif
};

// A sleep that a wake() ends early. The sleeper passes the flag test that
// ends its sleep; whoever changes a flag calls wake() afterwards, so no wake
// is lost between the test and the sleep.
class StreamWake {
public:
    StreamWake() = default;
    StreamWake(const StreamWake&) = delete;
    StreamWake& operator=(const StreamWake&) = delete;

    // Sleeps for `duration` unless `done()` holds, or becomes true and wake()
    // is called meanwhile.
    template <typename Done>
    void sleep(std::chrono::milliseconds duration, Done done)
    {
#ifdef _WIN32
        const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(duration.count());
        AcquireSRWLockExclusive(&m_lock);
        while (!done()) {
            const ULONGLONG now = GetTickCount64();
            if (now >= until)
                break;
            SleepConditionVariableSRW(&m_condition, &m_lock, static_cast<DWORD>(until - now), 0);
        }
        ReleaseSRWLockExclusive(&m_lock);
#else
        std::unique_lock lock(m_mutex);
        m_condition.wait_for(lock, duration, done);
#endif
    }

    void wake()
    {
#ifdef _WIN32
        AcquireSRWLockExclusive(&m_lock);
        ReleaseSRWLockExclusive(&m_lock);
        WakeAllConditionVariable(&m_condition);
#else
        { std::lock_guard lock(m_mutex); }
        m_condition.notify_all();
#endif
    }

private:
#ifdef _WIN32
    SRWLOCK m_lock = SRWLOCK_INIT;
    CONDITION_VARIABLE m_condition = CONDITION_VARIABLE_INIT;
#else
    std::mutex m_mutex;
    std::condition_variable m_condition;
#endif
};

} // namespace messaging
