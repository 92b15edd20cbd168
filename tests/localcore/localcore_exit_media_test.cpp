// Uses the library's call and device registries after the library's own exit
// handlers have run. Threads of the library outlive those handlers: the
// scheduler's thread and the call signal thread are never stopped, and a
// worker still blocked in the application's post function when the workers
// stop is detached and goes on with its queue's next jobs once the post
// returns. Whatever such a thread may reach must still be there then.
//
// The handler below is registered before the library is loaded, so it runs
// after everything the library registered at its load has been torn down; it
// asks the library through the control export, from a thread of its own as
// those threads would. The run is made with freed memory overwritten (see the
// test's environment), so that a registry that was torn down fails at once
// instead of being read where it lay. Modes:
//   devices  replaces the list of audio devices
//   boards   pushes a phone state through the service's call switchboard
//   surfaces asks the rendering-surface provider for its surfaces

#include "tests/support/local_accounts.h"
#include "tests/support/local_core.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

using mervanta::test::LocalAccounts;
using mervanta::test::LocalCore;

namespace {

using ControlFn = const char* (*)(const char*);

ControlFn g_control = nullptr;
// Written before the exit and only read in it: the request, and what its
// answer holds when the library did what was asked.
char g_request[4096];
const char* g_expected = "";
const char* g_mode = "";

bool answered(const char* answer)
{
    return answer != nullptr && std::strstr(answer, g_expected) != nullptr;
}

void useAtExit()
{
    if (g_control == nullptr)
        return;
    bool ok = false;
    std::thread asking([&ok] { ok = answered(g_control(g_request)); });
    asking.join();
    if (!ok) {
        std::fprintf(stderr, "%s: the library refused the request during the exit\n", g_mode);
        std::fflush(stderr);
        _exit(1);
    }
    std::printf("%s: used during the exit\n", g_mode);
    std::fflush(stdout);
}

// Twenty devices: the list's storage is of a size nothing else in the exit
// asks for, so a list that was torn down is not written over by chance.
QJsonObject manyDevices()
{
    QJsonArray devices;
    for (int i = 1; i <= 20; ++i)
        devices.append(QJsonObject{{"id", i}, {"kind", i % 6}, {"name", QStringLiteral("Device %1").arg(i)}});
    return {{"cmd", "audio_devices"}, {"devices", devices}};
}

} // namespace

int main(int argc, char** argv)
{
    // Before the library is loaded: runs after the library's exit handlers.
    std::atexit(&useAtExit);
    {
        QCoreApplication app(argc, argv);
        g_mode = argc > 1 ? argv[1] : "";
        QJsonObject request;
        g_expected = "\"ok\":true";
        if (std::strcmp(g_mode, "devices") == 0) {
            request = manyDevices();
        } else if (std::strcmp(g_mode, "boards") == 0) {
            request = {{"cmd", "phone_push"},
                       {"account", "00000000-0000-4000-8000-000000000001"},
                       {"call", QJsonObject{{"callId", "at-exit"}, {"phase", "ringing"}}}};
        } else if (std::strcmp(g_mode, "surfaces") == 0) {
            request = {{"cmd", "surfaces"}};
            g_expected = "\"textures\":[";
        } else {
            std::fprintf(stderr, "usage: %s devices|boards|surfaces\n", argv[0]);
            return 2;
        }
        // The service (and so its call switchboard) comes with an account.
        LocalAccounts accounts;
        accounts.start();
        accounts.useProfile(QStringLiteral("ann"));
        LocalAccounts::signUp(QStringLiteral("ann"), QStringLiteral("Ann-Pass"));
        const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Compact);
        if (json.size() >= static_cast<qsizetype>(sizeof g_request))
            return 1;
        std::memcpy(g_request, json.constData(), json.size() + 1);
        void* library = dlopen(QFile::encodeName(LocalCore::libraryPath()).constData(), RTLD_NOW | RTLD_NOLOAD);
        const auto control = library ? reinterpret_cast<ControlFn>(dlsym(library, "localcore_control")) : nullptr;
        // Once now, so the registry holds what the exit then finds.
        if (control == nullptr || !answered(control(g_request))) {
            std::fprintf(stderr, "%s: the library refused the request\n", g_mode);
            return 1;
        }
        g_control = control;
    }
    return 0;
}
