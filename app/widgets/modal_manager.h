#pragma once

#include "app/widgets/action_result_state.h"

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QJSEngine;
class QQmlEngine;

namespace mervanta {

// The result sheets of the main window: bottom sheets with an icon and a
// text that report success, failure or an operation in progress. One
// instance for the process (QML's singleton "ModalManager"); the main
// window's ActionResultSheetHost shows its rows (roles sheetId, text,
// sheetState: "success", "failure", "processing"; newest last) and reports
// when the user closes one.
//
// The manager remembers the sheet it showed last. A success or failure sheet
// closes the remembered sheet before it opens, so a run of outcomes leaves
// exactly one sheet on screen and a processing sheet is replaced by its
// outcome; a processing sheet opens above whatever is there. A sheet closed
// by the user is forgotten only when it is still the remembered one. Sheets
// stay until dismissed or replaced; nothing is shown while no host is
// attached (early start-up, torn-down window).
//
// From C++ use showActionResults (show_action_results.h); from QML
// `ModalManager.showActionResults(text, "success")`.
class ModalManager : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Set by the sheet host while it is in the main window's view tree.
    Q_PROPERTY(bool attached READ isAttached WRITE setAttached NOTIFY attachedChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, TextRole, StateRole };

    static ModalManager& instance();
    static ModalManager* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool isAttached() const { return m_attached; }
    void setAttached(bool attached);

    // Shows a sheet with `text` in `state` (rules above).
    void show(const QString& text, ActionResultState state);
    // QML's form: `state` by its name; an unknown name shows nothing.
    Q_INVOKABLE void showActionResults(const QString& text, const QString& state);
    // The user closed sheet `id` (tap on the dimmed area, drag down).
    Q_INVOKABLE void sheetClosed(int id);

    // The remembered sheet's id, when one is remembered.
    std::optional<int> rememberedSheet() const { return m_remembered; }
    // Back to no sheets and none remembered (tests only).
    void resetForTest();

signals:
    void attachedChanged();
    void countChanged();

private:
    ModalManager() = default;

    struct Sheet {
        int id = 0;
        QString text;
        ActionResultState state = ActionResultState::success;
    };

    void removeSheet(int id);

    QList<Sheet> m_sheets;
    std::optional<int> m_remembered;
    int m_lastId = 0;
    bool m_attached = false;
};

} // namespace mervanta
