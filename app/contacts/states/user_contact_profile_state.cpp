/*
 * Links the profile page to the session through a set of replaceable hooks. start() subscribes to
 * the contact and alias streams, whose items update the members that the page's fields read,
 * without overwriting text being edited. Names are sent without waiting for an answer, while an
 * alias save runs as a coroutine that waits for a final result. Both may outlast the page, so they
 * work on copies or check a QPointer before touching the object again.
 */
#include "app/contacts/states/user_contact_profile_state.h"

#include "api/async/completer.h"
#include "api/async/detached_task.h"
#include "api/contacts/uid.h"
#include "api/contacts/user_contact_calls.h"
#include "api/messaging/messaging_calls.h"
#include "api/messaging/user_aliases_calls.h"
#include "app/contacts/engine/signed_in_messaging.h"
#include "app/core/core_service.h"
#include "app/core/log_service.h"
#include "app/widgets/onboarding_catalogue.h"
#include "app/widgets/show_action_results.h"
#include "app_localizations.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QJSEngine>
#include <QPointer>
#include <QRegularExpression>
#include <QUrlQuery>

#ifndef MERVANTA_SUPPORT_EMAIL
#define MERVANTA_SUPPORT_EMAIL ""
#endif

namespace mervanta {

namespace {

OwnContact ownContactOf(const UserContact& contact)
{
    return OwnContact{UserContactCalls::uid(contact).toString(), UserContactCalls::profile(contact),
                      UserContactCalls::mainAlias(contact), UserContactCalls::aliases(contact),
                      UserContactCalls::certificate(contact)};
}

} // namespace

QString userProfileInitials(const QString& name)
{
    // Only the brackets go, not the text inside: "Ann (Bob) Lee" gives the parts "Ann", "Bob" and
    // "Lee" and so "AB". A name of "( )" leaves no part and gives "?". Empty parts are skipped, so
    // the lambda below can read the first character of a part without a check.
    QString cleaned = name.trimmed();
    cleaned.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    const QStringList parts = cleaned.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const auto first = [](const QString& text) {
        const qsizetype length = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
        return text.left(length).toUpper();
    };
    if (parts.isEmpty())
        return QStringLiteral("?");
    if (parts.size() == 1)
        return first(parts.first());
    return first(parts.at(0)) + first(parts.at(1));
}

QUrl accountDeletionLink(const QString& address, const QString& uidText)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("Request Account Termination"));
    query.addQueryItem(QStringLiteral("body"), uidText);
    QUrl link;
    link.setScheme(QStringLiteral("mailto"));
    link.setPath(address);
    // The query is already percent-encoded, with blanks as %20. StrictMode takes it as encoded
    // text, so what the uid or subject contains cannot start another query item.
    link.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return link;
}

QString aliasErrorText(SetAliasResult result, bool handle, const AppLocalizations& texts)
{
    // `handle` chooses the wording only where the two aliases differ. Results without a text of
    // their own show their enumerator name, which is looked up by value, so the names must stay in
    // enum order. runSave() does not call this for success or alreadySet.
    switch (result) {
    case SetAliasResult::ioError:
        return texts.ioError();
    case SetAliasResult::conflict:
        return handle ? texts.profileIdConflict() : texts.profileEmailConflict();
    case SetAliasResult::invalidAlias:
        return handle ? texts.invalidUsername() : texts.invalidEmailError();
    case SetAliasResult::serverError:
        return texts.serverError();
    default:
        return texts.errorMessage(QString::fromLatin1(EnumTraits<SetAliasResult>::names[size_t(result)]));
    }
}

QString UserContactProfileState::configuredSupportAddress()
{
    // A configured value of blanks only becomes empty, which requestAccountDeletion() treats as no
    // address.
    return QString::fromUtf8(MERVANTA_SUPPORT_EMAIL).trimmed();
}

