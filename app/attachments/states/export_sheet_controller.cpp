/*
 * Keeps an ordered list of export sheets and publishes it as model rows, remembering at most one
 * of them as held. show appends a row and moves the hold to it; dismiss and sheetClosed release
 * the hold and drop the row through removeSheet. show and dismiss do nothing while the controller
 * is detached, and detaching empties the list. Ids come from a counter that is not reset on
 * detach, so a late sheetClosed for a sheet already gone matches no row and changes nothing.
 */
#include "app/attachments/states/export_sheet_controller.h"

#include "app/utils/desktop_files.h"
#include "app/utils/utils_event_log.h"

#include <QVariantMap>

namespace mervanta {

ExportSheetController::ExportSheetController(std::function<QString()> exportLocation, QObject* parent)
    : QAbstractListModel(parent), m_exportLocation(std::move(exportLocation))
{
}

int ExportSheetController::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_sheets.size());
}

QVariant ExportSheetController::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_sheets.size()) {
        return {};
    }
    const Sheet& sheet = m_sheets.at(index.row());
    switch (role) {
    case IdRole:
        return sheet.id;
    case StateRole:
        return exportResultStateName(sheet.state);
    case FilePathRole:
        return sheet.filePath.value_or(QString());
    case DirectoryPathRole:
        return sheet.directoryPath.value_or(QString());
    case MultipleRole:
        // A sheet counts as multiple when it was shown without a file path, whatever its state;
        // views see an empty filePath in that case, so this role tells them why.
        return !sheet.filePath.has_value();
    default:
        return {};
    }
}

QHash<int, QByteArray> ExportSheetController::roleNames() const
{
    return {{IdRole, "sheetId"},
            {StateRole, "sheetState"},
            {FilePathRole, "filePath"},
            {DirectoryPathRole, "directoryPath"},
            {MultipleRole, "multiple"}};
}

ExportSheetController* ExportSheetController::create(QQmlEngine* /*engine*/, QJSEngine* /*scriptEngine*/)
{
    // The engine owns its singleton.
    return new ExportSheetController([] { return QString(); });
}

QVariantList ExportSheetController::sheets() const
{
    QVariantList list;
    const QHash<int, QByteArray> roles = roleNames();
    for (int row = 0; row < rowCount(); ++row) {
        QVariantMap sheet;
        // Reading through data() for each role keeps these maps identical to what a delegate sees
        // in the rows.
        for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
            sheet.insert(QString::fromLatin1(it.value()), data(index(row), it.key()));
        }
        list << sheet;
    }
    return list;
}

void ExportSheetController::setAttached(bool attached)
{
    if (m_attached == attached) {
        return;
    }
    m_attached = attached;
    if (!attached) {
        // Sheets go with the view tree that showed them.
        beginResetModel();
        m_sheets.clear();
        m_held.reset();
        endResetModel();
    }
    emit attachedChanged();
}

void ExportSheetController::show(ExportResultState state, const std::optional<QString>& filePath,
                                 const std::optional<QString>& directoryPath)
{
    if (!m_attached) {
        return;
    }
    // The held sheet is removed whatever its state. With exporting sheets 1 and 2 shown in turn, a
    // success removes 2 and appends 3, leaving 1 and 3; sheet 1 then stays until it is closed by
    // id or the window detaches.
    if (state != ExportResultState::exporting && m_held) {
        removeSheet(*m_held);
        m_held.reset();
    }
    UtilsEventLog::log(QStringLiteral("export_result_shown"), LogCategory::media, QStringLiteral("export_result"),
                       {{QStringLiteral("state"), exportResultStateName(state)},
                        {QStringLiteral("multiple"), !filePath.has_value()}});
    const int id = ++m_lastId;
    // The new row's number is the size before the append, so both bounds are read here, ahead of
    // the change to the list.
    beginInsertRows(QModelIndex(), int(m_sheets.size()), int(m_sheets.size()));
    m_sheets.append(Sheet{id, state, filePath, directoryPath});
    endInsertRows();
    m_held = id;
}

void ExportSheetController::dismiss()
{
    if (!m_attached || !m_held) {
        return;
    }
    // The id is copied and the hold cleared first, so code reacting to the row removal already
    // sees that no sheet is held.
    const int held = *m_held;
    m_held.reset();
    removeSheet(held);
}

void ExportSheetController::sheetClosed(int id)
{
    // An empty hold never equals an id, and closing a sheet other than the held one leaves the
    // hold in place.
    if (m_held == id) {
        m_held.reset();
    }
    removeSheet(id);
}

void ExportSheetController::openFolder(int id)
{
    const Sheet* sheet = find(id);
    const std::optional<QString> own = sheet != nullptr ? sheet->directoryPath : std::nullopt;
    // The preferred folder is looked up even when the sheet has its own, because value_or
    // evaluates its argument first. The test matters because calling an empty std::function
    // throws. A sheet that has already gone also falls back to this folder.
    const QString folder = own.value_or(m_exportLocation ? m_exportLocation() : QString());
    UtilsEventLog::log(QStringLiteral("open_export_folder"), LogCategory::userAction, QStringLiteral("export_result"),
                       {{QStringLiteral("path"), folder}});
    DesktopFiles::instance().openFolder(folder);
}

bool ExportSheetController::removeSheet(int id)
{
    for (qsizetype i = 0; i < m_sheets.size(); ++i) {
        if (m_sheets.at(i).id == id) {
            beginRemoveRows(QModelIndex(), int(i), int(i));
            m_sheets.removeAt(i);
            endRemoveRows();
            // Ids are unique, so the search ends at the first match, and the loop never continues
            // over a list that has just shifted.
            return true;
        }
    }
    return false;
}

// The pointer refers into m_sheets and is good only until the list next changes.
const ExportSheetController::Sheet* ExportSheetController::find(int id) const
{
    for (const Sheet& sheet : m_sheets) {
        if (sheet.id == id) {
            return &sheet;
        }
    }
    return nullptr;
}

} // namespace mervanta

#include "moc_export_sheet_controller.cpp"
