#pragma once

#include "api/transport/core_function.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <dlfcn.h>

#include <bit>
#include <stdexcept>

namespace mervanta::test {

// The test-control export of the local core library. The library is opened
// by the same path the bindings load it from (the executable's folder), so
// both reach the one module in the process.
class LocalCore {
public:
    static QString libraryPath()
    {
        return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("libmessaging.so"));
    }

    static QJsonObject control(const QJsonObject& request)
    {
        using ControlFn = const char* (*)(const char*);
        static ControlFn fn = [] {
            void* handle = dlopen(QFile::encodeName(libraryPath()).constData(), RTLD_NOW | RTLD_LOCAL);
            if (handle == nullptr) {
                throw std::runtime_error(dlerror());
            }
            return std::bit_cast<ControlFn>(dlsym(handle, "localcore_control"));
        }();
        const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Compact);
        return QJsonDocument::fromJson(QByteArray(fn(json.constData()))).object();
    }

    static void reset() { control({{"cmd", "reset"}}); }
    static void waitIdle() { control({{"cmd", "wait_idle"}}); }
    static QJsonArray trace() { return control({{"cmd", "trace"}}).value("events").toArray(); }
    static QJsonArray responses() { return control({{"cmd", "responses"}}).value("responses").toArray(); }
    static QJsonObject handles() { return control({{"cmd", "handles"}}); }
    static QByteArray lastArgs(int function)
    {
        return QByteArray::fromHex(control({{"cmd", "last_args"}, {"function", function}}).value("hex").toString().toLatin1());
    }
    static void fault(int function, const QString& reply, const QString& text = {}, int action = 0, int times = 1)
    {
        QJsonObject request{{"cmd", "fault"}, {"function", function}, {"reply", reply}, {"times", times}};
        if (!text.isEmpty()) {
            request.insert("text", text);
        }
        if (reply == QLatin1String("action")) {
            request.insert("action", action);
        }
        control(request);
    }
    static bool postRequest(const QJsonValue& message)
    {
        return control({{"cmd", "post_request"}, {"message", message}}).value("posted").toBool();
    }

    // How many calls of the function were dispatched to the core (in any of
    // the dispatch forms) since the last reset.
    static int dispatchCount(int function)
    {
        int count = 0;
        for (const auto& event : trace()) {
            const QJsonObject object = event.toObject();
            if (object.value("name").toString().startsWith(QLatin1String("dispatch_call"))
                && object.value("args").toArray().at(0).toInt() == function) {
                ++count;
            }
        }
        return count;
    }

    // Names of the traced events, in call order.
    static QStringList traceNames()
    {
        QStringList names;
        for (const auto& event : trace()) {
            names << event.toObject().value("name").toString();
        }
        return names;
    }
};

} // namespace mervanta::test
