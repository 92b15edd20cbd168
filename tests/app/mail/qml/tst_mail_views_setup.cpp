#include "app/input/engine/spell_check_word_list.h"
#include "app/mail/editor/states/mail_editor_state.h"
#include "app/mail/engine/mail_directory.h"
#include "app/mail/states/mail_compose_remote.h"
#include "app/mail/states/mail_compose_window_app_state.h"
#include "app/mail/states/mail_picker_dialog_state.h"
#include "app/platform/multi_window_facility.h"
#include "tests/support/await_task.h"
#include "app/mail/recipients/states/mail_recipient_field_state.h"
#include "app/widgets/engine_context.h"
#include "tests/support/view_test_setup.h"

#include <QBuffer>
#include <QImageWriter>
#include <QQmlEngine>
#include <QTcpServer>

using namespace mervanta;

namespace mail_views_test {

// The suggestions of `aliases` (a name ending in "team" is a group of two)
// that start with the query and are not chips yet.
QCoro::Task<QList<MailSuggestion>> suggestionsOf(QStringList aliases, QString query, QStringList exclude)
{
    QList<MailSuggestion> found;
    for (const QString& alias : aliases) {
        if (!alias.startsWith(query.trimmed(), Qt::CaseInsensitive) || exclude.contains(alias))
            continue;
        MailSuggestion suggestion;
        suggestion.id = alias;
        suggestion.alias = alias;
        suggestion.display = alias.section(QLatin1Char('@'), 0, 0);
        suggestion.group = alias.endsWith(QStringLiteral("team"));
        if (!suggestion.group)
            suggestion.aliases = {alias};
        found.append(suggestion);
    }
    co_return found.mid(0, 4);
}

QCoro::Task<QStringList> membersOf(MailSuggestion group)
{
    co_return QStringList{QStringLiteral("first.") + group.alias + QStringLiteral("@example.com"),
                          QStringLiteral("second.") + group.alias + QStringLiteral("@example.com")};
}

} // namespace mail_views_test

// What the mail views' tests may do beyond QML: catch the links an editor
// opens, make an inline picture, listen on a local port that a remote image
// of a mail points at (no view may ever connect to it), and set the word
// list the spell checkers use.
class MailViewsHost : public QObject {
    Q_OBJECT

public:
    explicit MailViewsHost(QQmlEngine& engine)
        : QObject(&engine)
    {
    }

    Q_INVOKABLE void catchLinks(QObject* editor)
    {
        if (auto* state = qobject_cast<MailEditorState*>(editor)) {
            state->openUrl = [this](const QUrl& url) {
                m_opened.append(url.toString());
                return true;
            };
        }
    }
    Q_INVOKABLE QStringList openedLinks() const { return m_opened; }

    Q_INVOKABLE void setEnglishWords(const QStringList& words)
    {
        SpellCheckWordList::instance().unregisterEnglish();
        if (!words.isEmpty())
            SpellCheckWordList::instance().registerEnglishWords(words);
    }

    Q_INVOKABLE QString pictureSource(int width, int height) const
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(qRgb(200, 30, 30));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "png").write(image);
        return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
    }

    // A local port that counts the connections made to it.
    Q_INVOKABLE int listen()
    {
        if (!m_server.isListening()) {
            m_server.listen(QHostAddress::LocalHost);
            connect(&m_server, &QTcpServer::newConnection, this, [this] {
                while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                    ++m_connections;
                    socket->deleteLater();
                }
            });
        }
        return m_server.serverPort();
    }
    Q_INVOKABLE int connections() const { return m_connections; }

    // An address field suggests from `aliases` and expands their groups.
    Q_INVOKABLE void suggest(QObject* fieldState, const QStringList& aliases)
    {
        if (auto* state = qobject_cast<MailRecipientFieldState*>(fieldState)) {
            state->suggestionSource = [aliases](QString query, QStringList exclude) {
                return mail_views_test::suggestionsOf(aliases, query, exclude);
            };
            state->groupExpander = [](MailSuggestion group) { return mail_views_test::membersOf(group); };
        }
    }

    // The engine's mail directory knows `address` as a contact's.
    Q_INVOKABLE void knowAddress(const QString& address, const QString& name)
    {
        EngineContext* context = EngineContext::of(qobject_cast<QQmlEngine*>(parent()));
        if (!context)
            return;
        MailDirectoryContact contact;
        contact.uid = Uid(QUuid::createUuid());
        contact.display = name;
        contact.mainAlias = address;
        MailDirectory::of(*context).registerContact(contact);
    }

    // A pop-out window application's state in `language` (none: the
    // system's) over a proxy that is never connected.
    Q_INVOKABLE QObject* composeWindowApp(const QString& language)
    {
        EngineContext* context = EngineContext::of(qobject_cast<QQmlEngine*>(parent()));
        auto* remote = new MailComposeRemote(
            MultiWindowFacility::instance().windowChannel(QStringLiteral("mail_compose/views")),
            MailDirectory::of(*context), this);
        const std::optional<QLocale> locale =
            language.isEmpty() ? std::nullopt : std::optional<QLocale>(QLocale(language));
        auto* state = new MailComposeWindowAppState(remote, ThemeMode::light, locale, {}, false, remote);
        return state;
    }
    // What the main side would tell the window ("locked", "obscured").
    Q_INVOKABLE void tellWindow(QObject* app, const QString& method, const QVariant& value)
    {
        if (auto* state = qobject_cast<MailComposeWindowAppState*>(app))
            test::awaitTask(state->link()->handle(method, value));
    }

    // The pop-out window's picker over three suggestions, Ben ticked; what
    // it answers is kept.
    Q_INVOKABLE QObject* pickerState()
    {
        auto selection = std::make_shared<QSet<QString>>(QSet<QString>{QStringLiteral("c:ben")});
        auto* picker = new MailPickerDialogState(
            {MailSuggestion{"c:ann", "ann@x.org", "Anna", std::nullopt, false, {"ann@x.org"}},
             MailSuggestion{"c:ben", "ben@x.org", "Ben", std::nullopt, false, {"ben@x.org"}},
             MailSuggestion{"g:team", QString(), "Team", std::nullopt, true, {}}},
            selection, this);
        connect(picker, &MailPickerDialogState::answered, this, [this](bool confirmed) { m_pickerAnswers << confirmed; });
        return picker;
    }
    Q_INVOKABLE QVariantList pickerAnswers() const { return m_pickerAnswers; }

private:
    QVariantList m_pickerAnswers;
    QStringList m_opened;
    QTcpServer m_server;
    int m_connections = 0;
};

// Each engine gets the views' context and root view state from the shared
// set-up; identifiers are read through the core, as the program does.
MERVANTA_VIEW_TEST_HOST(mail_views, "mailHost", MailViewsHost, core)
#include "tst_mail_views_setup.moc"
