#pragma once

// The add-contact screen: validates the typed alias, runs the shared
// add-contact step (resolve, add when new, open the profile) and reports
// failures in the failure sheet, keeping the typed text.

#include "app/utils/add_contact.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace mervanta {

class AddContactState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The field's validation text, empty while valid.
    Q_PROPERTY(QString fieldError READ fieldError NOTIFY fieldErrorChanged)

public:
    explicit AddContactState(QObject* parent = nullptr);
    ~AddContactState() override;

    QString text() const { return m_text; }
    void setText(const QString& text);
    bool busy() const { return m_busy; }
    QString fieldError() const { return m_fieldError; }

    // Replaces the contact service's step (tests).
    void setResolver(ResolveAndAddContact resolve) { m_resolve = std::move(resolve); }

    // Validates (a blank text sends nothing) and submits the text as typed.
    Q_INVOKABLE void submit();

signals:
    void textChanged();
    void busyChanged();
    void fieldErrorChanged();
    void failure(const QString& message);
    void replaceRoute(const QString& location);

private:
    class View;
    QCoro::Task<void> run(QString alias);
    void setBusy(bool busy);

    QString m_text;
    bool m_busy = false;
    QString m_fieldError;
    ResolveAndAddContact m_resolve;
    std::shared_ptr<View> m_view;
};

// The service's resolve-and-add over the session CoreService holds.
ResolveAndAddContact sessionResolveAndAddContact();

} // namespace mervanta
