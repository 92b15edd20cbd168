#include "app/input/engine/spell_check_word_list.h"
#include "app/mail/editor/states/mail_editor_state.h"
#include "tests/support/view_test_setup.h"

#include <QBuffer>
#include <QImageWriter>
#include <QQmlEngine>
#include <QTcpServer>

using namespace mervanta;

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

private:
    QStringList m_opened;
    QTcpServer m_server;
    int m_connections = 0;
};

// Each engine gets the views' context and root view state from the shared
// set-up; identifiers are read through the core, as the program does.
MERVANTA_VIEW_TEST_HOST(mail_views, "mailHost", MailViewsHost, core)
#include "tst_mail_views_setup.moc"
