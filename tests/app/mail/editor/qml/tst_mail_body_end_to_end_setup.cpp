#include "app/core/first_within.h"
#include "app/mail/editor/states/mail_editor_state.h"
#include "app/mail/engine/mail_core_access.h"
#include "app/mail/engine/mail_format.h"
#include "app/mail/engine/mail_store.h"
#include "tests/support/await_task.h"
#include "tests/support/open_accounts.h"
#include "tests/support/view_test_setup.h"

#include <QJsonArray>
#include <QQmlEngine>
#include <QTcpServer>
#include <QTcpSocket>

using namespace mervanta;
using namespace std::chrono_literals;

namespace {

// A 1 x 1 PNG as a mail inlines a picture.
const char* const kPixel =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

// Ben writes the stored HTML of a mail to Ann himself, as any sender's
// program may: through the bindings, past every editor.
QCoro::Task<void> sendRawHtml(Messaging session, Uid sender, Uid recipient, QString html)
{
    const std::unique_ptr<MailCoreAccess> access = MailCoreAccess::forSession(session);
    const QString subject = QStringLiteral("Hostile");
    // Built before the awaited call: g++ 12 refuses ("array used as
    // initializer") to build the list inside a coroutine's awaited temporary.
    EmailFields fields;
    fields.sender = sender;
    fields.to = {recipient};
    fields.subject = subject;
    const QUuid id = co_await firstWithin(access->create(std::nullopt, subject), 10s);
    co_await firstWithin(access->editFields(id, fields), 10s);
    const std::shared_ptr<MailCoreFile> file = co_await firstWithin(access->accessContents(id), 10s);
    if (!file)
        throw std::runtime_error("no contents file");
    const PartResult written = co_await firstWithin(file->replacePart0Bytes(html.toUtf8()), 30s);
    if (!written.isOk())
        throw std::runtime_error("body not written");
    co_await firstWithin(access->sendDraft(id), 10s);
}

} // namespace

// What the body view's end-to-end test reads: the body of the mail Ann
// received, as her mail store reads it, the port its remote picture points
// at (a local server that counts the connections made to it), and the
// links a view opens.
class MailBodyEndToEndHost : public QObject {
    Q_OBJECT
    Q_PROPERTY(QJsonArray body MEMBER m_body CONSTANT)
    Q_PROPERTY(QJsonObject format MEMBER m_format CONSTANT)
    Q_PROPERTY(int port MEMBER m_port CONSTANT)

public:
    MailBodyEndToEndHost(QJsonArray body, QJsonObject format, int port, const int* connections, QQmlEngine& engine)
        : QObject(&engine)
        , m_body(std::move(body))
        , m_format(std::move(format))
        , m_port(port)
        , m_connections(connections)
    {
    }

    Q_INVOKABLE int connections() const { return *m_connections; }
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

private:
    QJsonArray m_body;
    QJsonObject m_format;
    int m_port = 0;
    const int* m_connections;
    QStringList m_opened;
};

class MailBodyEndToEndSetup : public test::TwoUserViewTestSetup {
protected:
    void useSessions() override
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++m_connections;
                socket->deleteLater();
            }
        });
        const QString html =
            QStringLiteral("<p>Hello <b>bold run</b></p><ol><li>first</li><li>second</li></ol>"
                           "<p><img src=\"%1\"></p><p><img src=\"http://127.0.0.1:%2/pixel.png\"></p>"
                           "<p><a href=\"javascript:alert(1)\">click here</a></p>")
                .arg(QString::fromLatin1(kPixel))
                .arg(m_server.serverPort());
        test::awaitTask(sendRawHtml(users().session("ben"), users().uid("ben"), users().uid("ann"), html), 60000);

        MailStore store;
        const Messaging ann = users().session("ann");
        store.setCoreAccessFactory([ann] { return MailCoreAccess::forSession(ann); });
        store.start();
        const EmailFolder inbox{EmailFolder::Inbox{}};
        QList<MailConversation> rows;
        test::spinUntil([&] {
            rows = store.list(inbox);
            return !rows.isEmpty();
        }, 30000);
        if (!rows.isEmpty()) {
            const MailContent content = test::awaitTask(store.readContent(rows.first().latest().id), 30000);
            m_body = content.body.toJson();
            m_format = mailFormatJson(content.format);
        }
    }

    void addHosts(QQmlEngine& engine, EngineContext&) override
    {
        expose(engine, "mailHost", new MailBodyEndToEndHost(m_body, m_format, m_server.serverPort(), &m_connections, engine));
    }

private:
    QTcpServer m_server;
    int m_connections = 0;
    QJsonArray m_body;
    QJsonObject m_format;
};

MERVANTA_VIEW_TEST_SETUP(mail_body_end_to_end, MailBodyEndToEndSetup)
#include "tst_mail_body_end_to_end_setup.moc"
