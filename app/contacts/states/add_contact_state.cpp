/*
 * Backs the screen where an alias is typed. submit() checks the text, updates the field error and,
 * if the text is not blank, starts the base class's add step with the stored resolver, by default
 * the contact service's.
 */
#include "app/contacts/states/add_contact_state.h"

#include "api/async/detached_task.h"
#include "app/widgets/onboarding_catalogue.h"
#include "app/services/binding_service_core.h"
#include "app/services/contact_service.h"
#include "app_localizations.h"

namespace mervanta {

// The service is built at each call, not when the resolver is stored. No expected uid is passed
// here, unlike for a scanned card.
ResolveAndAddContact sessionResolveAndAddContact()
{
    return [](QString alias, const AppLocalizations& localizations, QString screen) {
        return ContactService(BindingServiceCore::ofCoreService())
            .resolveAndAddContact(std::move(alias), localizations, std::move(screen));
    };
}

AddContactState::AddContactState(QObject* parent)
    : AddContactScreenState(parent), m_resolve(sessionResolveAndAddContact())
{
}

AddContactState::~AddContactState() = default;

void AddContactState::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

void AddContactState::submit()
{
    if (busy())
        return;
    const QString error = m_text.trimmed().isEmpty() ? onboardingCatalogue(this)->fieldEmptyError() : QString();
    // A valid submit clears an earlier error; typing alone leaves it in place.
    if (error != m_fieldError) {
        m_fieldError = error;
        emit fieldErrorChanged();
    }
    if (!error.isEmpty())
        return;
    DetachedTask::start(runAddContact(m_resolve, m_text));
}

} // namespace mervanta

#include "moc_add_contact_state.cpp"