UserContactProfileState::UserContactProfileState(QObject* parent)
    : QObject(parent), m_supportAddress(configuredSupportAddress())
{
    // The session is looked up when a hook is called, not when it is made here, so the page may be
    // constructed before sign-in. The follow hooks return an empty subscription without a session,
    // and start() has to be called again to follow one that comes later.
    m_hooks.followUserContact = [](std::function<void(OwnContact)> onContact) {
        const std::optional<Messaging> messaging = signedInMessaging();
        if (!messaging)
            return StreamSubscription();
        return MessagingCalls::userContact(*messaging)
            .listen([onContact](UserContact contact) { onContact(ownContactOf(contact)); }, [](std::exception_ptr) {});
    };
    m_hooks.followAliases = [](std::function<void(Aliases)> onAliases) {
        const std::optional<Messaging> messaging = signedInMessaging();
        if (!messaging)
            return StreamSubscription();
        return UserAliasesCalls::getCurrent(MessagingCalls::userAliases(*messaging))
            .listen(onAliases, [](std::exception_ptr) {});
    };
    // The profile is taken by value because a coroutine keeps its parameters in its own frame,
    // while a reference could dangle after the first wait.
    m_hooks.setProfile = [](Profile profile) -> QCoro::Task<void> {
        const std::optional<Messaging> messaging = signedInMessaging();
        if (!messaging)
            co_return;
        const UserContact contact = co_await MessagingCalls::userContact(*messaging).first();
        co_await UserContactCalls::setProfile(contact, profile).first();
    };
    m_hooks.setHandle = [](QString value) {
        return UserAliasesCalls::setHandle(MessagingCalls::userAliases(*App::messaging()), value);
    };
    m_hooks.setEmail = [](QString value) {
        return UserAliasesCalls::setEmail(MessagingCalls::userAliases(*App::messaging()), value);
    };
    m_hooks.sheet = [](const QString& text, ActionResultState state) { showActionResults(text, state); };
    m_hooks.openUrl = [](const QUrl& link) { return QDesktopServices::openUrl(link); };
}

UserContactProfileState::~UserContactProfileState()
{
    // Members are destroyed only after this body, so the typed name and the hooks are still
    // usable. This saves a name whose field never lost the focus.
    m_aliasStream.cancel();
    saveNameIfChanged();
}

void UserContactProfileState::start()
{
    // The callbacks hold a QPointer because an item may be delivered after the page is gone.
    QPointer<UserContactProfileState> self(this);
    if (m_hooks.followUserContact)
        m_contactStream = m_hooks.followUserContact([self](OwnContact contact) {
            if (self)
                self->takeContact(contact);
        });
    if (m_hooks.followAliases)
        m_aliasStream = m_hooks.followAliases([self](Aliases aliases) {
            if (self)
                self->takeAliases(aliases);
        });
}

QString UserContactProfileState::name() const
{
    if (!m_contact)
        return {};
    // The alias stands in only when the profile has no display name at all; one that is set but
    // empty is shown as empty.
    return m_contact->profile.display.value_or(m_contact->mainAlias);
}

void UserContactProfileState::takeContact(const OwnContact& contact)
{
    // Stored even while the name is being edited, so a later save carries the latest picture. It
    // must come before name(), which reads it.
    m_contact = contact;
    // During editing both the text and m_lastPutName stay. With "Ann" put in and "Anna" typed, a
    // contact arriving now changes neither, and losing the focus still finds a difference and
    // saves "Anna".
    if (!m_nameFocused) {
        m_lastPutName = name();
        m_nameText = m_lastPutName;
        emit nameTextChanged();
    }
    emit contactChanged();
}

