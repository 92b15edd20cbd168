#pragma once

// The agenda's days from `from` up to `to` (exclusive), each with the
// occurrences that overlap it in display order; while searching only the
// days that have some. Rows are built when a view asks for them.

#include "app/calendar/engine/calendar_event.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

class CalendarAgendaModel : public QAbstractListModel, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QDateTime from READ from WRITE setFrom NOTIFY inputsChanged)
    Q_PROPERTY(QDateTime to READ to WRITE setTo NOTIFY inputsChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY inputsChanged)
    Q_PROPERTY(QString localeName READ localeName WRITE setLocaleName NOTIFY inputsChanged)
    // The query holds more than white space.
    Q_PROPERTY(bool searching READ searching NOTIFY rebuilt)
    Q_PROPERTY(int count READ count NOTIFY rebuilt)

public:
    enum Role { DateRole = Qt::UserRole + 1, LabelRole, TodayRole, EventsRole };

    explicit CalendarAgendaModel(QObject* parent = nullptr);

    QDateTime from() const { return m_from; }
    void setFrom(const QDateTime& from);
    QDateTime to() const { return m_to; }
    void setTo(const QDateTime& to);
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    QString localeName() const { return m_locale; }
    void setLocaleName(const QString& name);
    bool searching() const;
    int count() const { return int(m_days.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void rebuild();
    void classBegin() override {}
    void componentComplete() override { rebuild(); }

signals:
    void inputsChanged();
    void rebuilt();

private:
    struct Day {
        QDateTime date;
        QList<CalendarOccurrence> occurrences;
    };
    void changedInput();

    bool m_ready = false;
    QDateTime m_from;
    QDateTime m_to;
    QString m_query;
    QString m_locale = QStringLiteral("en_US");
    QList<Day> m_days;
    QDateTime m_today;
};

} // namespace mervanta
