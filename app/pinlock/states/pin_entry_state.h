#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

// The entry of a PIN page: what has been typed (on the pad or the
// keyboard), whether it is shown as dots, and the message under the field.
// Messages are catalogue keys (with a number or a detail where the text
// takes one), so the page shows them in the user's language.
class PinEntryState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Base of the PIN pages' states")
    Q_PROPERTY(QString entry READ entry WRITE setEntry NOTIFY entryChanged)
    Q_PROPERTY(bool hidden READ hidden NOTIFY hiddenChanged)
    Q_PROPERTY(QString messageKey READ messageKey NOTIFY messageChanged)
    Q_PROPERTY(QString messageDetail READ messageDetail NOTIFY messageChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    using QObject::QObject;

    const QString& entry() const { return m_entry; }
    // The keyboard's text: any characters, any length.
    void setEntry(const QString& text);
    bool hidden() const { return m_hidden; }
    const QString& messageKey() const { return m_messageKey; }
    const QString& messageDetail() const { return m_messageDetail; }
    // True while a check or a write runs; submits are ignored meanwhile.
    bool busy() const { return m_busy; }

    // A pad key: appends while the entry is shorter than the pad's limit.
    Q_INVOKABLE void appendDigit(const QString& digit);
    Q_INVOKABLE void backspace();
    // The "clear" control: empties the entry and removes the message.
    Q_INVOKABLE void clear();
    Q_INVOKABLE void toggleHidden();

signals:
    void entryChanged();
    void hiddenChanged();
    void messageChanged();
    void busyChanged();
    // The field gives up the keyboard focus (after a message) or takes it.
    void focusRequested(bool focus);

protected:
    // How many characters the pad may enter; -1 for no limit.
    virtual int padLimit() const = 0;
    void setMessage(const QString& key, const QString& detail = {});
    void setBusy(bool busy);

private:
    QString m_entry;
    bool m_hidden = true;
    QString m_messageKey;
    QString m_messageDetail;
    bool m_busy = false;
};

} // namespace mervanta
