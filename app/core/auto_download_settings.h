#pragma once

#include <QString>

namespace mervanta {

// When attachments of one kind are downloaded without asking.
enum class AutoDownloadSettings { always, wifi, never };

class AutoDownloadSettingsExtension {
public:
    // The value's name, which is also its stored form.
    static QString name(AutoDownloadSettings value);
    // By name without regard to case; any other text gives `never`.
    static AutoDownloadSettings fromStored(const QString& text);
};

} // namespace mervanta
