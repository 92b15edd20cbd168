/*
 * Breaks path text into a list of parts and builds it up again, under the separator and
 * letter-case rules that the object's style selects. split() cuts off the root and the non-empty
 * parts, parts() resolves "." and ".." in that list, and fromParts() puts the separators back.
 * Comparison, containment, parent and relative paths work on these resolved parts, so different
 * spellings of one path agree before they are compared. An object holds nothing but its style, so
 * calls can come in any order.
 */
#include "app/settings/engine/export_path_rules.h"

namespace mervanta {

const ExportPathRules& ExportPathRules::platform()
{
#ifdef _WIN32
    // A function-local static is built once, on the first call, and lasts until the program ends,
    // so callers may keep the returned reference.
    static const ExportPathRules rules = windows();
#else
    static const ExportPathRules rules = posix();
#endif
    return rules;
}

bool ExportPathRules::hasInvalidCharacter(const QString& part)
{
    for (const QChar c : part) {
        if (c.unicode() <= 0x1F)
            return true;
        // Neither "/" nor "\" is listed, because hasValidSegments() passes in parts that split()
        // has already cut at the separators.
        switch (c.unicode()) {
        case '<':
        case '>':
        case ':':
        case '"':
        case '|':
        case '?':
        case '*':
            return true;
        default:
            break;
        }
    }
    return false;
}

QChar ExportPathRules::separator() const
{
    return m_style == Style::windows ? QLatin1Char('\\') : QLatin1Char('/');
}

bool ExportPathRules::isSeparator(QChar c) const
{
    return c == QLatin1Char('/') || (m_style == Style::windows && c == QLatin1Char('\\'));
}

bool ExportPathRules::isAbsolute(const QString& path) const
{
    // front() must not be called on an empty string, so the empty path is answered first.
    if (path.isEmpty())
        return false;
    if (m_style == Style::posix)
        return path.front() == QLatin1Char('/');
    if (isSeparator(path.front()))
        return true;
    // "C:\x" passes, while "C:" and "C:x" count as relative. The limit of 128 is needed because
    // isLetter() also accepts letters outside ASCII.
    return path.size() >= 3 && path[0].isLetter() && path[0].unicode() < 128 && path[1] == QLatin1Char(':')
           && isSeparator(path[2]);
}

QStringList ExportPathRules::split(const QString& path) const
{
    QString root;
    qsizetype start = 0;
    if (m_style == Style::posix) {
        if (path.startsWith(QLatin1Char('/'))) {
            root = QStringLiteral("/");
            start = 1;
        }
    } else if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        // A share: "\\server\share\" is the root.
        qsizetype at = 2;
        QStringList names;
        // Takes the server and share names, skipping repeated separators. In "\\server\share\a"
        // the names end at 8 and 14, which leaves `at` at 15, on the "a". With only "\\server" the
        // loop stops at the end of the text with one name.
        while (names.size() < 2 && at <= path.size()) {
            qsizetype end = at;
            while (end < path.size() && !isSeparator(path[end]))
                ++end;
            if (end > at)
                names << path.mid(at, end - at);
            at = end + 1;
        }
        root = QStringLiteral("\\\\") + names.join(QLatin1Char('\\')) + QLatin1Char('\\');
        // When nothing follows the last name, `at` is one past the end of the text and has to be
        // brought back.
        start = qMin(at, path.size());
    } else if (path.size() >= 3 && path[1] == QLatin1Char(':') && isSeparator(path[2])) {
        // The root gets a backslash whichever separator the path used, so "C:/x" and "C:\x" have
        // equal roots.
        root = path.left(2) + QLatin1Char('\\');
        start = 3;
    } else if (!path.isEmpty() && isSeparator(path[0])) {
        root = QStringLiteral("\\");
        start = 1;
    }
    QStringList result;
    if (!root.isEmpty())
        result << root;
    QString part;
    for (qsizetype i = start; i < path.size(); ++i) {
        if (isSeparator(path[i])) {
            // Empty parts are dropped, so repeated and trailing separators leave no trace:
            // "/a//b/" gives "/", "a", "b".
            if (!part.isEmpty())
                result << part;
            part.clear();
        } else {
            part += path[i];
        }
    }
    if (!part.isEmpty())
        result << part;
    return result;
}

