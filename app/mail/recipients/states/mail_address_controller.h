#pragma once

// The text of one address field as the composer binds it to its compose
// link: the field's addresses joined with ", ". `remote` is set while the
// composer applies a change that came from another window, so that the
// field rebuilds its chips without taking the focus.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

class MailAddressController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool remote READ remote WRITE setRemote NOTIFY remoteChanged)

public:
    explicit MailAddressController(QObject* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    bool remote() const { return m_remote; }
    void setRemote(bool remote);
    // Sets the text as a change from another window: listeners hear of it
    // while `remote` is set.
    void applyRemote(const QString& text);

signals:
    void textChanged();
    void remoteChanged();

private:
    QString m_text;
    bool m_remote = false;
};

} // namespace mervanta
