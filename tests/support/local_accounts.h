#pragma once

#include "api/app/api_endpoint_calls.h"
#include "api/app/app.h"
#include "api/startup/messaging_app_init.h"
#include "tests/support/await_task.h"
#include "tests/support/local_core.h"
#include "tests/support/stream_probe.h"
#include "tests/support/test_configuration.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include <stdexcept>

namespace mervanta::test {

// Accounts and profiles of the local core for integration tests: one
// temporary root holds the service folder and the profile folders; the
// profile a call acts on is the one chosen last (MERVANTA_PROFILE_DIR at call
// time). The bindings initialise once per process: start() does it.
class LocalAccounts {
public:
    static inline const QString kServer = QStringLiteral("https://api.mervanta.example");

    bool isValid() const { return m_root.isValid(); }
    QString profileDir(const QString& name) const { return m_root.filePath(QStringLiteral("profiles/") + name); }
    // The lines the local core has logged in the profile folder `name`.
    QStringList coreLogLines(const QString& name) const
    {
        QFile file(profileDir(name) + QStringLiteral("/logs/core.log"));
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QString serviceRoot() const { return m_root.filePath(QStringLiteral("service")); }

    // Points the service at this root, chooses a first profile and runs the
    // start-up handshake.
    void start() const
    {
        qputenv("MERVANTA_SERVICE_DIR", QFile::encodeName(serviceRoot()));
        useProfile(QStringLiteral("start"));
        awaitTask(messagingAppInit(&testAppCfg, &testInitProviders));
    }

    // Later calls act on this profile folder.
    void useProfile(const QString& name) const
    {
        if (m_started) {
            LocalCore::waitIdle();
        }
        qputenv("MERVANTA_PROFILE_DIR", QFile::encodeName(profileDir(name)));
        m_started = true;
    }

    static ApiEndpoint endpoint(const QString& url = kServer)
    {
        std::optional<ApiEndpoint> made = App::getApiEndpoint(url);
        if (!made) {
            throw std::runtime_error("no endpoint for " + url.toStdString());
        }
        return *made;
    }

    // Every item of a stream that ends (within timeoutMs, scaled as
    // spinUntil's); its error is rethrown.
    template <typename T>
    static QList<T> itemsOf(Stream<T> stream, int timeoutMs = 10000)
    {
        StreamProbe<T> probe(std::move(stream));
        if (!probe.waitDone(timeoutMs)) {
            throw std::runtime_error("the stream did not end");
        }
        if (probe.error()) {
            std::rethrow_exception(probe.error());
        }
        return probe.items();
    }

    // The account data of a sign-in or sign-up stream's success item.
    static SigninData successData(const QList<OnboardProcessSigninData>& items)
    {
        if (items.isEmpty() || !items.last().data()) {
            throw std::runtime_error("the request did not succeed");
        }
        return *items.last().data();
    }

    static SignupParams signupParams(const QString& username, const QString& password,
                                     const std::optional<QString>& email = std::nullopt)
    {
        return {username, QStringLiteral("User"), email, username, password, std::nullopt};
    }

    static SigninData signUp(const QString& username, const QString& password,
                             const std::optional<QString>& email = std::nullopt)
    {
        return successData(itemsOf(ApiEndpointCalls::signup(endpoint(), signupParams(username, password, email))));
    }

    static SigninData signIn(const QString& alias, const QString& password)
    {
        return successData(itemsOf(ApiEndpointCalls::signin(endpoint(), alias, password)));
    }

    // A field of the local core's account data ("server", "account", "session").
    static QString ticketField(const SigninData& data, const char* field)
    {
        return QJsonDocument::fromJson(data.value.toUtf8()).object().value(QLatin1String(field)).toString();
    }

private:
    QTemporaryDir m_root;
    mutable bool m_started = false;
};

} // namespace mervanta::test
