/*
 * Turns what the compose link reports into what the pop-out window displays: a cover over the page
 * and a window title. The constructor subscribes to the link, whose lock and privacy signals run
 * updateCover and whose general change signal runs retitle. Both recompute from the link's current
 * state and signal only a difference. The title's wording also needs a catalogue, so
 * setLocalization stores the scope and retitles. The constructor itself sets the cover but no
 * title, which comes with the first retitle.
 */
#include "app/mail/compose/states/mail_compose_window_app_state.h"

#include "app/l10n/localization_scope.h"
#include "app/mail/compose/engine/mail_compose_remote.h"
#include "app/mail/composer/states/mail_composer_state.h"
#include "app/widgets/onboarding_catalogue.h"

#include "app_localizations.h"

#include <QGuiApplication>
#include <QPalette>

#include <unicode/locid.h>

namespace mervanta {

MailComposeWindowAppState::MailComposeWindowAppState(MailComposeRemote* link, ThemeMode themeMode,
                                                     std::optional<QLocale> locale,
                                                     std::function<void(const QString&)> setTitle, bool warmup,
                                                     QObject* parent)
    : QObject(parent)
    , m_link(link)
    , m_themeMode(themeMode)
    , m_locale(std::move(locale))
    , m_warmup(warmup)
    , m_setTitle(std::move(setTitle))
{
    // QLocale names put the language before the first underscore, so "ar_EG" is tested as "ar" and
    // sets the flag. Without a locale the flag stays false.
    if (m_locale) {
        const QString name = m_locale->name();
        m_rightToLeft = rightToLeftLanguage(name.section(QLatin1Char('_'), 0, 0));
    }
    if (m_link) {
        connect(m_link, &MailComposeRemote::lockedChanged, this, &MailComposeWindowAppState::updateCover);
        connect(m_link, &MailComposeRemote::obscuredChanged, this, &MailComposeWindowAppState::updateCover);
        connect(m_link, &MailComposeLink::changed, this, &MailComposeWindowAppState::retitle);
    }
    // The link may already be locked or obscured when this object is made, and the connections
    // above report only later changes.
    updateCover();
}

int MailComposeWindowAppState::composerLayout()
{
    return int(MailComposerState::Window);
}

MailComposeLink* MailComposeWindowAppState::session() const
{
    return m_link.data();
}

void MailComposeWindowAppState::showMain()
{
    if (m_link)
        m_link->showMain();
}

bool MailComposeWindowAppState::dark() const
{
    switch (m_themeMode) {
    case ThemeMode::dark:
        return true;
    case ThemeMode::light:
        return false;
    case ThemeMode::system:
        break;
    }
    // The desktop's choice, as its palette shows it.
    const QPalette palette = QGuiApplication::palette();
    // A background darker than its text counts as dark: lightness 30 under text of 230 gives true,
    // equal values give false.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

bool MailComposeWindowAppState::rightToLeftLanguage(const QString& code)
{
    if (code.isEmpty())
        return false;
    const icu::Locale canonical = icu::Locale::createCanonical(code.toLatin1().constData());
    const QString language = QString::fromLatin1(canonical.getLanguage());
    return language == QLatin1String("ar") || language == QLatin1String("he") || language == QLatin1String("fa") ||
           language == QLatin1String("ur");
}

std::optional<QLocale> MailComposeWindowAppState::localeFrom(const QVariant& entry)
{
    if (entry.typeId() != QMetaType::QVariantList && entry.typeId() != QMetaType::QStringList)
        return std::nullopt;
    const QVariantList parts = entry.toList();
    if (parts.isEmpty() || parts[0].toString().isEmpty())
        return std::nullopt;
    QString name = parts[0].toString();
    // Null or empty parts are skipped without ending the loop: ["sr", null, "RS"] gives "sr_RS"
    // and ["zh", "Hant", "TW"] gives "zh_Hant_TW". Entries after the third are ignored.
    for (int i = 1; i < 3 && i < parts.size(); ++i) {
        if (parts[i].typeId() == QMetaType::QString && !parts[i].toString().isEmpty())
            name += QLatin1Char('_') + parts[i].toString();
    }
    return QLocale(name);
}

void MailComposeWindowAppState::setLocalization(LocalizationScope* scope)
{
    m_scope = scope;
    if (scope)
        connect(scope, &LocalizationScope::localizationsChanged, this, &MailComposeWindowAppState::retitle);
    retitle();
}

void MailComposeWindowAppState::updateCover()
{
    Cover cover = Cover::none;
    if (m_link && m_link->locked())
        cover = Cover::locked;
    else if (m_link && m_link->obscured())
        cover = Cover::obscured;
    if (cover == m_cover)
        return;
    m_cover = cover;
    emit coverChanged();
}

void MailComposeWindowAppState::retitle()
{
    if (!m_link || m_warmup)
        return;
    // Before a scope is set, or once it has been destroyed, the fallback texts come from the
    // onboarding catalogue.
    const std::shared_ptr<const AppLocalizations> catalogue =
        m_scope ? m_scope->sharedCatalogue() : onboardingCatalogue(this);
    QString title = m_link->topic().trimmed();
    if (title.isEmpty()) {
        if (m_link->forward())
            title = catalogue->forward();
        else if (m_link->reply())
            title = catalogue->reply();
        else
            title = catalogue->mailNew();
    }
    if (title != m_title) {
        m_title = title;
        emit titleChanged();
    }
    // The optional starts without a value, which differs from every string, so the first title
    // computed is sent whatever its text.
    if (m_sentTitle == title)
        return;
    m_sentTitle = title;
    if (m_setTitle)
        m_setTitle(title);
}

} // namespace mervanta

#include "moc_mail_compose_window_app_state.cpp"
