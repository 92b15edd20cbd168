#pragma once

#include "api/startup/app_configuration.h"
#include "api/startup/providers_registry.h"

#include <QByteArray>
#include <QtEndian>

#include <qcoro/qcorotask.h>

namespace mervanta::test {

// A dummy PEM certificate of exactly 1423 bytes: begin marker, base64 body in
// lines of 64 symbols and a shorter last line, end marker, no final newline.
inline QString dummyPem()
{
    const QString begin = QStringLiteral("-----BEGIN CERTIFICATE-----");
    const QString end = QStringLiteral("-----END CERTIFICATE-----");
    const int bodyBytes = 1423 - int(begin.size()) - int(end.size()) - 2; // two line feeds around the body
    // body = full lines of 64 symbols + '\n' each, then a shorter last line.
    QString body;
    const QString symbols = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    int remaining = bodyBytes;
    int n = 0;
    while (remaining > 65) {
        QString line;
        for (int i = 0; i < 64; ++i) {
            line += symbols.at((n++) % 64);
        }
        body += line + QLatin1Char('\n');
        remaining -= 65;
    }
    for (int i = 0; i < remaining; ++i) {
        body += symbols.at((n++) % 64);
    }
    return begin + QLatin1Char('\n') + body + QLatin1Char('\n') + end;
}

inline AppConfiguration testConfiguration()
{
    AppConfiguration cfg;
    cfg.applicationId = QStringLiteral("com.ostrig.ostrig");
    cfg.version = QStringLiteral("5.0.139");
    cfg.logFilter = LogFilter::debug;
    cfg.firstFlag = true;
    cfg.options = QStringLiteral(R"({"certificateRevocationCheck": "disabled"})");
    cfg.pinnedCertificates = {{QStringLiteral("api.mervanta.example"), {dummyPem()}}};
    cfg.secondFlag = false;
    return cfg;
}

// Start-up callbacks of the bindings for tests: the test configuration and
// no providers.
inline QCoro::Task<AppConfiguration> testAppCfg()
{
    co_return testConfiguration();
}

inline QCoro::Task<void> testInitProviders(ProvidersRegistry)
{
    co_return;
}

// The bytes of testConfiguration() built by hand, field by field.
inline QByteArray testConfigurationBytes()
{
    QByteArray bytes;
    auto text = [&bytes](const QString& s) {
        const QByteArray utf8 = s.toUtf8();
        char count[4];
        qToLittleEndian<int32_t>(int32_t(utf8.size()), count);
        bytes += QByteArray(count, 4) + utf8;
    };
    text(QStringLiteral("com.ostrig.ostrig"));
    bytes += '\x00';                          // first optional: absent
    text(QStringLiteral("5.0.139"));
    bytes += QByteArray::fromHex("01000000"); // debug
    bytes += '\x00';                          // second optional: absent
    bytes += '\x01';                          // first flag
    text(QStringLiteral(R"({"certificateRevocationCheck": "disabled"})"));
    bytes += QByteArray::fromHex("01000000"); // one pinned host
    text(QStringLiteral("api.mervanta.example"));
    bytes += QByteArray::fromHex("01000000"); // one certificate
    text(dummyPem());
    bytes += '\x00';                          // second flag
    return bytes;
}

} // namespace mervanta::test
