#include "app/core/core_service.h"
#include "app/mail/editor/states/mail_editor_state.h"
#include "app/platform/fake_window_manager.h"
#include "app/platform/runtime_folder.h"
#include "app/widgets/engine_context.h"
#include "app/shell/root_view_state.h"
#include "tests/support/view_test_registry.h"

#include <QBuffer>
#include <QImageWriter>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTcpServer>
#include <QtQuickTest>

using namespace mervanta;

// What the mail views' tests may do beyond QML: catch the links an editor
// opens, make an inline picture, and listen on a local port that a remote
// image of a mail points at (no view may ever connect to it).
class MailViewsHost : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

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

private:
    QStringList m_opened;
    QTcpServer m_server;
    int m_connections = 0;
};

class MailViewsSetup : public QObject {
    Q_OBJECT

public:
    MailViewsSetup()
    {
        RuntimeFolder::ensureEnvironment();
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }

public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        CoreService::instance().resetForTest();
        auto* context = new EngineContext(engine, new FakeWindowManager(engine), engine);
        context->setAppState(new RootViewState(*context, context));
        engine->rootContext()->setContextProperty(QStringLiteral("mailHost"), new MailViewsHost(engine));
    }
};

MERVANTA_VIEW_TEST_SETUP(mail_views, MailViewsSetup)
#include "tst_mail_views_setup.moc"
