/*
 * Runs the shared add step for the screens derived from this class. The step talks to a View
 * object instead of the state itself, and the View forwards failures and route changes as signals
 * while the state exists. Because the View is shared and holds only a weak pointer, the step can
 * finish after the screen is gone.
 */
#include "app/contacts/states/add_contact_screen_state.h"

#include "app/widgets/onboarding_catalogue.h"
#include "app_localizations.h"

#include <QPointer>

namespace mervanta {

// The screen as the shared add step sees it: shown while the state lives.
class AddContactScreenState::View : public AddContactView {
public:
    explicit View(AddContactScreenState* state) : m_state(state) {}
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
    QPointer<AddContactScreenState> m_state;
};

AddContactScreenState::AddContactScreenState(QObject* parent)
    : QObject(parent), m_view(std::make_shared<View>(this))
{
}

AddContactScreenState::~AddContactScreenState() = default;

void AddContactScreenState::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

QCoro::Task<std::optional<bool>> AddContactScreenState::runAddContact(ResolveAndAddContact resolve, QString alias)
{
    if (m_busy)
        co_return std::nullopt;
    QPointer<AddContactScreenState> self(this);
    // The view and the texts are held in the coroutine's frame: the step uses both across
    // suspensions, when the state and its members may already be destroyed.
    const std::shared_ptr<View> view = m_view;
    const std::shared_ptr<const AppLocalizations> texts = onboardingCatalogue(this);
    setBusy(true);
    const bool found = co_await addContact(view, *texts, std::move(resolve), std::move(alias));
    // From here on members are reached only through `self`, as `this` may be dangling.
    if (!self)
        co_return std::nullopt;
    self->setBusy(false);
    co_return found;
}

} // namespace mervanta

#include "moc_add_contact_screen_state.cpp"
