#pragma once

// The month view's cells: the weeks that cover the focused month, one row
// per day (day number, today, in the month, its occurrences in display
// order), rebuilt on every change of the store, the month or the search.

#include "app/calendar/engine/calendar_event.h"
#include "app/calendar/engine/calendar_layout.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QStringList>
#include <QVariantMap>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

class CalendarMonthModel : public QAbstractListModel, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QDateTime focusedDate READ focusedDate WRITE setFocusedDate NOTIFY inputsChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY inputsChanged)
    Q_PROPERTY(QString localeName READ localeName WRITE setLocaleName NOTIFY inputsChanged)
    Q_PROPERTY(int weeks READ weeks NOTIFY rebuilt)
    Q_PROPERTY(QStringList weekdays READ weekdays NOTIFY rebuilt)

public:
    enum Role { DateRole = Qt::UserRole + 1, DayNumberRole, TodayRole, InMonthRole, EventsRole, EventCountRole };

    explicit CalendarMonthModel(QObject* parent = nullptr);

    QDateTime focusedDate() const { return m_focused; }
    void setFocusedDate(const QDateTime& date);
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    QString localeName() const { return m_locale; }
    void setLocaleName(const QString& name);
    int weeks() const { return m_weeks; }
    QStringList weekdays() const { return m_weekdays; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The rows of `weeks` weeks in a view `height` high; before the month
    // has weeks, unscrolled rows of the usual height.
    Q_INVOKABLE mervanta::CalendarMonthGeometry geometry(int weeks, double height) const;
    // What a cell body of `height` with `events` occurrences shows.
    Q_INVOKABLE mervanta::CalendarCellFit cellFit(int events, double height) const;

    // The occurrences of each cell (tests and the benchmark).
    const QList<QList<CalendarOccurrence>>& cellOccurrences() const { return m_cells; }
    QDateTime firstShown() const { return m_start; }
    // Made from C++ (tests): builds now and on every later change.
    void rebuild();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void inputsChanged();
    void rebuilt();

private:
    void changedInput();

    // Views build once their properties are set.
    bool m_ready = false;
    QDateTime m_focused;
    QString m_query;
    QString m_locale = QStringLiteral("en_US");
    QDateTime m_start;
    QDateTime m_today;
    int m_weeks = 0;
    QStringList m_weekdays;
    QList<QList<CalendarOccurrence>> m_cells;
};

} // namespace mervanta
