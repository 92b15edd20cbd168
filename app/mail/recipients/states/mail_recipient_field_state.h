#pragma once

// The state of one address field of the composer (To, Cc or Bcc): the
// committed addresses as chips, the text being typed, and the field's
// address controller kept in step with both after every change, so that
// the composer's link sees addresses still being typed too. Typing "," or
// ";" turns what stands before it into chips; chips are edited, removed,
// dropped in from another field and added from a group's members. An
// outside change of the controller rebuilds the chips and, unless it came
// from another window, asks for the focus. Suggestions and group members
// come from the compose link.

#include "app/mail/engine/mail_models.h"
#include "app/mail/recipients/states/mail_address_controller.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>

namespace mervanta {

class MailDirectory;

class MailRecipientFieldState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(mervanta::MailAddressController* controller READ controller WRITE setController NOTIFY
                   controllerChanged)
    // The compose link (MailComposeLink) that gives suggestions and expands
    // groups.
    Q_PROPERTY(QObject* link READ link WRITE setLink NOTIFY linkChanged)
    Q_PROPERTY(QStringList chips READ chips NOTIFY chipsChanged)
    // The text in the input as this state last saw or set it.
    Q_PROPERTY(QString input READ input NOTIFY inputChanged)
    // The current suggestions, best first: {id, alias, title, subtitle
    // alias, group, own}.
    Q_PROPERTY(QVariantList suggestions READ suggestions NOTIFY suggestionsChanged)

public:
    explicit MailRecipientFieldState(QObject* parent = nullptr);

    MailAddressController* controller() const { return m_controller; }
    void setController(MailAddressController* controller);
    QObject* link() const { return m_link; }
    void setLink(QObject* link);
    const QStringList& chips() const { return m_chips; }
    const QString& input() const { return m_input; }
    QVariantList suggestions() const;

    // The directory that names chips (the engine's unless set; tests).
    void setDirectory(MailDirectory* directory);
    // Where suggestions and group members come from (the link's unless
    // set; tests).
    std::function<QCoro::Task<QList<MailSuggestion>>(QString, QStringList)> suggestionSource;
    std::function<QCoro::Task<QStringList>(MailSuggestion)> groupExpander;

    // The input's text changed to `text`: split at "," and ";", then sync.
    Q_INVOKABLE void type(const QString& text);
    // Turns the typed addresses into chips (no duplicate check).
    Q_INVOKABLE void commit();
    Q_INVOKABLE void removeAt(int index);
    // Removes the first chip equal to `address`.
    Q_INVOKABLE void remove(const QString& address);
    // Commits the input, then puts the chip's address into the input.
    Q_INVOKABLE void editAt(int index);
    // A chip dragged from `source` may be dropped here: only from another
    // field.
    Q_INVOKABLE bool canAccept(QObject* source) const;
    // Takes a chip dropped from `source`: false (refused) from this field;
    // an address already present in any case is not added again, but the
    // drop still counts, so that the source lets it go.
    Q_INVOKABLE bool acceptDrop(const QString& address, QObject* source);
    // Asks for suggestions for the input's text.
    Q_INVOKABLE void requestSuggestions();
    // The user chose the suggestion at `index`: a group's members are
    // added, any other address is committed.
    Q_INVOKABLE void choose(int index);

    Q_INVOKABLE bool isRecipient(const QString& address) const;
    Q_INVOKABLE bool isOwn(const QString& address) const;
    // The directory's name for a known address, else the address as typed.
    Q_INVOKABLE QString chipLabel(const QString& address) const;

    // Adds the members of a group suggestion; nothing when the expansion
    // fails or gives nobody, or the field has gone.
    QCoro::Task<void> addGroup(MailSuggestion group);

signals:
    void controllerChanged();
    void linkChanged();
    void chipsChanged();
    void inputChanged();
    void suggestionsChanged();
    // The input's text was replaced by the state: show `input` with the
    // caret at its end.
    void inputReplaced();
    // An outside change (not from another window) or a chip being edited
    // wants the input focused.
    void focusRequested();

private:
    void sync();
    void restore();
    void setChips(const QStringList& chips);
    void replaceInput(const QString& text);
    MailDirectory* directory() const;
    QCoro::Task<void> fetchSuggestions(QString query);

    QPointer<MailAddressController> m_controller;
    QPointer<QObject> m_link;
    mutable QPointer<MailDirectory> m_directory;
    QStringList m_chips;
    QString m_input;
    QList<MailSuggestion> m_suggestions;
    int m_suggestionRequest = 0;
    bool m_syncing = false;
};

} // namespace mervanta
