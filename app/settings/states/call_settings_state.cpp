/*
 * Backs the advanced settings and call routing pages and their value dialogs. The page states keep
 * no copies: they read from the preferences at each call and pass on its change signals. The
 * dialog states only check typed text and emit saved; storing is left to the page states. A direct
 * save sets the observable value first and then starts a detached write of the same value, so the
 * rows need not wait for the store.
 */
#include "app/settings/states/call_settings_state.h"

#include "api/async/detached_task.h"
#include "app/core/core_service.h"
#include "app/core/preferences.h"
#include "app/settings/states/settings_event_log.h"
#include "app/widgets/onboarding_catalogue.h"
#include "app/widgets/validator.h"
#include "app_localizations.h"

namespace mervanta {

namespace {

// The keys go to the store exactly as written here; a changed spelling would write to another
// entry and leave the old one behind.
const char* const kCallTimeoutKey = "settings.advanced_settings.call_timeout";
const char* const kSrtpMinKey = "settings.advanced_settings.srtp_port_min";
const char* const kSrtpMaxKey = "settings.advanced_settings.srtp_port_max";
const char* const kStunKey = "settings.advanced_settings.call_routing.stun_servers";
const char* const kTurnKey = "settings.advanced_settings.call_routing.turn_server";

// A store write the page does not wait for: the observable value has
// already changed, and a failed write leaves it so.
QCoro::Task<void> callSettingsStoreQuietly(QCoro::Task<void> write)
{
    try {
        // The task was taken by value, so this coroutine's frame owns it across the wait, and a
        // failure ends here instead of leaving the detached task.
        co_await write;
    } catch (...) {
    }
}

// Only writes to the store, so callers set the preference's value themselves beforehand. The kind
// has to fit what the variant holds: integer for an int, list for a QStringList.
void callSettingsStore(Preferences& preferences, const char* key, const QVariant& value, SettingKind kind)
{
    DetachedTask::start(
        callSettingsStoreQuietly(preferences.saveToSecureStorage(QString::fromLatin1(key), value, kind)));
}

void logCallSettingsEvent(const char* event, const char* screen, const OrderedJsonMap& details = {})
{
    logSettingsEvent(QString::fromLatin1(event), LogCategory::settings, QString::fromLatin1(screen), details);
}

} // namespace

// ---- AdvancedSettingsState ---------------------------------------------------

AdvancedSettingsState::AdvancedSettingsState(QObject* parent)
    : AdvancedSettingsState(CoreService::instance().preferences(), parent)
{
}

AdvancedSettingsState::AdvancedSettingsState(Preferences& preferences, QObject* parent)
    : QObject(parent), m_preferences(&preferences)
{
    connect(&preferences, &Preferences::callTimeoutChanged, this, &AdvancedSettingsState::callTimeoutChanged);
    // Both bounds lead to one signal because the range text is built from the two together.
    connect(&preferences, &Preferences::srtpPortMinChanged, this, &AdvancedSettingsState::srtpRangeChanged);
    connect(&preferences, &Preferences::srtpPortMaxChanged, this, &AdvancedSettingsState::srtpRangeChanged);
}

QString AdvancedSettingsState::timeoutText(int milliseconds)
{
    return QString::number(milliseconds / 1000) + QStringLiteral(" s");
}

QString AdvancedSettingsState::rangeText(int lowest, int highest)
{
    // Both bounds must be 0 for the default: 0 and 5000 gives "0-5000".
    if (lowest == 0 && highest == 0)
        return QStringLiteral("Default");
    return QStringLiteral("%1-%2").arg(lowest).arg(highest);
}

QString AdvancedSettingsState::callTimeoutText() const
{
    return timeoutText(m_preferences ? m_preferences->callTimeout() : 0);
}

int AdvancedSettingsState::callTimeoutSeconds() const
{
    return m_preferences ? m_preferences->callTimeout() / 1000 : 0;
}

QString AdvancedSettingsState::srtpRangeText() const
{
    return rangeText(srtpPortMin(), srtpPortMax());
}

int AdvancedSettingsState::srtpPortMin() const
{
    return m_preferences ? m_preferences->srtpPortMin() : 0;
}

int AdvancedSettingsState::srtpPortMax() const
{
    return m_preferences ? m_preferences->srtpPortMax() : 0;
}

void AdvancedSettingsState::openCallRouting()
{
    logCallSettingsEvent("call_routing_tapped", "advanced_settings");
    // The tap is logged even when no router is set; then no page opens.
    if (m_router)
        m_router->push(QStringLiteral("/settings/advanced/call-routing"));
}

void AdvancedSettingsState::callTimeoutDialogOpened()
{
    logCallSettingsEvent("call_timeout_dialog_opened", "advanced_settings");
}

void AdvancedSettingsState::srtpDialogOpened()
{
    logCallSettingsEvent("srtp_port_dialog_opened", "advanced_settings");
}

void AdvancedSettingsState::saveCallTimeout(const QString& seconds)
{
    const std::optional<qint64> value = Validator::parseInteger(seconds);
    // Text that is not an integer is dropped without a message, since the dialog has already
    // checked it.
    if (!m_preferences || !value)
        return;
    // The dialog works in seconds and the preference in milliseconds: "45" is stored as 45000,
    // which timeoutText shows as "45 s".
    const int milliseconds = int(*value * 1000);
    m_preferences->setCallTimeoutValue(milliseconds);
    callSettingsStore(*m_preferences, kCallTimeoutKey, milliseconds, SettingKind::integer);
}

void AdvancedSettingsState::saveSrtpRange(int lowest, int highest)
{
    if (!m_preferences)
        return;
    // The bounds are two separate values with separate signals, so a reader may briefly see the
    // new lowest beside the old highest. They are also two store writes, and one can fail without
    // the other.
    m_preferences->setSrtpPortMinValue(lowest);
    m_preferences->setSrtpPortMaxValue(highest);
    callSettingsStore(*m_preferences, kSrtpMinKey, lowest, SettingKind::integer);
    callSettingsStore(*m_preferences, kSrtpMaxKey, highest, SettingKind::integer);
}

// ---- CallRoutingState ---------------------------------------------------------

CallRoutingState::CallRoutingState(QObject* parent)
    : CallRoutingState(CoreService::instance().preferences(), parent)
{
}

CallRoutingState::CallRoutingState(Preferences& preferences, QObject* parent)
    : QObject(parent), m_preferences(&preferences)
{
    connect(&preferences, &Preferences::stunListChanged, this, &CallRoutingState::changed);
    connect(&preferences, &Preferences::turnListChanged, this, &CallRoutingState::changed);
}

bool CallRoutingState::mediaRelay() const
{
    // There is no separate on/off flag: a missing list and an empty one both mean off. The TURN
    // getters rely on this check before they use the list.
    return m_preferences && m_preferences->turnList() && !m_preferences->turnList()->isEmpty();
}

bool CallRoutingState::peerToPeer() const
{
    return m_preferences && m_preferences->stunList() && !m_preferences->stunList()->isEmpty();
}

QString CallRoutingState::turnUrl() const
{
    // The address is last in both forms, [address] and [user name, password, address], so the last
    // element serves either.
    return mediaRelay() ? m_preferences->turnList()->constLast() : QString();
}

QString CallRoutingState::turnUsername() const
{
    // Only a full list holds a user name before its address.
    return mediaRelay() && m_preferences->turnList()->size() >= 3 ? m_preferences->turnList()->at(0) : QString();
}

QString CallRoutingState::turnPassword() const
{
    // The same size test as for the user name, so a list of two elements shows neither and still
    // gives its last element as the address.
    return mediaRelay() && m_preferences->turnList()->size() >= 3 ? m_preferences->turnList()->at(1) : QString();
}

QString CallRoutingState::turnPasswordMasked() const
{
    return QString(turnPassword().size(), QLatin1Char('.'));
}

QString CallRoutingState::stunUrl() const
{
    // Only the first server is shown, and saveStunUrl replaces the whole list with one address.
    return peerToPeer() ? m_preferences->stunList()->constFirst() : QString();
}

bool CallRoutingState::setLocalNetwork(bool on)
{
    return on;
}

bool CallRoutingState::setMediaRelay(bool on)
{
    OrderedJsonMap details;
    details.insert(QStringLiteral("enabled"), on);
    logCallSettingsEvent("media_relay_toggled", "call_routing", details);
    if (!m_preferences)
        return on;
    if (on) {
        DetachedTask::start(m_preferences->enableTurn());
    } else {
        // Peer to peer is allowed only with media relay, so switching relay off takes STUN down
        // too. Switching it on again brings back TURN alone. The answer is the requested state, as
        // the tasks may still be running.
        DetachedTask::start(m_preferences->disableTurn());
        DetachedTask::start(m_preferences->disableStun());
    }
    return on;
}

bool CallRoutingState::setPeerToPeer(bool on)
{
    OrderedJsonMap details;
    details.insert(QStringLiteral("enabled"), on);
    logCallSettingsEvent("p2p_toggled", "call_routing", details);
    if (!m_preferences)
        return on;
    // Answering false keeps the box off when there is no relay to build on. The event above is
    // already logged by then, so it records the attempt. Switching off needs no relay.
    if (on && !mediaRelay())
        return false;
    DetachedTask::start(on ? m_preferences->enableStun() : m_preferences->disableStun());
    return on;
}

// The names are compared with their case, and "turnURL" and "stunURL" are spelled differently from
// the properties turnUrl and stunUrl.
void CallRoutingState::editOpened(const QString& row)
{
    if (row == QLatin1String("turnURL"))
        logCallSettingsEvent("turn_url_edit_opened", "call_routing");
    else if (row == QLatin1String("turnUsername"))
        logCallSettingsEvent("turn_username_edit_opened", "call_routing");
    else if (row == QLatin1String("turnPassword"))
        logCallSettingsEvent("turn_password_edit_opened", "call_routing");
    else if (row == QLatin1String("stunURL"))
        logCallSettingsEvent("stun_url_edit_opened", "call_routing");
}

void CallRoutingState::saveTurn(const QString& username, const QString& password, const QString& address)
{
    if (!m_preferences)
        return;
    // The parts are known only by position, so all three are written whichever one changed. Saving
    // the user name "ann" over ["turn:host"] gives ["ann", "", "turn:host"]. The list is not empty
    // even if its texts are, so a save also makes mediaRelay true.
    const QStringList list{username, password, address};
    m_preferences->setTurnListValue(list);
    callSettingsStore(*m_preferences, kTurnKey, list, SettingKind::list);
}

// This and the next two savers read the other parts from the current list before saveTurn replaces
// it.
void CallRoutingState::saveTurnUrl(const QString& text)
{
    saveTurn(turnUsername(), turnPassword(), text);
}

void CallRoutingState::saveTurnUsername(const QString& text)
{
    saveTurn(text, turnPassword(), turnUrl());
}

void CallRoutingState::saveTurnPassword(const QString& text)
{
    saveTurn(turnUsername(), text, turnUrl());
}

void CallRoutingState::saveStunUrl(const QString& text)
{
    if (!m_preferences)
        return;
    const QStringList list{text};
    m_preferences->setStunListValue(list);
    callSettingsStore(*m_preferences, kStunKey, list, SettingKind::list);
}

void CallRoutingState::resetToDefault()
{
    logCallSettingsEvent("routing_reset_to_default", "call_routing");
    if (m_preferences)
        DetachedTask::start(m_preferences->resetStunTurnToDefaults());
}

// ---- SetConfigValueState --------------------------------------------------------

SetConfigValueState::SetConfigValueState(QObject* parent)
    : QObject(parent), m_validator(new Validator(this))
{
}

// The validator is a child of this object, so QObject deletes it and nothing is released here.
SetConfigValueState::~SetConfigValueState() = default;

void SetConfigValueState::setKind(const QString& kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    emit kindChanged();
}

void SetConfigValueState::setSecret(bool secret)
{
    if (m_secret == secret)
        return;
    m_secret = secret;
    emit secretChanged();
    // Visibility follows each change of secret, overriding what setHidden chose before; afterwards
    // setHidden can still show the text without changing secret.
    setHidden(secret);
}

void SetConfigValueState::setHidden(bool hidden)
{
    if (m_hidden == hidden)
        return;
    m_hidden = hidden;
    emit hiddenChanged();
}

QString SetConfigValueState::validate(const QString& text) const
{
    if (m_kind == QLatin1String("url"))
        return m_validator->validateStunTurn(text);
    if (m_kind == QLatin1String("username"))
        return m_validator->validateUsernameRouting(text);
    if (m_kind == QLatin1String("password"))
        return m_validator->validatePassword(text);
    if (m_kind == QLatin1String("timeout"))
        return m_validator->validateCallTimeout(text);
    // A null text is the mark for "passed", and submit tests for exactly that. An unknown or unset
    // kind ends here too.
    return {};
}

bool SetConfigValueState::submit(const QString& text)
{
    const QString message = validate(text);
    // Runs for a passing text as well, which clears the message of an earlier attempt. The same
    // message twice emits nothing.
    if (m_error != message) {
        m_error = message;
        emit errorChanged();
    }
    if (!message.isNull())
        return false;
    // The validator saw the text as typed, while receivers of saved get it trimmed.
    emit saved(text.trimmed());
    return true;
}

// ---- SetSrtpPortRangeState --------------------------------------------------------

SetSrtpPortRangeState::SetSrtpPortRangeState(QObject* parent) : QObject(parent) {}

QString SetSrtpPortRangeState::validatePort(const QString& text) const
{
    const std::shared_ptr<const AppLocalizations> texts = onboardingCatalogue(this);
    // Tested before parsing so that an empty field is reported as required and not as a wrong
    // number.
    if (text.trimmed().isEmpty())
        return texts->fieldRequired();
    const std::optional<qint64> port = Validator::parseInteger(text);
    if (!port)
        return texts->portMustBeNumber();
    // 0 is let through although it is no usable port, because 0 for both bounds stands for the
    // default range. So "0" and "65535" pass, "-1" and "65536" do not.
    if (*port != 0 && (*port < 1 || *port > 65535))
        return texts->portOutOfRange();
    return {};
}

bool SetSrtpPortRangeState::submit(const QString& lowest, const QString& highest)
{
    // Both bounds are checked before either can refuse, so two wrong fields show their messages at
    // once and a corrected field loses its old one.
    m_lowestError = validatePort(lowest);
    m_highestError = validatePort(highest);
    emit errorsChanged();
    if (!m_lowestError.isNull() || !m_highestError.isNull())
        return false;
    // Both texts have passed validatePort, so the numbers lie in 0..65535 and fit an int. The pair
    // is not compared: "5000" and "4000" are sent on in that order.
    emit saved(int(Validator::parseInteger(lowest).value_or(0)), int(Validator::parseInteger(highest).value_or(0)));
    return true;
}

} // namespace mervanta

#include "moc_call_settings_state.cpp"
