/*
 * Maps registry values onto an INI file through QSettings. Each operation opens its own QSettings,
 * enters the group made from the subkey and handles one value, so nothing but the path is kept
 * between calls. QSettings reports trouble through its status and does not throw, which is why the
 * writing operations check it after opening and again after sync.
 */
#include "app/platform/ini_registry_store.h"

#include "app/platform/platform_error.h"

#include <QSettings>
#include <QStandardPaths>

namespace mervanta {

namespace {

// QSettings separates groups with "/"; registry paths use "\".
QString groupOf(const QString& subKey)
{
    // For example, "Software\Vendor\Run" becomes "Software/Vendor/Run", which QSettings takes as
    // three nested groups.
    QString group = subKey;
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return group;
}

// Raises the settings file's failure, if it has one, as "<action> <file>: <reason>".
void check(const QSettings& settings, const char* action)
{
    if (settings.status() == QSettings::NoError)
        return;
    // QSettings has just two error states, so whatever is not an access error is a format error.
    const QString reason = settings.status() == QSettings::AccessError ? QStringLiteral("the file cannot be written")
                                                                       : QStringLiteral("the file is not a valid INI file");
    throw PlatformError(QStringLiteral("%1 %2: %3").arg(QLatin1String(action), settings.fileName(), reason));
}

} // namespace

IniRegistryStore::IniRegistryStore(QString filePath) : m_filePath(std::move(filePath)) {}

QString IniRegistryStore::defaultFilePath()
{
    // The generic location does not contain the application's name, so the folder is added here
    // and the path stays the same whatever name the program sets.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Mervanta/registry.ini");
}

void IniRegistryStore::setText(const QString& subKey, const QString& name, const QString& data)
{
    QSettings settings(m_filePath, QSettings::IniFormat);
    check(settings, "Cannot open");
    settings.beginGroup(groupOf(subKey));
    settings.setValue(name, data);
    settings.endGroup();
    // setValue only changes the copy in memory. Writing now lets the check below see a failure
    // that would otherwise come up in the destructor, where nobody could be told.
    settings.sync();
    check(settings, "Cannot write");
}

void IniRegistryStore::deleteValue(const QString& subKey, const QString& name)
{
    QSettings settings(m_filePath, QSettings::IniFormat);
    check(settings, "Cannot open");
    settings.beginGroup(groupOf(subKey));
    // QSettings removes a missing key without complaint, so absence has to be detected beforehand.
    if (!settings.contains(name))
        throw PlatformError(QStringLiteral("The value \"%1\" does not exist").arg(name));
    settings.remove(name);
    settings.endGroup();
    settings.sync();
    check(settings, "Cannot write");
}

std::optional<QString> IniRegistryStore::text(const QString& subKey, const QString& name) const
{
    QSettings settings(m_filePath, QSettings::IniFormat);
    settings.beginGroup(groupOf(subKey));
    const QVariant value = settings.value(name);
    // Only an absent key gives an invalid value; a stored empty text is valid and comes back as an
    // empty string.
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

} // namespace mervanta
