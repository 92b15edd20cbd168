/*
 * Works out the profile, service and log locations from the environment and creates private
 * folders on request. Paths are computed afresh at each call, so a changed variable takes effect
 * at the next one.
 */
#include "core_paths.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace localcore {

namespace fs = std::filesystem;

namespace {

const char* nonEmptyEnv(const char* name)
{
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset.
    return value && *value ? value : nullptr;
}

} // namespace

fs::path CorePaths::dataHome()
{
    // A relative XDG_DATA_HOME is ignored and the home folder used instead.
    if (const char* xdg = nonEmptyEnv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg);
    const char* home = nonEmptyEnv("HOME");
    if (!home) {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
            home = pw->pw_dir;
    }
    return fs::path(home ? home : "/tmp") / ".local" / "share";
}

fs::path CorePaths::profileDir()
{
    if (const char* dir = nonEmptyEnv("MERVANTA_PROFILE_DIR"))
        return fs::absolute(fs::path(dir));
    return dataHome() / "Mervanta";
}

fs::path CorePaths::serviceRootDir()
{
    if (const char* dir = nonEmptyEnv("MERVANTA_SERVICE_DIR"))
        return fs::absolute(fs::path(dir));
    return dataHome() / "mervanta-service";
}

fs::path CorePaths::logFile()
{
    return profileDir() / "logs" / "core.log";
}

void CorePaths::ensurePrivateDirectory(const fs::path& dir)
{
    fs::path current;
    // Creates one level at a time: /a/b tries /, then /a, then /a/b.
    for (const fs::path& part : dir) {
        current /= part;
        if (::mkdir(current.c_str(), 0700) != 0 && errno != EEXIST)
            throw fs::filesystem_error("cannot create folder", current, std::error_code(errno, std::generic_category()));
    }
    // EEXIST also comes back when a plain file has the name, so the end result is checked.
    if (!fs::is_directory(dir))
        throw fs::filesystem_error("not a folder", dir, std::make_error_code(std::errc::not_a_directory));
}

} // namespace localcore
