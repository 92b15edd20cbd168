#pragma once

// The calendar workspace: the view mode, the focused date and the mini
// month's month, moving through time (a week, a day or a month at a time,
// the day clamped to the month's length), the sidebar choice, the search
// text, today's events for the sidebar and the narrow and mobile layouts.

#include "app/calendar/engine/calendar_event.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

class CalendarWorkspaceState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(QDateTime focusedDate READ focusedDate NOTIFY focusedDateChanged)
    Q_PROPERTY(QDateTime visibleMonth READ visibleMonth NOTIFY visibleMonthChanged)
    Q_PROPERTY(bool sidebarShown READ sidebarShown WRITE setSidebarShown NOTIFY sidebarShownChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString localeName READ localeName WRITE setLocaleName NOTIFY localeNameChanged)
    Q_PROPERTY(QString title READ title NOTIFY focusedDateChanged)
    Q_PROPERTY(QString visibleMonthTitle READ visibleMonthTitle NOTIFY visibleMonthChanged)
    // The time grid's days: the focused week (week view) or day.
    Q_PROPERTY(QDateTime gridFirstDay READ gridFirstDay NOTIFY focusedDateChanged)
    Q_PROPERTY(int gridDayCount READ gridDayCount NOTIFY viewChanged)
    Q_PROPERTY(QDateTime agendaTo READ agendaTo NOTIFY focusedDateChanged)
    // {date, day (0 outside the month), isToday, selected} per cell.
    Q_PROPERTY(QVariantList miniCells READ miniCells NOTIFY visibleMonthChanged)
    Q_PROPERTY(QStringList miniWeekdays READ miniWeekdays NOTIFY visibleMonthChanged)
    // Today's occurrences, without the search.
    Q_PROPERTY(QVariantList todayEvents READ todayEvents NOTIFY todayEventsChanged)
    // The jump picker's bounds: 1 January fifty years before and after.
    Q_PROPERTY(QDateTime jumpFirst READ jumpFirst NOTIFY focusedDateChanged)
    Q_PROPERTY(QDateTime jumpLast READ jumpLast NOTIFY focusedDateChanged)
    // A call is in progress (the narrow top bar grows for its banner).
    Q_PROPERTY(bool inCall READ inCall NOTIFY inCallChanged)

public:
    enum Mode { Month, Week, Day, Agenda };
    Q_ENUM(Mode)

    explicit CalendarWorkspaceState(QObject* parent = nullptr);

    int view() const { return m_view; }
    void setView(int mode);
    QDateTime focusedDate() const { return m_focused; }
    QDateTime visibleMonth() const { return m_visibleMonth; }
    bool sidebarShown() const { return m_sidebarShown; }
    void setSidebarShown(bool shown);
    QString searchText() const { return m_search; }
    void setSearchText(const QString& text);
    QString localeName() const { return m_locale; }
    void setLocaleName(const QString& name);
    QString title() const;
    QString visibleMonthTitle() const;
    QDateTime gridFirstDay() const;
    int gridDayCount() const { return m_view == Day ? 1 : 7; }
    QDateTime agendaTo() const;
    QVariantList miniCells() const;
    QStringList miniWeekdays() const;
    QVariantList todayEvents() const { return m_todayEvents; }
    QDateTime jumpFirst() const;
    QDateTime jumpLast() const;
    bool inCall() const;

    // Focus the day of `date` (its midnight); the mini month follows.
    Q_INVOKABLE void focus(const QDateTime& date);
    // Previous (-1) or next (+1) week, day or month by the view.
    Q_INVOKABLE void shift(int step);
    Q_INVOKABLE void goToday();
    Q_INVOKABLE void showDay(const QDateTime& date);
    // The mini month alone moves.
    Q_INVOKABLE void shiftVisibleMonth(int step);
    // 09:00 of the focused date, where a new event starts.
    Q_INVOKABLE QDateTime newEventStart() const;
    // The day's 09:00.
    Q_INVOKABLE QDateTime nineOn(const QDateTime& day) const;
    // Below 720 the workspace is narrow (sidebar only in the drawer); a
    // window below 800 is mobile (top bar and compact header).
    Q_INVOKABLE bool isNarrow(double width) const { return width < 720; }
    Q_INVOKABLE bool isMobile(double windowWidth) const { return windowWidth < 800; }
    Q_INVOKABLE double topBarHeight(bool inCall) const { return inCall ? 86 : 56; }
    Q_INVOKABLE void refreshToday();

signals:
    void viewChanged();
    void focusedDateChanged();
    void visibleMonthChanged();
    void sidebarShownChanged();
    void searchTextChanged();
    void localeNameChanged();
    void todayEventsChanged();
    void inCallChanged();

private:
    int m_view = Month;
    QDateTime m_focused;
    QDateTime m_visibleMonth;
    bool m_sidebarShown = true;
    QString m_search;
    QString m_locale = QStringLiteral("en_US");
    QVariantList m_todayEvents;
};

} // namespace mervanta
