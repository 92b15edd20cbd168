#pragma once

#include "app/attachments/engine/export_preferences.h"

namespace mervanta {

class Preferences;

// The export preferences as the user's preferences keep them: the warning
// before a file is written in the clear and the export folder (none: ask).
class ThemeExportPreferences : public ExportPreferences {
public:
    explicit ThemeExportPreferences(Preferences& theme) : m_theme(theme) {}

    bool exportAttachmentConfirmationRequired() const override;
    QCoro::Task<void> setExportAttachmentConfirmationRequired(bool required) override;
    QString exportLocation() const override;
    bool exportLocationChosen() const override;

private:
    Preferences& m_theme;
};

} // namespace mervanta