void UserContactProfileState::takeAliases(const Aliases& aliases)
{
    const QString handle = aliases.handle.value_or(QString());
    const QString email = aliases.email.value_or(QString());
    // A field follows the reported alias only while it is unfocused and still shows the previous
    // report, so an unsaved draft survives. With nothing set and "bob" typed, another empty report
    // leaves "bob". The comparison needs the old m_currentHandle, which is why the current values
    // are replaced afterwards.
    if (!m_handleFocused && m_handleText == m_currentHandle)
        m_handleText = handle;
    if (!m_emailFocused && m_emailText == m_currentEmail)
        m_emailText = email;
    m_currentHandle = handle;
    m_currentEmail = email;
    emit aliasesChanged();
}

void UserContactProfileState::setNameText(const QString& text)
{
    if (text == m_nameText)
        return;
    m_nameText = text;
    emit nameTextChanged();
}

void UserContactProfileState::setNameFocused(bool focused)
{
    // Only a real change of focus gets past this, so repeated writes of false do not each try to
    // save.
    if (focused == m_nameFocused)
        return;
    m_nameFocused = focused;
    emit nameTextChanged();
    if (!focused)
        saveNameIfChanged();
}

void UserContactProfileState::saveNameIfChanged()
{
    // Before the first contact there is no picture to carry over, and the profile sent below
    // includes it.
    if (!m_contact || m_nameText == m_lastPutName || !m_hooks.setProfile)
        return;
    // The text as typed: not trimmed, an empty name sent as empty.
    Profile profile{m_nameText, std::nullopt, m_contact->profile.picture};
    // Set before sending, so the destructor does not send the same name again after the focus was
    // lost. A failed send is therefore not repeated for the same text.
    m_lastPutName = m_nameText;
    // Not awaited; a failure is not reported.
    auto send = m_hooks.setProfile;
    // The hook and the profile are parameters, not captures: captures live in the lambda object,
    // which is gone once this statement ends, while the coroutine may still be waiting.
    DetachedTask::start([](auto send, Profile profile) -> QCoro::Task<void> {
        try {
            co_await send(profile);
        } catch (...) {
        }
    }(send, profile));
}

void UserContactProfileState::setHandleText(const QString& text)
{
    if (text == m_handleText)
        return;
    m_handleText = text;
    emit aliasesChanged();
}

void UserContactProfileState::setEmailText(const QString& text)
{
    if (text == m_emailText)
        return;
    m_emailText = text;
    emit aliasesChanged();
}

bool UserContactProfileState::showHandleConfirm() const
{
    // Blanks around the text do not count: " bob " offers the button while no handle is set, and
    // blanks alone do not.
    const QString value = m_handleText.trimmed();
    return handleEditable() && !value.isEmpty() && value != m_currentHandle;
}

bool UserContactProfileState::showEmailConfirm() const
{
    const QString value = m_emailText.trimmed();
    return emailEditable() && !value.isEmpty() && value != m_currentEmail;
}

void UserContactProfileState::setSupportAddress(const QString& address)
{
    if (address == m_supportAddress)
        return;
    m_supportAddress = address;
    emit supportAddressChanged();
}

void UserContactProfileState::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void UserContactProfileState::saveHandle()
{
    DetachedTask::start(runSave(true));
}

void UserContactProfileState::saveEmail()
{
    DetachedTask::start(runSave(false));
}

