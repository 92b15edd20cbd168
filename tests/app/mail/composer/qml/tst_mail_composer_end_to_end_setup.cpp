#include "api/async/detached_task.h"
#include "app/mail/compose/engine/mail_compose_session.h"
#include "app/mail/engine/mail_core_access.h"
#include "app/mail/engine/mail_store.h"
#include "app/mail/engine/mail_typography.h"
#include "tests/support/await_task.h"
#include "tests/support/open_accounts.h"
#include "tests/support/view_test_setup.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QMimeData>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QUrl>

using namespace mervanta;

namespace {

const EmailFolder kE2eInbox{EmailFolder::Inbox{}};
const EmailFolder kE2eDrafts{EmailFolder::Draft{}};

std::unique_ptr<MailStore> e2eStoreOf(const Messaging& messaging)
{
    auto store = std::make_unique<MailStore>();
    store->setCoreAccessFactory([messaging] { return MailCoreAccess::forSession(messaging); });
    store->start();
    return store;
}

} // namespace

// What the composer's end-to-end test drives and reads: Ann's mail store
// and a new compose session over it, a PNG file put on the platform
// clipboard, the body of a mail in Ben's Inbox as his store reads it, and
// whether Ann's Drafts hold a subject.
class MailComposerEndToEndHost : public QObject {
    Q_OBJECT

public:
    MailComposerEndToEndHost(const Messaging& ann, const Messaging& ben, QQmlEngine& engine)
        : QObject(&engine)
        , m_annStore(e2eStoreOf(ann))
        , m_benStore(e2eStoreOf(ben))
    {
    }

    ~MailComposerEndToEndHost() override
    {
        (void)MailComposeSession::closeAllForSignOut(true);
        QGuiApplication::clipboard()->clear();
    }

    // Ann's store is ready and knows Ben.
    Q_INVOKABLE bool ready() const
    {
        return m_annStore->ready() && m_annStore->directory().contactFor(QStringLiteral("ben"));
    }

    // A new mail on Ann's side, as the workspace starts one.
    Q_INVOKABLE QObject* newSession()
    {
        auto draft = std::make_shared<MailDraft>();
        draft->body = mailPlainBody(QString());
        // The session ends itself once closed and shown nowhere.
        auto* session = new MailComposeSession(draft, {}, *m_annStore);
        QQmlEngine::setObjectOwnership(session, QQmlEngine::CppOwnership);
        return session;
    }

    // The clipboard holds a 40 x 30 PNG file, as a file manager copies one.
    Q_INVOKABLE void copyPngFile()
    {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(qRgb(30, 140, 60));
        const QString path = QDir(m_files.path()).filePath(QStringLiteral("picture.png"));
        picture.save(path, "PNG");
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(path)});
        QGuiApplication::clipboard()->setMimeData(data);
    }

    // The body (JSON text) of the mail `subject` in Ben's Inbox; "" until
    // it arrived and was read.
    Q_INVOKABLE QString benBody(const QString& subject)
    {
        if (m_bodies.contains(subject))
            return m_bodies.value(subject);
        for (const MailConversation& row : m_benStore->list(kE2eInbox)) {
            if (row.subject == subject && !m_reading) {
                m_reading = true;
                read(subject, row.latest().id);
            }
        }
        return {};
    }

    // Whether Ann's Drafts are listed, and whether they hold `subject`.
    Q_INVOKABLE bool annDraftsLoaded()
    {
        (void)m_annStore->list(kE2eDrafts);
        return m_annStore->loaded(kE2eDrafts);
    }
    Q_INVOKABLE bool annDraftsHold(const QString& subject)
    {
        for (const MailConversation& row : m_annStore->list(kE2eDrafts)) {
            if (row.subject == subject)
                return true;
        }
        return false;
    }

private:
    QCoro::Task<void> readBody(QString subject, QUuid id)
    {
        QPointer<MailComposerEndToEndHost> self(this);
        MailContent content;
        try {
            content = co_await m_benStore->readContent(id);
        } catch (...) {
            if (self)
                m_reading = false;
            co_return;
        }
        if (!self)
            co_return;
        m_bodies.insert(subject, QString::fromUtf8(QJsonDocument(content.body.toJson()).toJson(QJsonDocument::Compact)));
        m_reading = false;
    }
    void read(const QString& subject, const QUuid& id) { DetachedTask::start(readBody(subject, id)); }

    std::unique_ptr<MailStore> m_annStore;
    std::unique_ptr<MailStore> m_benStore;
    QTemporaryDir m_files;
    QHash<QString, QString> m_bodies;
    bool m_reading = false;
};

class MailComposerEndToEndSetup : public test::TwoUserViewTestSetup {
protected:
    void useSessions() override {}

    void addHosts(QQmlEngine& engine, EngineContext&) override
    {
        expose(engine, "composeHost",
               new MailComposerEndToEndHost(users().session("ann"), users().session("ben"), engine));
    }
};

MERVANTA_VIEW_TEST_SETUP(mail_composer_end_to_end, MailComposerEndToEndSetup)
#include "tst_mail_composer_end_to_end_setup.moc"
