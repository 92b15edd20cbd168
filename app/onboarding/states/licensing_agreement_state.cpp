/*
 * Keeps the acceptance flag of the terms page and lets the two ways onward push their route only
 * while it is set. The terms address is opened through a stored function, which the constructor
 * points at the desktop browser and setUrlOpener can replace.
 */
#include "app/onboarding/states/licensing_agreement_state.h"

#include "app_localizations.h"

#include <QDesktopServices>

namespace mervanta {

LicensingAgreementState::LicensingAgreementState(QObject* parent)
    : OnboardingPageState(parent)
    , m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
}

void LicensingAgreementState::setAccepted(bool on)
{
    // An unchanged value emits nothing, so a view that writes the property back from its change
    // handler does not loop.
    if (on == m_accepted)
        return;
    m_accepted = on;
    emit acceptedChanged();
}

QString LicensingAgreementState::siteAddress()
{
    // The host macro has to be a bare host name, since the scheme goes before it and termsUrl
    // appends a path that starts with a slash.
    return QStringLiteral("https://") + QString::fromUtf8(MERVANTA_WEB_HOST);
}

QUrl LicensingAgreementState::termsUrl()
{
    return QUrl(siteAddress() + QStringLiteral("/legal/terms/"));
}

void LicensingAgreementState::openTerms()
{
    logEvent(QStringLiteral("terms_conditions_link_tapped"), LogCategory::navigation, QString::fromLatin1(screenName));
    if (m_openUrl(termsUrl()))
        return;
    if (shown())
        emit termsOpenFailed(catalogue()->errorTermsAndConditions(siteAddress()));
}

void LicensingAgreementState::createAccount()
{
    // With the flag clear, the call neither logs nor navigates, whatever state the button is in.
    if (!m_accepted)
        return;
    logEvent(QStringLiteral("create_account_from_license_tapped"), LogCategory::navigation,
             QString::fromLatin1(screenName));
    pushRoute(QStringLiteral("/sign-up-choice"));
}

void LicensingAgreementState::signIn()
{
    if (!m_accepted)
        return;
    logEvent(QStringLiteral("sign_in_from_license_tapped"), LogCategory::navigation, QString::fromLatin1(screenName));
    pushRoute(QStringLiteral("/sign-in"));
}

} // namespace mervanta

#include "moc_licensing_agreement_state.cpp"
