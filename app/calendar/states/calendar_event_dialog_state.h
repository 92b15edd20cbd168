#pragma once

// The event dialog: a new event or an existing one with its notes loaded in
// the background, start and end as dates and times (dates alone when all
// day; the stored end of an all-day event is the next midnight), moving the
// start keeps the length, the range is checked as the user edits, and save
// and delete go through the calendar store. A new event that was added but
// whose notes could not be written keeps its id, so trying again edits it.
// Once a save or a delete succeeded the dialog is done: both stay off until
// it is opened again, so a key that still reaches a button while the dialog
// closes writes nothing more.

#include <QDateTime>
#include <QObject>
#include <QTime>
#include <QVariantMap>

#include <qcoro/qcorotask.h>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace mervanta {

class CalendarEventDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isNew READ isNew NOTIFY changed)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString location READ location WRITE setLocation NOTIFY changed)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY changed)
    Q_PROPERTY(bool allDay READ allDay WRITE setAllDay NOTIFY changed)
    Q_PROPERTY(QDateTime startDate READ startDate NOTIFY changed)
    Q_PROPERTY(QDateTime endDate READ endDate NOTIFY changed)
    Q_PROPERTY(int startMinutes READ startMinutes NOTIFY changed)
    Q_PROPERTY(int endMinutes READ endMinutes NOTIFY changed)
    // Derived: the stored start and (exclusive) end.
    Q_PROPERTY(QDateTime start READ start NOTIFY changed)
    Q_PROPERTY(QDateTime end READ end NOTIFY changed)
    Q_PROPERTY(bool validRange READ validRange NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(bool notesReady READ notesReady NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    // Delete acts: nothing runs and the dialog is not done.
    Q_PROPERTY(bool canRemove READ canRemove NOTIFY changed)

public:
    explicit CalendarEventDialogState(QObject* parent = nullptr);

    // A new event from `start` (an hour long, or that day when all day).
    Q_INVOKABLE void openNew(const QDateTime& start, bool allDay = false);
    // An occurrence map of the models; its notes start loading.
    Q_INVOKABLE void openEvent(const QVariantMap& occurrence);

    bool isNew() const { return !m_editing; }
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QString location() const { return m_location; }
    void setLocation(const QString& location);
    QString notes() const { return m_notes; }
    void setNotes(const QString& notes);
    bool allDay() const { return m_allDay; }
    void setAllDay(bool allDay);
    QDateTime startDate() const { return m_startDate; }
    QDateTime endDate() const { return m_endDate; }
    int startMinutes() const { return m_startTime.hour() * 60 + m_startTime.minute(); }
    int endMinutes() const { return m_endTime.hour() * 60 + m_endTime.minute(); }
    QDateTime start() const;
    QDateTime end() const;
    bool validRange() const { return end() > start(); }
    bool canSave() const { return !m_saving && !m_done && !m_title.trimmed().isEmpty() && validRange(); }
    bool canRemove() const { return m_editing && !m_saving && !m_done; }
    bool notesReady() const { return !m_editing || m_loadedNotes.has_value(); }
    bool saving() const { return m_saving; }

    // Picks: a new start (date or time) keeps the length; the end's date and
    // time are taken as picked.
    Q_INVOKABLE void pickStartDate(const QDateTime& date);
    Q_INVOKABLE void pickStartTime(int hour, int minute);
    Q_INVOKABLE void pickEndDate(const QDateTime& date);
    Q_INVOKABLE void pickEndTime(int hour, int minute);
    // Only when it can; closeRequested() on success (the buttons then stay
    // off until the next open), the fields kept and the buttons enabled
    // again on failure.
    Q_INVOKABLE void save();
    // The user confirmed; closeRequested() on success.
    Q_INVOKABLE void remove();

signals:
    void changed();
    void closeRequested();

private:
    void moveStart(const QDateTime& date, QTime time);
    QCoro::Task<void> loadNotes(QString id);
    QCoro::Task<void> runSave();
    QCoro::Task<void> runRemove();
    void setSaving(bool saving);
    void finish();

    // The stored entry: the edited event's, or the one a first save added.
    std::optional<QString> m_eventId;
    std::optional<QString> m_loadedNotes;
    QString m_title;
    QString m_location;
    QString m_notes;
    bool m_allDay = false;
    QDateTime m_startDate;
    QDateTime m_endDate;
    QTime m_startTime;
    QTime m_endTime;
    bool m_saving = false;
    // A save or delete succeeded since the dialog was opened.
    bool m_done = false;
    bool m_editing = false;
};

} // namespace mervanta
