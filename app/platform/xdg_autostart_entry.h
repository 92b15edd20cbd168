#pragma once

#include "app/platform/launch_at_login.h"

namespace mervanta {

// Launch at login on Linux desktops: "<config>/autostart/<name>.desktop",
// whose Exec line is the quoted program path followed by the arguments.
class XdgAutostartEntry : public LaunchAtLogin {
public:
    // `configFolder` is the user's configuration folder ($XDG_CONFIG_HOME);
    // by default the platform's.
    XdgAutostartEntry(QString appName, QString programPath, QStringList arguments,
                      QString configFolder = defaultConfigFolder());

    bool isEnabled() const override;
    void enable() override;
    void disable() override;

    QString entryPath() const;
    // The value of the Exec key as written in the file.
    QString execValue() const;
    // The whole file.
    QString entryText() const;

    static QString defaultConfigFolder();

private:
    QString m_appName;
    QString m_programPath;
    QStringList m_arguments;
    QString m_configFolder;
};

} // namespace mervanta
