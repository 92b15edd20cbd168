/*
 * Manages the desktop entry file that starts the program at login. enable() writes the text from
 * entryText(), isEnabled() parses the file and compares its Exec value with the one execValue()
 * would write now, and disable() removes the file. Since both directions share execValue(), a
 * change in its quoting makes entries written earlier read as not enabled until enable() runs
 * again. The file is the only state besides the constructor's values, and failures to read, write
 * or remove it are thrown as PlatformError.
 */
#include "app/platform/xdg_autostart_entry.h"

#include "app/platform/platform_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace mervanta {

namespace {

// One quoted argument of an Exec line: inside double quotes the characters
// '"', '`', '$' and '\' are escaped with a backslash.
QString quotedArgument(const QString& argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

// A plain argument needs no quotes when it holds none of the reserved
// characters of an Exec line.
bool needsQuotes(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`=");
    // An empty argument has to be written as "", or it would vanish between the joining spaces.
    return argument.isEmpty() || std::any_of(argument.cbegin(), argument.cend(), [](QChar c) {
               return reserved.contains(c);
           });
}

// A string value of a desktop entry file: backslashes and line breaks
// escaped.
QString entryValue(const QString& text)
{
    // This comes on top of the Exec quoting: a$b is quoted as "a\$b", and its backslash is then
    // doubled, giving "a\\$b" in the file.
    QString value;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

} // namespace

XdgAutostartEntry::XdgAutostartEntry(QString appName, QString programPath, QStringList arguments,
                                     QString configFolder)
    : m_appName(std::move(appName))
    , m_programPath(std::move(programPath))
    , m_arguments(std::move(arguments))
    , m_configFolder(std::move(configFolder))
{
}

QString XdgAutostartEntry::defaultConfigFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString XdgAutostartEntry::entryPath() const
{
    return m_configFolder + QStringLiteral("/autostart/") + m_appName + QStringLiteral(".desktop");
}

// Builds the value in a fixed order: quote each part, join with spaces, double the percent signs,
// then escape for the file. The path /opt/50%/app becomes "/opt/50%%/app".
QString XdgAutostartEntry::execValue() const
{
    // The program is always quoted, so that the command reads as the quoted
    // path followed by the arguments.
    QStringList parts{quotedArgument(m_programPath)};
    for (const QString& argument : m_arguments)
        parts << (needsQuotes(argument) ? quotedArgument(argument) : argument);
    // "%" starts a field code in an Exec line; "%%" is a plain "%".
    return entryValue(parts.join(QLatin1Char(' ')).replace(QLatin1Char('%'), QStringLiteral("%%")));
}

QString XdgAutostartEntry::entryText() const
{
    // Both texts go into a single arg() call, which fills the places in one pass. With two chained
    // calls, a "%2" inside the name would be taken for a place to fill.
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nX-GNOME-Autostart-enabled=true\n")
        .arg(entryValue(m_appName), execValue());
}

bool XdgAutostartEntry::isEnabled() const
{
    QFile file(entryPath());
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
    bool inMainGroup = false;
    bool execMatches = false;
    bool switchedOff = false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Keys count only inside the main group; an Exec line under another heading, such as a
            // desktop action, is skipped.
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Skips lines without "=" and lines with nothing before it.
        if (!inMainGroup || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // The last Exec line decides, whereas one switch-off from either key below is enough and a
        // later line cannot undo it.
        if (key == QLatin1String("Exec"))
            execMatches = value == execValue();
        else if (key == QLatin1String("Hidden"))
            switchedOff = switchedOff || value == QLatin1String("true");
        else if (key == QLatin1String("X-GNOME-Autostart-enabled"))
            switchedOff = switchedOff || value == QLatin1String("false");
    }
    return execMatches && !switchedOff;
}

void XdgAutostartEntry::enable()
{
    const QString folder = QFileInfo(entryPath()).absolutePath();
    if (!QDir().mkpath(folder))
        throw PlatformError(QStringLiteral("Cannot create the folder %1").arg(folder));
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write
    // leaves an existing entry as it was.
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly))
        throw PlatformError(QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString()));
    // The result needs no test here, because commit() fails after a write error.
    file.write(entryText().toUtf8());
    if (!file.commit())
        throw PlatformError(QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString()));
}

void XdgAutostartEntry::disable()
{
    // exists() follows links and reports false for a link whose target is gone. The separate link
    // test below makes sure that such an entry is removed as well.
    QFile file(entryPath());
    // A link is removed itself, never its target.
    if (!QFileInfo(entryPath()).isSymLink() && !file.exists())
        return;
    if (!file.remove())
        throw PlatformError(QStringLiteral("Cannot remove %1: %2").arg(file.fileName(), file.errorString()));
}

} // namespace mervanta
