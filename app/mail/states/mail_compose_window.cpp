#include "app/mail/states/mail_compose_window.h"

#include "app/input/engine/spell_check_word_list.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace mervanta {

QCoro::Task<void> MailComposeWindow::run(QString argument)
{
    const QJsonObject request = QJsonDocument::fromJson(argument.toUtf8()).object();
    if (request.value(QStringLiteral("type")).toString() != QLatin1String("mail_compose"))
        co_return;
    // The composer's text assistance checks against the English list; a
    // no-op when the main window registered it already.
    SpellCheckWordList::instance().registerEnglish();
    // The composer window comes with the mail screens.
    co_return;
}

} // namespace mervanta
