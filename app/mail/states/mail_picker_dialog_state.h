#pragma once

// The pop-out window's recipient picker: the recipient suggestions that
// match the search text (display name, nickname or any alias containing
// it, without regard to case; all of them for an empty search), sorted by
// nickname or else display name, each with a check box that adds its id to
// the shared selection or takes it out. Clearing the search shows all
// again with their marks kept.

#include "app/mail/engine/mail_models.h"

#include <QAbstractListModel>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace mervanta {

class MailPickerDialogState : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the pop-out window's picker")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, AliasRole, DisplayRole, GroupRole, CheckedRole };

    MailPickerDialogState(QList<MailSuggestion> suggestions, std::shared_ptr<QSet<QString>> selection,
                          QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    // Ticks or unticks the suggestion shown at `row`.
    Q_INVOKABLE void toggle(int row);
    // The dialog closed: confirmed or not.
    Q_INVOKABLE void answer(bool confirmed) { emit answered(confirmed); }
    // The ids shown, in order.
    QStringList shownIds() const;
    const std::shared_ptr<QSet<QString>>& selection() const { return m_selection; }

signals:
    void queryChanged();
    void answered(bool confirmed);

private:
    void refilter();

    QList<MailSuggestion> m_suggestions;
    std::shared_ptr<QSet<QString>> m_selection;
    QString m_query;
    QList<int> m_shown;
};

} // namespace mervanta
