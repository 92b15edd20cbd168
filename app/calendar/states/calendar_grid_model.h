#pragma once

// The time grid's content for its days (one or seven): per day its label
// texts, its all-day occurrences and its timed blocks packed into columns,
// rebuilt on every change of the store, the days or the search.

#include "app/calendar/engine/calendar_event.h"
#include "app/calendar/engine/calendar_layout.h"

#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

class CalendarGridModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QDateTime firstDay READ firstDay WRITE setFirstDay NOTIFY inputsChanged)
    Q_PROPERTY(int dayCount READ dayCount WRITE setDayCount NOTIFY inputsChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY inputsChanged)
    Q_PROPERTY(QString localeName READ localeName WRITE setLocaleName NOTIFY inputsChanged)
    // Per day: {date, isToday, monthDay ("MMMEd"), weekdayDay ("E d"),
    // weekday ("E"), dayNumber, allDay: [occurrence], blocks: [{occurrence,
    // top, height, column, columns}]}.
    Q_PROPERTY(QVariantList days READ days NOTIFY rebuilt)
    Q_PROPERTY(bool hasAllDay READ hasAllDay NOTIFY rebuilt)
    Q_PROPERTY(double dayHeight READ dayHeight CONSTANT)
    Q_PROPERTY(double initialScroll READ initialScroll CONSTANT)

public:
    explicit CalendarGridModel(QObject* parent = nullptr);

    QDateTime firstDay() const { return m_first; }
    void setFirstDay(const QDateTime& day);
    int dayCount() const { return m_count; }
    void setDayCount(int count);
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    QString localeName() const { return m_locale; }
    void setLocaleName(const QString& name);
    QVariantList days() const { return m_days; }
    bool hasAllDay() const { return m_hasAllDay; }
    double dayHeight() const { return kCalendarDayHeight; }
    double initialScroll() const { return kCalendarInitialScroll; }

    // Which header labels fit a row `width` wide, measured on one line in
    // the bold header style: 0 "MMMEd", 1 "E d", 2 two lines.
    Q_INVOKABLE int headerChoice(double width, const QString& fontFamily) const;
    Q_INVOKABLE double headerHeight(int choice) const { return calendarHeaderHeight(choice); }
    // The start of an event created by a tap at `y` in day `index`.
    Q_INVOKABLE QDateTime tapStart(int index, double y) const;
    // What a block shows.
    Q_INVOKABLE mervanta::CalendarBlockLines blockLines(double height, int fontSize) const;

    // The packed blocks of each day (tests and the benchmark).
    const QList<QList<CalendarPlaced>>& placed() const { return m_placed; }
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
    QDateTime m_first;
    int m_count = 7;
    QString m_query;
    QString m_locale = QStringLiteral("en_US");
    QVariantList m_days;
    QList<QList<CalendarPlaced>> m_placed;
    bool m_hasAllDay = false;
};

} // namespace mervanta
