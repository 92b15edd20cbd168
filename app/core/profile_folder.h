#pragma once

#include <QString>

namespace mervanta {

// The profile folder: the user's database, keys, logs and preferences.
// MERVANTA_PROFILE_DIR names it, else "Mervanta" in the user's application
// data folder. Only its owner may enter it.
class ProfileFolder {
public:
    // The folder, whether it exists or not.
    static QString path();

    // Creates `path` (and its missing parents) with mode 0700, or narrows an
    // existing folder that others may enter to 0700. False, with the reason
    // in `error`, when the folder cannot be created or narrowed.
    static bool ensurePrivate(const QString& path, QString* error = nullptr);
};

} // namespace mervanta
