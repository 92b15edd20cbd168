/*
 * Adapts Preferences to the ExportPreferences interface by forwarding each call; it holds only a
 * reference, so the Preferences object must outlive it.
 */
#include "app/shell/theme_export_preferences.h"

#include "app/core/preferences.h"

namespace mervanta {

bool ThemeExportPreferences::exportAttachmentConfirmationRequired() const
{
    return m_theme.exportAttachmentConfirmationRequired();
}

QCoro::Task<void> ThemeExportPreferences::setExportAttachmentConfirmationRequired(bool required)
{
    co_await m_theme.setExportAttachmentConfirmationRequired(required);
}

QString ThemeExportPreferences::exportLocation() const
{
    // An unset location becomes a null string, as this interface returns no optional.
    return m_theme.exportLocation().value_or(QString());
}

bool ThemeExportPreferences::exportLocationChosen() const
{
    return m_theme.exportLocationChosen();
}

} // namespace mervanta
