#include "app/utils/export_paths.h"

#include "app/utils/file_system_error.h"

#include <QFile>
#include <QSet>
#include <QTextBoundaryFinder>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace mervanta {

namespace {

QString joined(const QString& folder, const QString& name)
{
    if (folder.endsWith(QLatin1Char('/'))) {
        return folder + name;
    }
    return folder + QLatin1Char('/') + name;
}

// Creates `path` as a new empty file; false when something is already there
// (a file, a folder or a link, even a dangling one).
bool createExclusively(const QString& path, ExportFileMode mode)
{
    const QByteArray native = QFile::encodeName(path);
    const mode_t permissions = mode == ExportFileMode::userDefault ? 0666 : 0600;
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);
    if (fd < 0) {
        if (errno == EEXIST) {
            return false;
        }
        throw FileSystemError::fromErrno(QStringLiteral("Cannot create"), path, errno);
    }
    ::close(fd);
    return true;
}

// Characters that make a name show something else than it is, or nothing:
// C0 and C1 controls, the direction controls and marks, zero-width and
// other invisible formatting characters, the line and paragraph separators,
// the tag characters and the Hangul fillers.
bool isHiddenCharacter(char32_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x00ad || c == 0x061c || c == 0x180e ||
           (c >= 0x200b && c <= 0x200f) || (c >= 0x202a && c <= 0x202e) || (c >= 0x2060 && c <= 0x2064) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0xfeff || c == 0x2028 || c == 0x2029 ||
           (c >= 0xe0000 && c <= 0xe007f) || c == 0x115f || c == 0x1160 || c == 0x3164 || c == 0xffa0;
}

// Characters a Windows file name cannot hold (":" would name a stream of
// another file).
bool isRefusedByWindows(char32_t c)
{
    return c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' || c == '*';
}

QString withoutTrailingDotsAndBlanks(QString name)
{
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))) {
        name.chop(1);
    }
    return name;
}

// Whether Windows takes `name` for a device: the part before the first dot,
// without trailing blanks, is a device's name in any letter case.
bool isWindowsDeviceName(const QString& name)
{
    static const QSet<QString> devices = [] {
        QSet<QString> names{QStringLiteral("con"), QStringLiteral("prn"), QStringLiteral("aux"),
                            QStringLiteral("nul"), QStringLiteral("conin$"), QStringLiteral("conout$")};
        for (const QString& port : {QStringLiteral("com"), QStringLiteral("lpt")}) {
            for (const QString& digit : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                         QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                                         QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
                                         QStringLiteral("\u00b9"), QStringLiteral("\u00b2"), QStringLiteral("\u00b3")}) {
                names.insert(port + digit);
            }
        }
        return names;
    }();
    QString stem = name.section(QLatin1Char('.'), 0, 0);
    while (stem.endsWith(QLatin1Char(' '))) {
        stem.chop(1);
    }
    return devices.contains(stem.toLower());
}

// `name` cut at whole characters (grapheme clusters) before its extension
// until it takes at most kMaxExportNameBytes in UTF-8; an extension too long
// to keep is cut with the rest.
QString shortened(const QString& name)
{
    if (name.toUtf8().size() <= kMaxExportNameBytes) {
        return name;
    }
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString extension = dot > 0 ? name.mid(dot) : QString();
    if (extension.toUtf8().size() > 16) {
        extension.clear();
    }
    const QString base = extension.isEmpty() ? name : name.left(dot);
    const int room = kMaxExportNameBytes - int(extension.toUtf8().size());
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, base);
    qsizetype end = 0;
    int bytes = 0;
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        const int size = int(QStringView(base).mid(end, next - end).toUtf8().size());
        if (bytes + size > room) {
            break;
        }
        bytes += size;
        end = next;
    }
    return base.left(end) + extension;
}

} // namespace

QString safeExportFileName(const QString& name)
{
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    QString safe;
    for (const char32_t c : name.mid(cut + 1).toUcs4()) {
        if (isHiddenCharacter(c)) {
            continue;
        }
        safe += isRefusedByWindows(c) ? QString(QLatin1Char('_')) : QString::fromUcs4(&c, 1);
    }
    safe = withoutTrailingDotsAndBlanks(safe);
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String("..")) {
        return QStringLiteral("attachment");
    }
    safe = withoutTrailingDotsAndBlanks(shortened(safe));
    if (isWindowsDeviceName(safe)) {
        safe.prepend(QLatin1Char('_'));
    }
    return safe;
}

QString numberedFileName(const QString& name, int n)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    return QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(extension);
}

QCoro::Task<QString> availableExportPath(QString folder, QString fileName, ExportReservations* reserved,
                                         ExportFileMode mode)
{
    if (folder.isEmpty()) {
        // Joining would give a path from the file system's root.
        throw FileSystemError(QStringLiteral("No folder was chosen for %1").arg(fileName));
    }
    const QString name = safeExportFileName(fileName);
    QString candidate = joined(folder, name);
    for (int n = 1;; ++n) {
        const bool taken = reserved != nullptr && reserved->contains(candidate);
        if (!taken && createExclusively(candidate, mode)) {
            if (reserved != nullptr) {
                reserved->insert(candidate);
            }
            co_return candidate;
        }
        candidate = joined(folder, numberedFileName(name, n));
    }
}

void releaseExportReservation(const QString& path)
{
    ::unlink(QFile::encodeName(path).constData());
}

} // namespace mervanta
