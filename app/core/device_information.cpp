/*
 * Builds the two texts that describe the computer: its host name and a system line such as "Fedora
 * Linux (40)". gather() reads the registry on Windows and a release file elsewhere, then hands the
 * parts to fromFacts, which joins them. osRelease only parses text it is given, so it needs no
 * file.
 */
#include "app/core/device_information.h"

#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QSysInfo>

namespace mervanta {

DeviceInformation DeviceInformation::fromFacts(const QString& computerName, const QString& productName,
                                               const QString& displayVersion)
{
    return {computerName, productName + QStringLiteral(" (") + displayVersion + QStringLiteral(")")};
}

std::pair<QString, QString> DeviceInformation::osRelease(const QString& text)
{
    QString name;
    QString version;
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // At least one character must stand before the equals sign, so blank lines and "=x" are
        // skipped along with comments.
        if (line.startsWith(QLatin1Char('#')) || equals <= 0)
            continue;
        QString value = line.mid(equals + 1).trimmed();
        // Quotes go only as a matching pair; the size check keeps a lone quote mark from counting
        // as both ends.
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
            && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        const QStringView key = QStringView(line).left(equals);
        if (key == QLatin1String("NAME"))
            name = value;
        else if (key == QLatin1String("VERSION_ID"))
            version = value;
    }
    return {name, version};
}

DeviceInformation DeviceInformation::gather()
{
    const QString computer = QSysInfo::machineHostName();
#ifdef _WIN32
    const QSettings current(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"),
                            QSettings::NativeFormat);
    return fromFacts(computer, current.value(QStringLiteral("ProductName")).toString(),
                     current.value(QStringLiteral("DisplayVersion")).toString());
#else
    QFile file(QStringLiteral("/etc/os-release"));
    if (!file.open(QIODevice::ReadOnly))
        file.setFileName(QStringLiteral("/usr/lib/os-release"));
    // A file already open from the first path skips the second open. With neither readable, Qt's
    // own facts serve.
    if (!file.isOpen() && !file.open(QIODevice::ReadOnly))
        return fromFacts(computer, QSysInfo::productType(), QSysInfo::productVersion());
    auto [name, version] = osRelease(QString::fromUtf8(file.readAll()));
    // Name and version fall back separately, so a file without VERSION_ID still supplies its name.
    if (name.isEmpty())
        name = QSysInfo::productType();
    if (version.isEmpty())
        version = QSysInfo::productVersion();
    return fromFacts(computer, name, version);
#endif
}

} // namespace mervanta
