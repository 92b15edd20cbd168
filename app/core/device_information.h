#pragma once

#include <QString>

#include <utility>

namespace mervanta {

// Facts about the computer, gathered once at start and shown by the problem
// report and the advanced-information page.
struct DeviceInformation {
    // The computer's name.
    QString deviceName;
    // The operating system's product name, then " (", its display version
    // and ")".
    QString osDescription;

    friend bool operator==(const DeviceInformation&, const DeviceInformation&) = default;

    static DeviceInformation fromFacts(const QString& computerName, const QString& productName,
                                       const QString& displayVersion);
    // Reads the facts of this computer: on Windows the product name and
    // display version of the running Windows; elsewhere the system's name
    // and version from its release file.
    static DeviceInformation gather();
    // NAME and VERSION_ID of an os-release file's text (quotes removed).
    static std::pair<QString, QString> osRelease(const QString& text);
};

} // namespace mervanta
