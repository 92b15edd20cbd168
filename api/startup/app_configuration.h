#pragma once

#include "api/codec/unit.h"
#include "api/startup/log_filter.h"

#include <QList>
#include <QString>

#include <optional>
#include <tuple>
#include <utility>

namespace mervanta {

// The record with which the application answers the core library's request
// for its configuration during start-up; fields in wire order.
struct AppConfiguration {
    QString applicationId;
    // Always absent; its kind is the core library's (only the presence byte crosses).
    std::optional<Unit> firstOptional;
    QString version;
    LogFilter logFilter = LogFilter::debug;
    // Always absent, like firstOptional.
    std::optional<Unit> secondOptional;
    bool firstFlag = true;
    QString options;
    // (host, certificates in PEM text form)
    QList<std::pair<QString, QList<QString>>> pinnedCertificates;
    bool secondFlag = false;

    auto fields()
    {
        return std::tie(applicationId, firstOptional, version, logFilter, secondOptional, firstFlag, options,
                        pinnedCertificates, secondFlag);
    }
    auto fields() const
    {
        return std::tie(applicationId, firstOptional, version, logFilter, secondOptional, firstFlag, options,
                        pinnedCertificates, secondFlag);
    }

    friend bool operator==(const AppConfiguration&, const AppConfiguration&) = default;

    // Function 129 (synchronous): hands the configuration to the core
    // library, which returns a value the application only passes back.
    int64_t intoNative() const;
};

} // namespace mervanta