QCoro::Task<void> UserContactProfileState::runSave(bool handle)
{
    QPointer<UserContactProfileState> self(this);
    // Read before the first wait, so edits made while the save runs do not change what is sent or
    // stored.
    const QString value = (handle ? m_handleText : m_emailText).trimmed();
    // This reference points into the object and is used only before the wait; afterwards the flag
    // is reached through `self`.
    bool& running = handle ? m_handleRunning : m_emailRunning;
    const QString current = handle ? m_currentHandle : m_currentEmail;
    // Stops a second save of the same alias while one runs, a change of an alias already set, and
    // a blank text. The other alias has its own flag.
    if (running || !current.isEmpty() || value.isEmpty())
        co_return;
    running = true;
    setBusy(true);
    const auto texts = onboardingCatalogue(this);
    const auto sheet = m_hooks.sheet;
    // The first result that is not `processing`; none when the call fails
    // or its stream ends without one.
    std::optional<SetAliasResult> outcome;
    // Covers both a hook that throws at once and a failure while waiting; either leaves `outcome`
    // empty.
    try {
        Stream<SetAliasResult> stream = handle ? m_hooks.setHandle(value) : m_hooks.setEmail(value);
        // The three callbacks share the completer, and isCompleted() lets just the first of them
        // complete it. For processing, conflict, end of stream the result is conflict, and the end
        // is ignored.
        auto result = Completer<std::optional<SetAliasResult>>::create();
        StreamSubscription subscription = stream.listen(
            [result](SetAliasResult item) {
                if (item != SetAliasResult::processing && !result->isCompleted())
                    result->complete(item);
            },
            [result](std::exception_ptr) {
                if (!result->isCompleted())
                    result->complete(std::nullopt);
            },
            [result] {
                if (!result->isCompleted())
                    result->complete(std::nullopt);
            });
        outcome = co_await result->wait();
    } catch (...) {
    }
    // The page may have been closed during the wait, and then no member may be touched.
    if (!self)
        co_return;
    self->setBusy(false);
    // Without an outcome the page just stops being busy, and the user can try again. On success
    // the sent value becomes the current alias right away, making the field read-only without
    // waiting for the alias stream. The running flag is cleared last, after the signal and the
    // sheet.
    if (outcome) {
        if (*outcome == SetAliasResult::success || *outcome == SetAliasResult::alreadySet) {
            (handle ? self->m_currentHandle : self->m_currentEmail) = value;
            emit self->aliasesChanged();
        } else {
            sheet(aliasErrorText(*outcome, handle, *texts), ActionResultState::failure);
        }
    }
    (handle ? self->m_handleRunning : self->m_emailRunning) = false;
}

void UserContactProfileState::requestAccountDeletion()
{
    LogService::instance().logEvent(QStringLiteral("account_termination_requested"), LogCategory::settings,
                                    QStringLiteral("security"));
    if (m_supportAddress.isEmpty()) {
        // No address is built in: without one configured nothing opens.
        LogService::instance().logEvent(QStringLiteral("account_termination_no_address"), LogCategory::error,
                                        QStringLiteral("security"));
        return;
    }
    QString uid;
    // The session's uid is preferred, with the last contact as a fallback. With neither, the mail
    // body is empty.
    if (const MessagingSession* session = CoreService::instance().session())
        uid = session->userUid().toString();
    else if (m_contact)
        uid = m_contact->uid;
    // Success means that the link was opened, not that a mail was sent.
    if (m_hooks.openUrl(accountDeletionLink(m_supportAddress, uid)))
        m_hooks.sheet(onboardingCatalogue(this)->feedbackSubmittedSuccessfully(), ActionResultState::success);
}

void UserContactProfileState::copyToClipboard(const QString& text)
{
    if (text.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(text);
    m_hooks.sheet(onboardingCatalogue(this)->copiedToClipboard(), ActionResultState::success);
}

UserContactProfileScroll& UserContactProfileScroll::instance()
{
    // Never deleted, so it outlives every QML engine that uses it.
    static UserContactProfileScroll* scroll = new UserContactProfileScroll;
    return *scroll;
}

UserContactProfileScroll* UserContactProfileScroll::create(QQmlEngine*, QJSEngine*)
{
    UserContactProfileScroll* scroll = &instance();
    // Without this the QML engine could take ownership and delete the object that instance() keeps
    // handing out.
    QJSEngine::setObjectOwnership(scroll, QJSEngine::CppOwnership);
    return scroll;
}

void UserContactProfileScroll::scrollToTop()
{
    // The number itself means nothing; pages react to the change, so every call has to produce a
    // new value.
    ++m_count;
    emit countChanged();
}

} // namespace mervanta

#include "moc_user_contact_profile_state.cpp"
