#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace mervanta {

// Path rules of the export folder: absolute test, splitting, normalising,
// parent, equality, containment, relative path and joining, for one of two
// platforms. The POSIX rules (separator "/", letter case significant) are
// the ones in use on Linux; the Windows rules (separators "\" and "/" alike,
// letter case ignored, drive and share roots) serve the Windows build. Pure
// text operations: nothing here touches the file system.
class ExportPathRules {
public:
    enum class Style { posix, windows };

    static ExportPathRules posix() { return ExportPathRules(Style::posix); }
    static ExportPathRules windows() { return ExportPathRules(Style::windows); }
    // The rules of the platform this program runs on.
    static const ExportPathRules& platform();

    Style style() const { return m_style; }

    // Whether a folder name holds a character that no path part may hold:
    // < > : " | ? * or a control character U+0000 to U+001F. Applies to both
    // platforms, so that a folder chosen on one can be named on the other.
    static bool hasInvalidCharacter(const QString& part);

    // POSIX: begins with "/". Windows: a drive letter, a colon and a
    // separator; a share path beginning with two separators; or a path
    // beginning with one separator.
    bool isAbsolute(const QString& path) const;
    // The root ("/", "C:\", "\\server\share\"; empty for a relative path),
    // then the non-empty parts.
    QStringList split(const QString& path) const;
    // No part after the root holds an invalid character.
    bool hasValidSegments(const QString& path) const;
    // One separator between parts, "." dropped, ".." taking away the part
    // before it (never the root), no trailing separator except on the root.
    QString normalise(const QString& path) const;
    // The folder that holds `path` (normalised); the root is its own parent.
    QString parent(const QString& path) const;
    bool equals(const QString& a, const QString& b) const;
    // Whether `other` is `folder` itself or lies inside it.
    bool isSameOrWithin(const QString& folder, const QString& other) const;
    // `path` relative to `folder` (which holds it), with the separator.
    QString relative(const QString& folder, const QString& path) const;
    QString join(const QString& folder, const QString& relativePath) const;

    // The folder picker's address of `path` (normalised): a file URL whose
    // host is empty for a local or drive path and the server of a share;
    // empty for an empty path.
    QUrl fileUrl(const QString& path) const;
    // The path a file URL from the folder picker names, with this
    // platform's separator; empty for a URL that is no local file.
    QString pathOfUrl(const QUrl& url) const;

private:
    explicit ExportPathRules(Style style) : m_style(style) {}

    QChar separator() const;
    bool isSeparator(QChar c) const;
    // The normalised parts, root first.
    QStringList parts(const QString& path) const;
    QString fromParts(const QStringList& parts) const;
    bool sameText(const QString& a, const QString& b) const;

    Style m_style;
};

} // namespace mervanta
