#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace mervanta {

// Crash reporting: sends failures with their stack to the deployment's
// reporting endpoint. The endpoint is a setting of the deployment; without
// one (or with one that does not parse) the start fails and nothing is ever
// sent.
class CrashReporting {
public:
    // The reporting endpoint: a URL whose user part is a public key of 32
    // lower-case hexadecimal digits, then the ingestion host and a numeric
    // project identifier ("https://<key>@<host>/<project>").
    struct Endpoint {
        QString scheme;
        QString publicKey;
        QString host;
        int port = -1;
        QString projectId;

        static std::optional<Endpoint> parse(const QString& text);
        // Where reports are posted.
        QString reportUrl() const;
    };

    struct Options {
        QString endpoint;
        // Adds the computer's host name to every report.
        bool sendDefaultPersonalInformation = true;
        QString release;
    };

    explicit CrashReporting(Options options);
    ~CrashReporting();

    // Starts reporting and then runs `appRunner`. Fails, without running it,
    // when no valid endpoint is configured.
    QCoro::Task<void> init(std::function<void()> appRunner);
    bool started() const { return m_endpoint.has_value(); }

    // Sends one failure; nothing when reporting has not started.
    void captureException(const QString& error, const QString& stack);

    // The endpoint this build was configured with (empty: none).
    static QString configuredEndpoint();

private:
    Options m_options;
    std::optional<Endpoint> m_endpoint;
    QNetworkAccessManager* m_network = nullptr;
};

} // namespace mervanta
