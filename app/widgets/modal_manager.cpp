/*
 * Holds the open result sheets as a flat list model and decides which of them a new one replaces.
 * While a host is attached, show appends a row under a fresh id and remembers it; a later outcome,
 * or sheetClosed from the view, takes rows out through removeSheet. Each change of the list is
 * wrapped in the model's begin and end calls and followed by countChanged.
 */
#include "app/widgets/modal_manager.h"

#include <QJSEngine>

namespace mervanta {

ModalManager& ModalManager::instance()
{
    static ModalManager manager;
    return manager;
}

ModalManager* ModalManager::create(QQmlEngine*, QJSEngine*)
{
    // Shared by every engine of the process; no engine may delete it.
    ModalManager* manager = &instance();
    QJSEngine::setObjectOwnership(manager, QJSEngine::CppOwnership);
    return manager;
}

int ModalManager::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_sheets.size());
}

QVariant ModalManager::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_sheets.size())
        return {};
    const Sheet& sheet = m_sheets.at(index.row());
    switch (role) {
    case IdRole:
        return sheet.id;
    case TextRole:
        return sheet.text;
    case StateRole:
        return actionResultStateName(sheet.state);
    default:
        return {};
    }
}

QHash<int, QByteArray> ModalManager::roleNames() const
{
    return {{IdRole, "sheetId"}, {TextRole, "text"}, {StateRole, "sheetState"}};
}

void ModalManager::setAttached(bool attached)
{
    if (m_attached == attached)
        return;
    // Set before the signals below, so a handler that calls show during a detach adds nothing.
    m_attached = attached;
    if (!attached && !m_sheets.isEmpty()) {
        // Sheets go with the view tree that showed them.
        beginResetModel();
        m_sheets.clear();
        m_remembered.reset();
        endResetModel();
        emit countChanged();
    }
    emit attachedChanged();
}

void ModalManager::show(const QString& text, ActionResultState state)
{
    if (!m_attached)
        return;
    // A processing sheet skips this and becomes the remembered one itself. After failure 1 and
    // processing 2, a success removes 2 and opens as 3, while 1 stays below it.
    if (state != ActionResultState::processing && m_remembered) {
        const int replaced = *m_remembered;
        // Forgotten before removal, since removeSheet emits countChanged and listeners should not
        // find a remembered id whose row is gone.
        m_remembered.reset();
        removeSheet(replaced);
    }
    // Ids are not reused, even after a detach, so a late close report for an old sheet cannot hit
    // a newer one.
    const int id = ++m_lastId;
    beginInsertRows(QModelIndex(), int(m_sheets.size()), int(m_sheets.size()));
    m_sheets.append(Sheet{id, text, state});
    endInsertRows();
    m_remembered = id;
    emit countChanged();
}

void ModalManager::showActionResults(const QString& text, const QString& state)
{
    if (const std::optional<ActionResultState> value = actionResultStateFromName(state))
        show(text, *value);
}

void ModalManager::sheetClosed(int id)
{
    if (m_remembered == id)
        m_remembered.reset();
    removeSheet(id);
}

void ModalManager::resetForTest()
{
    beginResetModel();
    m_sheets.clear();
    m_remembered.reset();
    endResetModel();
    emit countChanged();
}

// An id that is no longer listed changes nothing and emits nothing, as when a sheet was replaced
// before its close was reported.
void ModalManager::removeSheet(int id)
{
    for (qsizetype i = 0; i < m_sheets.size(); ++i) {
        if (m_sheets.at(i).id == id) {
            beginRemoveRows(QModelIndex(), int(i), int(i));
            m_sheets.removeAt(i);
            endRemoveRows();
            emit countChanged();
            return;
        }
    }
}

} // namespace mervanta

#include "moc_modal_manager.cpp"
