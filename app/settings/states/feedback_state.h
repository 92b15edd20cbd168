#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>

namespace mervanta {

// The feedback page: hands the text to the default mail program as a new
// message to the support mailbox ("mailto" address, subject "Feedback from
// user", the text as body). Nothing is sent by the application itself.
class FeedbackState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    // What the page needs from the platform; tests put their own in place.
    struct Services {
        // Whether a program is registered for "mailto" addresses.
        std::function<bool()> canOpenMail;
        // Opens the address with that program; false when it did not.
        std::function<bool(const QUrl&)> openUrl;
        // Shows the success (true) or failure result sheet.
        std::function<void(const QString& text, bool success)> showResult;
        // The support mailbox.
        QString supportAddress;
    };

    explicit FeedbackState(QObject* parent = nullptr);
    FeedbackState(Services services, QObject* parent = nullptr);

    static Services platformServices();

    // The URI component encoding: ASCII letters, digits and - _ . ! ~ * ' ( )
    // stay, every other byte of the UTF-8 form becomes "%XX" (upper case).
    static QString encodeComponent(const QString& text);
    // "mailto:<address>?subject=...&body=..." with both parts encoded.
    static QString mailtoUri(const QString& address, const QString& body);

    bool busy() const { return m_busy; }
    QString error() const { return m_error; }

    // Validates the text (blank: the field's error, nothing else happens)
    // and hands it over; returns when done.
    Q_INVOKABLE void submit(const QString& text);
    QCoro::Task<void> runSubmit(QString text);

signals:
    void busyChanged();
    void errorChanged();

private:
    void setBusy(bool busy);

    Services m_services;
    bool m_busy = false;
    QString m_error;
};

} // namespace mervanta
