#include "app/utils/launcher_types.h"

#include "app/utils/export_paths.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>

namespace mervanta {

namespace {

const QSet<QString>& launcherExtensions()
{
    static const QSet<QString> extensions = {
        // Windows programs, installers, libraries, shortcuts and scripts.
        "exe", "com", "scr", "pif", "bat", "cmd", "msi", "msp", "mst", "msc", "cpl", "dll", "ocx", "sys", "drv",
        "lnk", "url", "reg", "inf", "scf", "shb", "shs", "hta", "chm", "ps1", "psm1", "psd1", "ps1xml", "vb", "vbs",
        "vbe", "js", "jse", "ws", "wsf", "wsc", "wsh", "jar", "appx", "appxbundle", "msix", "msixbundle",
        "appref-ms", "application", "gadget", "settingcontent-ms", "library-ms", "diagcab", "xbap",
        // Unix launchers, scripts, packages and programs.
        "desktop", "sh", "bash", "zsh", "ksh", "csh", "fish", "run", "bin", "appimage", "elf", "out", "deb",
        "rpm", "flatpakref", "snap", "py", "pyw", "pl", "rb", "command", "app", "action", "workflow"};
    return extensions;
}

const QStringList& launcherMimeTypes()
{
    static const QStringList types = {
        "application/x-executable", "application/x-sharedlib", "application/x-pie-executable",
        "application/x-desktop", "application/x-shellscript", "application/x-msdownload",
        "application/x-ms-dos-executable", "application/vnd.microsoft.portable-executable", "application/x-msi",
        "application/x-ms-shortcut", "application/x-java-archive", "application/x-bat",
        "application/x-appimage", "application/vnd.debian.binary-package", "application/x-rpm",
        "text/x-python", "text/x-python3", "application/x-perl", "application/x-ruby"};
    return types;
}

bool looksLikeProgram(const QByteArray& head)
{
    return head.startsWith("#!") || head.startsWith("\x7f" "ELF") || head.startsWith("MZ");
}

} // namespace

bool LauncherTypes::isExecutableOrLauncher(const QString& fileName, const QByteArray& head)
{
    // The name the file would have on disk, which is what a program
    // opening it goes by.
    const QString name = safeExportFileName(fileName);
    if (launcherExtensions().contains(QFileInfo(name).suffix().toLower())) {
        return true;
    }
    if (looksLikeProgram(head)) {
        return true;
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(name, head);
    for (const QString& launcher : launcherMimeTypes()) {
        if (type.inherits(launcher)) {
            return true;
        }
    }
    return false;
}

bool LauncherTypes::isExecutableOrLauncherFile(const QString& path)
{
    QFile file(path);
    QByteArray head;
    if (file.open(QIODevice::ReadOnly)) {
        head = file.read(4096);
    }
    return isExecutableOrLauncher(QFileInfo(path).fileName(), head);
}

} // namespace mervanta
