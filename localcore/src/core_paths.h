#pragma once

#include <filesystem>

namespace localcore {

// Where the core keeps its files.
//  - profile folder: MERVANTA_PROFILE_DIR, else $XDG_DATA_HOME/Mervanta, else
//    ~/.local/share/Mervanta;
//  - service root: MERVANTA_SERVICE_DIR, else $XDG_DATA_HOME/mervanta-service,
//    else ~/.local/share/mervanta-service (shared by all profiles of a user).
// Nothing is created until it is needed.
class CorePaths {
public:
    static std::filesystem::path profileDir();
    static std::filesystem::path serviceRootDir();
    static std::filesystem::path logFile();

    // Creates the folder and its missing parents with mode 0700; existing
    // folders keep their mode. Throws std::filesystem::filesystem_error.
    static void ensurePrivateDirectory(const std::filesystem::path& dir);

private:
    static std::filesystem::path dataHome();
};

} // namespace localcore
