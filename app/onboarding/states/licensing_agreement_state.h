#pragma once

#include "app/widgets/onboarding_page_state.h"

#include <QUrl>

#include <functional>

namespace mervanta {

// The terms-of-use page: the acceptance flag gates the two ways on. The
// flag lives only here: it is never stored, sent or read elsewhere, so every
// new page starts with it clear.
class LicensingAgreementState : public mervanta::OnboardingPageState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool accepted READ accepted WRITE setAccepted NOTIFY acceptedChanged)

public:
    static constexpr const char* screenName = "licensing_agreement";

    // Opens an address in the default browser; false when it cannot.
    using UrlOpener = std::function<bool(const QUrl&)>;

    explicit LicensingAgreementState(QObject* parent = nullptr);

    bool accepted() const { return m_accepted; }
    void setAccepted(bool on);
    // "Accept the" and "to continue." flip the flag.
    Q_INVOKABLE void toggle() { setAccepted(!m_accepted); }

    // "License Agreement": logs and opens the terms page; when that cannot be
    // opened, reports the message naming the site's root address.
    Q_INVOKABLE void openTerms();
    Q_INVOKABLE void createAccount();
    Q_INVOKABLE void signIn();

    // The terms page of the maker's web site and the site's root address.
    static QUrl termsUrl();
    static QString siteAddress();

    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

signals:
    void acceptedChanged();
    // The transient message shown when the terms page cannot be opened.
    void termsOpenFailed(const QString& message);

private:
    bool m_accepted = false;
    UrlOpener m_openUrl;
};

} // namespace mervanta