bool ExportPathRules::hasValidSegments(const QString& path) const
{
    const QStringList all = split(path);
    // The root is skipped because that of a drive, "C:\", holds a colon, which would be refused.
    // In the relative "C:x" the colon is checked and refused.
    const qsizetype first = isAbsolute(path) ? 1 : 0;
    for (qsizetype i = first; i < all.size(); ++i) {
        if (hasInvalidCharacter(all[i]))
            return false;
    }
    return true;
}

QStringList ExportPathRules::parts(const QString& path) const
{
    const QStringList all = split(path);
    const bool absolute = isAbsolute(path);
    QStringList result;
    if (absolute)
        result << all.front();
    for (qsizetype i = absolute ? 1 : 0; i < all.size(); ++i) {
        const QString& part = all[i];
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            const qsizetype floor = absolute ? 1 : 0;
            // "/a/../../b" becomes "/", "b", as the second ".." finds only the root and is
            // dropped. The relative "a/../../b" becomes "..", "b": with nothing left to take away,
            // the ".." must stay, and a later ".." may not cancel it.
            if (result.size() > floor && result.back() != QLatin1String(".."))
                result.removeLast();
            else if (!absolute)
                result << part;
            continue;
        }
        result << part;
    }
    return result;
}

QString ExportPathRules::fromParts(const QStringList& all) const
{
    if (all.isEmpty())
        return {};
    // A root already ends in its separator, so joining it like the other parts would double it:
    // "C:\", "a", "b" give "C:\a\b".
    if (isAbsolute(all.front()) || (m_style == Style::windows && all.front().endsWith(separator()))) {
        QString path = all.front();
        return path + all.mid(1).join(separator());
    }
    return all.join(separator());
}

QString ExportPathRules::normalise(const QString& path) const
{
    return fromParts(parts(path));
}

QString ExportPathRules::parent(const QString& path) const
{
    QStringList all = parts(path);
    const qsizetype floor = isAbsolute(path) ? 1 : 0;
    if (all.size() > floor)
        all.removeLast();
    // A relative path of a single part, such as "a", has nothing left here; "." names the folder
    // that holds it.
    if (all.isEmpty())
        return QStringLiteral(".");
    return fromParts(all);
}

bool ExportPathRules::sameText(const QString& a, const QString& b) const
{
    return m_style == Style::windows ? a.compare(b, Qt::CaseInsensitive) == 0 : a == b;
}

bool ExportPathRules::equals(const QString& a, const QString& b) const
{
    return sameText(normalise(a), normalise(b));
}

bool ExportPathRules::isSameOrWithin(const QString& folder, const QString& other) const
{
    const QStringList outer = parts(folder);
    const QStringList inner = parts(other);
    if (inner.size() < outer.size())
        return false;
    // Whole parts are compared, not the beginning of the text, so "/ab" does not count as inside
    // "/a".
    for (qsizetype i = 0; i < outer.size(); ++i) {
        if (!sameText(outer[i], inner[i]))
            return false;
    }
    return true;
}

QString ExportPathRules::relative(const QString& folder, const QString& path) const
{
    const QStringList outer = parts(folder);
    const QStringList inner = parts(path);
    // Only the number of the folder's parts is used and the parts themselves are not compared, so
    // the caller must know that the folder holds the path. "/a/b" and "/a/b/c/d" give "c/d"; the
    // folder itself gives an empty string.
    return inner.mid(outer.size()).join(separator());
}

QString ExportPathRules::join(const QString& folder, const QString& relativePath) const
{
    if (relativePath.isEmpty())
        return normalise(folder);
    // Normalising removes the doubled separator when the folder already ends in one: "/a/" and "b"
    // give "/a/b".
    return normalise(folder + separator() + relativePath);
}

QUrl ExportPathRules::fileUrl(const QString& path) const
{
    if (path.isEmpty())
        return {};
    QString local = normalise(path);
    if (m_style == Style::windows)
        local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // "C:/x" becomes "file:///C:/x" and "//server/share" "file://server/share";
    // a URL put together by hand would make the drive letter a host.
    return QUrl::fromLocalFile(local);
}

QString ExportPathRules::pathOfUrl(const QUrl& url) const
{
    if (!url.isLocalFile())
        return {};
    QString local = url.toLocalFile();
    if (m_style == Style::windows) {
        // A drive's path comes as "/C:/x" where Qt does not strip it itself.
        if (local.size() > 2 && local[0] == QLatin1Char('/') && local[1].isLetter() && local[2] == QLatin1Char(':'))
            local.remove(0, 1);
        local.replace(QLatin1Char('/'), QLatin1Char('\\'));
    }
    return local;
}

} // namespace mervanta
