#pragma once

// The calendar's display helpers for views, as the singleton
// CalendarDisplay: font sizes, time and range texts, the locale's date
// patterns and first weekday, and the calendar surfaces of a theme.

#include "app/theme/app_theme.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

class CalendarDisplay : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The engine's locale name ("en_US" until an engine's scope says
    // otherwise).
    Q_PROPERTY(QString localeName READ localeName NOTIFY localizationsChanged)

public:
    // One per engine, reading that engine's catalogue.
    static CalendarDisplay* create(QQmlEngine* engine, QJSEngine*);

    QString localeName() const;

    Q_INVOKABLE int fontSize(double width) const;
    Q_INVOKABLE QString time(const QDateTime& dateTime, const QString& localeName) const;
    Q_INVOKABLE QString format(const QDateTime& dateTime, const QString& skeleton, const QString& localeName) const;
    // An occurrence map of the models.
    Q_INVOKABLE QString rangeLabel(const QVariantMap& occurrence, const QString& localeName,
                                   const QString& allDayText) const;
    // The day of `day` at hour:00.
    Q_INVOKABLE QDateTime atHour(const QDateTime& day, int hour) const;
    Q_INVOKABLE bool sameDay(const QDateTime& a, const QDateTime& b) const;
    Q_INVOKABLE bool uses24Hour(const QString& localeName) const;
    Q_INVOKABLE int firstDayOfWeek(const QString& localeName) const;
    // The days of the weeks that cover a month (month 0 to 11, as views
    // count them): {date, day, inMonth}; the weeks start on the locale's
    // first day.
    Q_INVOKABLE QVariantList monthDays(int year, int month, const QString& localeName) const;
    // The seven abbreviated weekday names from the locale's first day on.
    Q_INVOKABLE QStringList weekdayNames(const QString& localeName) const;
    // Primary at alpha 38 (light) or 90 (dark) of 255.
    Q_INVOKABLE QColor eventSurface(const mervanta::AppTheme& theme) const;
    // Primary at alpha 18 (light) or 40 (dark).
    Q_INVOKABLE QColor todaySurface(const mervanta::AppTheme& theme) const;
    // Days outside the focused month: on-surface at alpha 10 (dark), else the
    // dimmed surface (or the surface).
    Q_INVOKABLE QColor outsideSurface(const mervanta::AppTheme& theme) const;
    // The colour at that alpha of 255.
    Q_INVOKABLE QColor withAlpha(const QColor& color, int alpha) const;

signals:
    void localizationsChanged();

private:
    explicit CalendarDisplay(QQmlEngine* engine) : QObject(engine), m_engine(engine) {}

    QQmlEngine* m_engine = nullptr;
};

} // namespace mervanta
