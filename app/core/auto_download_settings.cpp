#include "app/core/auto_download_settings.h"

namespace mervanta {

QString AutoDownloadSettingsExtension::name(AutoDownloadSettings value)
{
    switch (value) {
    case AutoDownloadSettings::always: return QStringLiteral("always");
    case AutoDownloadSettings::wifi: return QStringLiteral("wifi");
    case AutoDownloadSettings::never: return QStringLiteral("never");
    }
    return QStringLiteral("never");
}

AutoDownloadSettings AutoDownloadSettingsExtension::fromStored(const QString& text)
{
    for (AutoDownloadSettings value : {AutoDownloadSettings::always, AutoDownloadSettings::wifi}) {
        if (text.compare(name(value), Qt::CaseInsensitive) == 0)
            return value;
    }
    return AutoDownloadSettings::never;
}

} // namespace mervanta
