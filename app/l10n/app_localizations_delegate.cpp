#include "app/l10n/app_localizations_delegate.h"

#include <QStringList>

#include "app_localizations.h"

namespace mervanta {

namespace {

QCoro::Task<std::shared_ptr<const AppLocalizations>> completed(std::shared_ptr<const AppLocalizations> catalogue)
{
    // QCoro tasks start eagerly: this one has finished when it is returned.
    co_return catalogue;
}

} // namespace

QCoro::Task<std::shared_ptr<const AppLocalizations>> AppLocalizationsDelegate::load(const AppLocale &locale) const
{
    // The lookup runs here, outside the coroutine, so that its error reaches
    // the caller at once instead of being stored in the task.
    std::shared_ptr<const AppLocalizations> catalogue = lookupAppLocalizations(locale);
    return completed(std::move(catalogue));
}

bool AppLocalizationsDelegate::isSupported(const AppLocale &locale) const
{
    static const QStringList languages{
        QStringLiteral("ar"), QStringLiteral("bn"), QStringLiteral("cs"), QStringLiteral("da"),
        QStringLiteral("de"), QStringLiteral("el"), QStringLiteral("en"), QStringLiteral("es"),
        QStringLiteral("fa"), QStringLiteral("fi"), QStringLiteral("fr"), QStringLiteral("hi"),
        QStringLiteral("hu"), QStringLiteral("id"), QStringLiteral("it"), QStringLiteral("ja"),
        QStringLiteral("ko"), QStringLiteral("ms"), QStringLiteral("nl"), QStringLiteral("no"),
        QStringLiteral("pl"), QStringLiteral("pt"), QStringLiteral("ro"), QStringLiteral("ru"),
        QStringLiteral("sv"), QStringLiteral("th"), QStringLiteral("tr"), QStringLiteral("uk"),
        QStringLiteral("ur"), QStringLiteral("vi"), QStringLiteral("zh"),
    };
    return languages.contains(locale.languageCode());
}

bool AppLocalizationsDelegate::shouldReload(const AppLocalizationsDelegate &) const
{
    return false;
}

} // namespace mervanta
