#pragma once

// Another program started by a test with posix_spawn, not QProcess.
// QProcess starts its child with clone(CLONE_VM | CLONE_VFORK), and the
// child's descriptor calls (the dup2 of its pipes) then run in this
// process's memory, where ThreadSanitizer counts them as this process's main
// thread's: a descriptor number the child touched, opened again here later,
// is then reported as used by two threads without order although a mutex
// orders them. posix_spawn makes those calls inside the C library, unseen.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mervanta::test {

class SpawnedProcess {
public:
    // What the program writes on its standard output: shared with this
    // process's, or kept for readLine() and readToEnd(). Its error output is
    // always shared.
    enum class Output { inherited, captured };

    SpawnedProcess(const QString& program, const QStringList& arguments,
                   const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                   Output output = Output::inherited)
    {
        std::vector<QByteArray> argumentBytes{program.toLocal8Bit()};
        for (const QString& argument : arguments)
            argumentBytes.push_back(argument.toLocal8Bit());
        std::vector<QByteArray> variableBytes;
        for (const QString& variable : environment.toStringList())
            variableBytes.push_back(variable.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& argument : argumentBytes)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (QByteArray& variable : variableBytes)
            envp.push_back(variable.data());
        envp.push_back(nullptr);

        int pipeEnds[2] = {-1, -1};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (output == Output::captured) {
            if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
                posix_spawn_file_actions_destroy(&actions);
                return;
            }
            posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        }
        pid_t pid = 0;
        // posix_spawnp: a program without a slash is looked for on PATH.
        const bool spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        if (pipeEnds[1] >= 0)
            ::close(pipeEnds[1]);
        if (!spawned) {
            if (pipeEnds[0] >= 0)
                ::close(pipeEnds[0]);
            return;
        }
        m_pid = pid;
        m_output = pipeEnds[0];
        // A descriptor that becomes readable when the program ends (through
        // syscall: the C library's header declares pidfd_open for C only).
        m_ended = int(::syscall(SYS_pidfd_open, pid, 0));
    }

    ~SpawnedProcess()
    {
        if (m_pid > 0 && m_status < 0) {
            ::kill(m_pid, SIGKILL);
            reap(0);
        }
        if (m_ended >= 0)
            ::close(m_ended);
        if (m_output >= 0)
            ::close(m_output);
    }

    SpawnedProcess(const SpawnedProcess&) = delete;
    SpawnedProcess& operator=(const SpawnedProcess&) = delete;

    bool started() const { return m_pid > 0; }

    // Whether it still runs (collecting its exit status once it has ended).
    bool running() { return started() && !reap(WNOHANG); }

    // Waits up to timeoutMs for it to end; true once it has.
    bool waitForFinished(int timeoutMs)
    {
        if (!started())
            return false;
        if (m_status >= 0)
            return true;
        if (m_ended >= 0) {
            if (!readyWithin(m_ended, timeoutMs))
                return false;
        }
        return reap(0);
    }

    // The exit code once it has exited normally; -1 while it runs, when it
    // was ended by a signal or could not start.
    int exitCode() const { return m_status >= 0 && WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1; }

    // Captured output, line by line.
    bool canReadLine() const { return m_buffer.contains('\n'); }
    QByteArray readLine()
    {
        const qsizetype end = m_buffer.indexOf('\n');
        const QByteArray line = m_buffer.left(end < 0 ? m_buffer.size() : end + 1);
        m_buffer.remove(0, line.size());
        return line;
    }

    // Waits up to timeoutMs for more captured output; false when none came
    // (the time ran out, or the program closed its output).
    bool waitForReadyRead(int timeoutMs)
    {
        if (m_output < 0)
            return false;
        if (!readyWithin(m_output, timeoutMs))
            return false;
        char chunk[4096];
        ssize_t got = 0;
        do {
            got = ::read(m_output, chunk, sizeof chunk);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            ::close(m_output);
            m_output = -1;
            return false;
        }
        m_buffer.append(chunk, got);
        return true;
    }

    // All captured output up to the program's closing it, each wait for
    // more limited to timeoutMs; what was not read by readLine() before.
    QByteArray readToEnd(int timeoutMs)
    {
        while (m_output >= 0 && waitForReadyRead(timeoutMs)) {
        }
        QByteArray all;
        all.swap(m_buffer);
        return all;
    }

private:
    // Waits up to timeoutMs for fd to become readable (retried across
    // signals); false when the time ran out or the wait failed.
    static bool readyWithin(int fd, int timeoutMs)
    {
        pollfd readable{fd, POLLIN, 0};
        int ready = 0;
        do {
            ready = ::poll(&readable, 1, timeoutMs);
        } while (ready < 0 && errno == EINTR);
        return ready > 0;
    }

    // Collects the exit status; true once it is known.
    bool reap(int options)
    {
        if (m_status >= 0)
            return true;
        int status = 0;
        pid_t done = 0;
        do {
            done = ::waitpid(m_pid, &status, options);
        } while (done < 0 && errno == EINTR);
        if (done != m_pid)
            return false;
        m_status = status;
        return true;
    }

    pid_t m_pid = -1;
    int m_status = -1;
    int m_output = -1;
    int m_ended = -1;
    QByteArray m_buffer;
};

// Runs a program to its end and returns its exit code; -1 when it could not
// start, did not end within timeoutMs or was ended by a signal.
inline int runProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment, int timeoutMs)
{
    SpawnedProcess process(program, arguments, environment);
    return process.waitForFinished(timeoutMs) ? process.exitCode() : -1;
}

} // namespace mervanta::test
