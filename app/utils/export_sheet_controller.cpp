/*
 * Keeps the list of export result sheets that a view shows, and remembers in m_held the newest
 * one, which the next result replaces. show appends a sheet and holds its id; dismiss removes the
 * held sheet, while sheetClosed removes whichever sheet the view names. After each change
 * sheetsChanged tells the view to read sheets() again. While detached, show and dismiss do
 * nothing.
 */
#include "export_sheet_controller.h"

#include "desktop_files.h"
#include "utils_event_log.h"

#include <QVariantMap>

namespace mervanta {

ExportSheetController::ExportSheetController(std::function<QString()> exportLocation, QObject* parent)
    : QObject(parent), m_exportLocation(std::move(exportLocation))
{
}

QVariantList ExportSheetController::sheets() const
{
    QVariantList list;
    for (const Sheet& sheet : m_sheets) {
        // Missing paths turn into empty strings here, so "multiple" carries the fact that no
        // single file path was given.
        list << QVariantMap{{QStringLiteral("id"), sheet.id},
                            {QStringLiteral("state"), exportResultStateName(sheet.state)},
                            {QStringLiteral("filePath"), sheet.filePath.value_or(QString())},
                            {QStringLiteral("directoryPath"), sheet.directoryPath.value_or(QString())},
                            {QStringLiteral("multiple"), !sheet.filePath.has_value()}};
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
        m_sheets.clear();
        m_held.reset();
        emit sheetsChanged();
    }
    emit attachedChanged();
}

void ExportSheetController::show(ExportResultState state, const std::optional<QString>& filePath,
                                 const std::optional<QString>& directoryPath)
{
    if (!m_attached) {
        return;
    }
    // An exporting sheet leaves the held one in the list and takes over m_held. With result 2 on
    // show, exporting adds 3 beside it; the next result removes 3 and adds 4, and 2 stays until
    // sheetClosed or a detach.
    if (state != ExportResultState::exporting && m_held) {
        removeSheet(*m_held);
        m_held.reset();
    }
    UtilsEventLog::log(QStringLiteral("export_result_shown"), LogCategory::media, QStringLiteral("export_result"),
                       {{QStringLiteral("state"), exportResultStateName(state)},
                        {QStringLiteral("multiple"), !filePath.has_value()}});
    // The counter keeps running when the list is cleared, so a late sheetClosed for an old sheet
    // matches no new one.
    const int id = ++m_lastId;
    m_sheets.append(Sheet{id, state, filePath, directoryPath});
    m_held = id;
    emit sheetsChanged();
}

void ExportSheetController::dismiss()
{
    if (!m_attached || !m_held) {
        return;
    }
    const int held = *m_held;
    m_held.reset();
    if (removeSheet(held)) {
        emit sheetsChanged();
    }
}

void ExportSheetController::sheetClosed(int id)
{
    // An empty m_held equals no id, so closing an older sheet leaves the held one alone.
    if (m_held == id) {
        m_held.reset();
    }
    if (removeSheet(id)) {
        emit sheetsChanged();
    }
}

void ExportSheetController::openFolder(int id)
{
    const Sheet* sheet = find(id);
    // Copied out of the sheet, because find returns a pointer into m_sheets that holds only until
    // the list changes.
    const std::optional<QString> own = sheet != nullptr ? sheet->directoryPath : std::nullopt;
    // The argument of value_or is evaluated even when the sheet has its own folder, so an empty
    // m_exportLocation must be tested before the call.
    const QString folder = own.value_or(m_exportLocation ? m_exportLocation() : QString());
    UtilsEventLog::log(QStringLiteral("open_export_folder"), LogCategory::userAction, QStringLiteral("export_result"),
                       {{QStringLiteral("path"), folder}});
    DesktopFiles::instance().openFolder(folder);
}

bool ExportSheetController::removeSheet(int id)
{
    for (qsizetype i = 0; i < m_sheets.size(); ++i) {
        if (m_sheets.at(i).id == id) {
            m_sheets.removeAt(i);
            return true;
        }
    }
    return false;
}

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
