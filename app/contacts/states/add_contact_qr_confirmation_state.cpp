/*
 * Holds the fields of a scanned card and adds its contact on request. The request goes from add()
 * to run(), which binds the card's uid to the addition function and passes the result to the base
 * class's runAddContact(); that step keeps the busy mark and announces failures. The default
 * addition goes to the contact service with the card's uid as the expected one. Only a found
 * contact asks the dialog to close.
 */
#include "app/contacts/states/add_contact_qr_confirmation_state.h"

#include "api/async/detached_task.h"
#include "api/contacts/uid.h"
#include "app/widgets/onboarding_catalogue.h"
#include "app/services/binding_service_core.h"
#include "app/services/contact_service.h"
#include "app/services/add_contact.h"
#include "app_localizations.h"

#include <QPointer>

namespace mervanta {

namespace {

// Takes its strings by value because a coroutine can outlive the caller's arguments.
// `localizations` stays a reference, so the caller must keep it alive until the task ends;
// runAddContact() does so by holding the texts in its own frame.
QCoro::Task<AddContactResult> addSessionCardContact(QString alias, QString cardUid,
                                                    const AppLocalizations& localizations, QString screen)
{
    // A uid that does not parse could match nobody, so the addition ends here, before the service
    // is called.
    const std::optional<Uid> expected = Uid::parse(cardUid);
    if (!expected)
        co_return AddContactResult{AddContactResult::AddContactFailure{localizations.contactNotFound()}};
    co_return co_await ContactService(BindingServiceCore::ofCoreService())
        .resolveAndAddContact(std::move(alias), localizations, std::move(screen), *expected);
}

} // namespace

AddContactQrConfirmationState::AddContactQrConfirmationState(QObject* parent)
    : AddContactScreenState(parent), m_add(addSessionCardContact)
{
}

AddContactQrConfirmationState::~AddContactQrConfirmationState() = default;

void AddContactQrConfirmationState::setUid(const QString& uid)
{
    if (uid == m_uid)
        return;
    m_uid = uid;
    emit cardChanged();
}

void AddContactQrConfirmationState::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit cardChanged();
}

void AddContactQrConfirmationState::setUsername(const QString& username)
{
    if (username == m_username)
        return;
    m_username = username;
    emit cardChanged();
}

void AddContactQrConfirmationState::setEmail(const QString& email)
{
    if (email == m_email)
        return;
    m_email = email;
    emit cardChanged();
}

QVariantList AddContactQrConfirmationState::rows() const
{
    QVariantList rows;
    const auto row = [&rows](const char* field, const QString& value) {
        if (!value.isEmpty())
            rows.append(QVariantMap{{QStringLiteral("field"), QString::fromLatin1(field)}, {QStringLiteral("value"), value}});
    };
    row("name", m_name);
    row("username", m_username);
    row("email", m_email);
    return rows;
}

void AddContactQrConfirmationState::add()
{
    if (!busy())
        DetachedTask::start(run());
}

QCoro::Task<void> AddContactQrConfirmationState::run()
{
    // The dialog can be destroyed while the addition is suspended. Everything needed later is
    // therefore copied into locals first, and `this` is not touched after the await.
    QPointer<AddContactQrConfirmationState> self(this);
    const AddCardContact add = m_add;
    const QString cardUid = m_uid;
    // The shared step knows only an alias, so the card's uid travels in the capture.
    const ResolveAndAddContact resolve = [add, cardUid](QString alias, const AppLocalizations& localizations,
                                                        QString screen) {
        return add(std::move(alias), cardUid, localizations, std::move(screen));
    };
    const std::optional<bool> found = co_await runAddContact(resolve, alias());
    // An empty answer counts as not found, so after a failure the dialog stays open.
    if (self && found.value_or(false))
        emit self->closeRequested();
}

} // namespace mervanta

#include "moc_add_contact_qr_confirmation_state.cpp"
