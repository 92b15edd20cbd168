#pragma once

// The add-contact screen: validates the typed alias, runs the shared
// add-contact step (resolve, add when new, open the profile) and reports
// failures in the failure sheet, keeping the typed text.

#include "app/contacts/states/add_contact_screen_state.h"
#include "app/services/add_contact.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

class AddContactState : public mervanta::AddContactScreenState {
    // (The base is named in full so the QML type registration finds it.)
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // The field's validation text, empty while valid.
    Q_PROPERTY(QString fieldError READ fieldError NOTIFY fieldErrorChanged)

public:
    explicit AddContactState(QObject* parent = nullptr);
    ~AddContactState() override;

    QString text() const { return m_text; }
    void setText(const QString& text);
    QString fieldError() const { return m_fieldError; }

    // Replaces the contact service's step (tests).
    void setResolver(ResolveAndAddContact resolve) { m_resolve = std::move(resolve); }

    // Validates (a blank text sends nothing) and submits the text as typed.
    Q_INVOKABLE void submit();

signals:
    void textChanged();
    void fieldErrorChanged();

private:
    QString m_text;
    QString m_fieldError;
    ResolveAndAddContact m_resolve;
};

// The service's resolve-and-add over the session CoreService holds.
ResolveAndAddContact sessionResolveAndAddContact();

} // namespace mervanta
