#include "app/input/engine/spell_check_word_list.h"
#include "app/mail/editor/states/mail_editor_state.h"
#include "app/mail/engine/mail_directory.h"
#include "app/mail/recipients/states/mail_recipient_field_state.h"
#include "app/widgets/engine_context.h"
#include "tests/support/fake_compose_link.h"
#include "tests/support/view_test_setup.h"

#include <QBuffer>
#include <QJsonDocument>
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
// of a mail points at (no view may ever connect to it), set the word list
// the spell checkers use, and make compose links in memory for the
// composer, hold their sends open and read what the composer did to them.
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

    // A compose link in memory over a draft: {topic, to, cc, bcc, text,
    // showCc, showBcc, reply, forward, attachments (names)}.
    Q_INVOKABLE QObject* makeLink(const QVariantMap& draft)
    {
        auto* link = new test::FakeComposeLink(this);
        link->setDraft(draft.value("topic").toString(), draft.value("to").toStringList(),
                       draft.value("cc").toStringList(), draft.value("bcc").toStringList(),
                       draft.value("text").toString());
        link->setShow(draft.value("showCc").toBool(), draft.value("showBcc").toBool());
        link->setKind(draft.value("reply").toBool(), draft.value("forward").toBool());
        QList<MailAttachment> attachments;
        for (const QString& name : draft.value("attachments").toStringList())
            attachments << MailAttachment{name, QStringLiteral("application/octet-stream"), {}, int(attachments.size()), 1500};
        link->setAttachments(attachments);
        return link;
    }
    // Sends on `link` stay open (busy) until finishSend.
    Q_INVOKABLE void holdSends(QObject* link)
    {
        if (auto* fake = dynamic_cast<test::FakeComposeLink*>(link))
            fake->sendAnswer = Completer<bool>::create();
    }
    Q_INVOKABLE void finishSend(QObject* link, bool sent)
    {
        auto* fake = dynamic_cast<test::FakeComposeLink*>(link);
        if (fake && fake->sendAnswer)
            fake->sendAnswer->complete(sent);
    }
    // Another window edits `link`: its body by `delta` (JSON text), its
    // fields to `fields` ({topic, to, cc, bcc}).
    Q_INVOKABLE void playBody(QObject* link, const QString& delta)
    {
        if (auto* fake = dynamic_cast<test::FakeComposeLink*>(link))
            fake->playBody(QJsonDocument::fromJson(delta.toUtf8()).array());
    }
    Q_INVOKABLE void playFields(QObject* link, const QVariantMap& fields)
    {
        if (auto* fake = dynamic_cast<test::FakeComposeLink*>(link))
            fake->playFields(fields.value("topic").toString(), fields.value("to").toStringList(),
                             fields.value("cc").toStringList(), fields.value("bcc").toStringList());
    }
    // What the composer did to `link`: {sends, discards, closes, removed,
    // resyncs, showCc, body (JSON text), topic, to, cc}.
    Q_INVOKABLE QVariantMap linkRecord(QObject* link) const
    {
        auto* fake = dynamic_cast<test::FakeComposeLink*>(link);
        if (!fake)
            return {};
        return {{"sends", int(fake->sends.size())},
                {"discards", fake->discards},
                {"closes", fake->closes},
                {"removed", int(fake->removed.size())},
                {"resyncs", fake->resyncs},
                {"showCc", fake->showCc()},
                {"body", QString::fromUtf8(QJsonDocument(fake->body()).toJson(QJsonDocument::Compact))},
                {"topic", fake->topic()},
                {"to", fake->to()},
                {"cc", fake->cc()}};
    }

private:
    QStringList m_opened;
    QTcpServer m_server;
    int m_connections = 0;
};

// Each engine gets the views' context and root view state from the shared
// set-up; identifiers are read through the core, as the program does.
MERVANTA_VIEW_TEST_HOST(mail_views, "mailHost", MailViewsHost, core)
#include "tst_mail_views_setup.moc"
