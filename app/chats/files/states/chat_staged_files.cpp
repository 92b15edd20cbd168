/*
 * Holds the staged files as a flat list model that a view reads by role. Each change to the rows
 * runs between Qt's matching begin and end calls and is followed by countChanged and changed. The
 * view removes by row, while removeSerials() works by serial number, because rows shift whenever
 * an earlier entry goes.
 */
#include "app/chats/files/states/chat_staged_files.h"

#include "app/core/log_service.h"
#include "app/utils/file_icons.h"
#include "app/widgets/onboarding_catalogue.h"
#include "app_localizations.h"

namespace mervanta {

ChatStagedFiles::ChatStagedFiles(QObject* parent) : QAbstractListModel(parent) {}

int ChatStagedFiles::rowCount(const QModelIndex& parent) const
{
    // Rows have no children, so a valid parent reports none.
    return parent.isValid() ? 0 : count();
}

QVariant ChatStagedFiles::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const StagedFile& file = m_entries.at(index.row()).file;
    const QString name = AttachmentSending::fileNameOf(file.path);
    switch (role) {
    case PathRole:
        return file.path;
    case NameRole:
        return name;
    case IconRole:
        return fileIconName(AttachmentSending::extensionOf(name));
    case CompressibleRole:
        return AttachmentSending::isCompressible(name);
    case CompressRole:
        return file.compress;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatStagedFiles::roleNames() const
{
    return {{PathRole, "path"}, {NameRole, "name"}, {IconRole, "icon"}, {CompressibleRole, "compressible"},
            {CompressRole, "compress"}};
}

bool ChatStagedFiles::anyCompressed() const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [](const Entry& entry) { return entry.file.compress; });
}

QList<StagedFile> ChatStagedFiles::files() const
{
    QList<StagedFile> files;
    for (const Entry& entry : m_entries)
        files << entry.file;
    return files;
}

QStringList ChatStagedFiles::paths() const
{
    QStringList paths;
    for (const Entry& entry : m_entries)
        paths << entry.file.path;
    return paths;
}

void ChatStagedFiles::add(const QStringList& paths, bool compress)
{
    if (paths.isEmpty())
        return;
    // The range is inclusive: two paths added to three entries insert rows 3 to 4. An empty list
    // would give an end before the start, hence the early return.
    beginInsertRows({}, count(), count() + int(paths.size()) - 1);
    for (const QString& path : paths)
        m_entries << Entry{m_nextSerial++, StagedFile{path, compress}};
    endInsertRows();
    emit countChanged();
    emit changed();
}

void ChatStagedFiles::removeAt(int row)
{
    if (row < 0 || row >= count())
        return;
    beginRemoveRows({}, row, row);
    m_entries.removeAt(row);
    endRemoveRows();
    emit countChanged();
    emit changed();
}

void ChatStagedFiles::removeFromPanel(int row)
{
    // A failure to log is reduced to a warning, so the file still leaves the list.
    try {
        LogService::instance().logEvent(QStringLiteral("file_removed_from_list"), LogCategory::messageEvent,
                                        QStringLiteral("file_list_popup"));
    } catch (const std::exception& e) {
        qWarning("chat: the event file_removed_from_list was not logged: %s", e.what());
    }
    removeAt(row);
}

QString ChatStagedFiles::hdText() const
{
    // The catalogue is looked up from the parent; the model itself serves only when it has none.
    return onboardingCatalogue(parent() ? parent() : this)->hd();
}

QString ChatStagedFiles::removeText() const
{
    return onboardingCatalogue(parent() ? parent() : this)->clickToRemove();
}

void ChatStagedFiles::setCompressAt(int row, bool compress)
{
    // Setting the value a row already has emits nothing, so a view that writes back what it read
    // causes no further round of signals.
    if (row < 0 || row >= count() || m_entries[row].file.compress == compress)
        return;
    m_entries[row].file.compress = compress;
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {CompressRole});
    // The number of entries is the same, but anyCompressed is announced through this signal and
    // may have changed.
    emit countChanged();
    emit changed();
}

void ChatStagedFiles::removeSerials(const QList<quint64>& serials)
{
    bool removed = false;
    // Runs from the last row to the first, so a removal does not shift rows still to be checked.
    // With rows 1 and 3 to go, row 3 leaves first and row 1 keeps its place. Serials that are no
    // longer staged match nothing.
    for (int row = count() - 1; row >= 0; --row) {
        if (!serials.contains(m_entries.at(row).serial))
            continue;
        beginRemoveRows({}, row, row);
        m_entries.removeAt(row);
        endRemoveRows();
        removed = true;
    }
    // Announced once for the whole batch, and not at all when nothing matched.
    if (removed) {
        emit countChanged();
        emit changed();
    }
}

void ChatStagedFiles::clear()
{
    if (m_entries.isEmpty())
        return;
    beginResetModel();
    // The serial counter keeps running, so serials noted before the clear cannot match files
    // staged afterwards.
    m_entries.clear();
    endResetModel();
    emit countChanged();
    emit changed();
}

} // namespace mervanta

#include "moc_chat_staged_files.cpp"
