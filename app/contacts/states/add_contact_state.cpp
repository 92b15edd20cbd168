#include "app/contacts/states/add_contact_state.h"

#include "api/async/detached_task.h"
#include "app/onboarding/onboarding_catalogue.h"
#include "app/services/binding_service_core.h"
#include "app/services/contact_service.h"
#include "app_localizations.h"

#include <QPointer>

namespace mervanta {

class AddContactState::View : public AddContactView {
public:
    explicit View(AddContactState* state) : m_state(state) {}
    bool isShown() const override { return m_state != nullptr; }
    void showFailure(const QString& message) override
    {
        if (m_state)
            emit m_state->failure(message);
    }
    void replaceRoute(const QString& location) override
    {
        if (m_state)
            emit m_state->replaceRoute(location);
    }

private:
    QPointer<AddContactState> m_state;
};

ResolveAndAddContact sessionResolveAndAddContact()
{
    return [](QString alias, const AppLocalizations& localizations, QString screen) {
        return ContactService(BindingServiceCore::ofCoreService())
            .resolveAndAddContact(std::move(alias), localizations, std::move(screen));
    };
}

AddContactState::AddContactState(QObject* parent)
    : QObject(parent), m_resolve(sessionResolveAndAddContact()), m_view(std::make_shared<View>(this))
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

void AddContactState::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void AddContactState::submit()
{
    if (m_busy)
        return;
    const QString error = m_text.trimmed().isEmpty() ? onboardingCatalogue(this)->fieldEmptyError() : QString();
    if (error != m_fieldError) {
        m_fieldError = error;
        emit fieldErrorChanged();
    }
    if (!error.isEmpty())
        return;
    DetachedTask::start(run(m_text));
}

QCoro::Task<void> AddContactState::run(QString alias)
{
    QPointer<AddContactState> self(this);
    const std::shared_ptr<View> view = m_view;
    const std::shared_ptr<const AppLocalizations> texts = onboardingCatalogue(this);
    const ResolveAndAddContact resolve = m_resolve;
    setBusy(true);
    co_await addContact(view, *texts, resolve, alias);
    if (self)
        self->setBusy(false);
}

} // namespace mervanta
