#pragma once

#include "app/attachments/states/export_result_state.h"

#include <QAbstractListModel>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace mervanta {

// The export sheets of a window: the progress, success and failure sheets
// of exports, separate from the action-result sheets so that one of each
// can be on screen together. The window's views show its rows (bottom
// sheets, newest last; roles sheetId, sheetState ("success", "failure",
// "exporting"), filePath, directoryPath, multiple) and report when the user
// closes one.
//
// One sheet is held: the last one shown. A success or failure sheet closes
// the held sheet before it opens (so "exporting" is replaced by its
// outcome); an exporting sheet opens above whatever is there. Dismissing
// closes the held sheet; closing the held sheet by hand releases the hold.
class ExportSheetController : public QAbstractListModel {
    Q_OBJECT
    // Set by the window while its sheet host is in the view tree; nothing is
    // shown before.
    Q_PROPERTY(bool attached READ isAttached WRITE setAttached NOTIFY attachedChanged)

public:
    // `exportLocation` gives the preferred export folder, opened by a
    // success sheet that names no folder of its own.
    enum Role { IdRole = Qt::UserRole + 1, StateRole, FilePathRole, DirectoryPathRole, MultipleRole };

    explicit ExportSheetController(std::function<QString()> exportLocation, QObject* parent = nullptr);

    // The controller of one engine, as QML's singleton "ExportSheets"; its
    // export folder comes from setExportLocation.
    static ExportSheetController* create(QQmlEngine* engine, QJSEngine* scriptEngine);
    void setExportLocation(std::function<QString()> exportLocation) { m_exportLocation = std::move(exportLocation); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The sheets as maps of their roles, oldest first.
    QVariantList sheets() const;
    bool isAttached() const { return m_attached; }
    void setAttached(bool attached);

    // Shows a sheet in `state` and logs "export_result_shown".
    void show(ExportResultState state, const std::optional<QString>& filePath = std::nullopt,
              const std::optional<QString>& directoryPath = std::nullopt);
    // Closes the held sheet, if any.
    Q_INVOKABLE void dismiss();

    // The user closed sheet `id`.
    Q_INVOKABLE void sheetClosed(int id);
    // The "Open Folder" link of sheet `id`: logs "open_export_folder" and
    // opens the sheet's folder, or the export folder of the preferences.
    Q_INVOKABLE void openFolder(int id);

    // The held sheet's id, when one is held.
    std::optional<int> heldSheet() const { return m_held; }

signals:
    void attachedChanged();

private:
    struct Sheet {
        int id = 0;
        ExportResultState state = ExportResultState::exporting;
        std::optional<QString> filePath;
        std::optional<QString> directoryPath;
    };

    bool removeSheet(int id);
    const Sheet* find(int id) const;

    std::function<QString()> m_exportLocation;
    QList<Sheet> m_sheets;
    std::optional<int> m_held;
    int m_lastId = 0;
    bool m_attached = false;
};

} // namespace mervanta
