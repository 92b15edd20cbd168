// The set-up of the chat's view tests: the local core library with Ann
// signed in and a conversation with Ben, whose screen the views show.

#include "api/app/app.h"
#include "api/attachments/attachment_list_calls.h"
#include "api/attachments/image.h"
#include "api/contacts/contact_list_calls.h"
#include "api/contacts/user_contact_calls.h"
#include "api/conversations/conversation_calls.h"
#include "api/conversations/conversation_list_calls.h"
#include "api/messaging/messaging_calls.h"
#include "app/chats/chat/states/chat_screen_state.h"
#include "app/attachments/states/export_sheet_controller.h"
#include "app/attachments/states/view_export_prompts.h"
#include "app/chats/capture/states/camera_page_state.h"
#include "app/chats/files/engine/attachment_sources.h"
#include "app/core/core_service.h"
#include "app/core/manual_clock.h"
#include "app/widgets/engine_context.h"
#include "app/routing/app_navigator.h"
#include "app/routing/app_router.h"
#include "app/routing/media_viewer_extra.h"
#include "app/routing/route_page.h"
#include "tests/support/fake_camera.h"
#include "tests/support/local_core.h"
#include "tests/support/video_sink_frames.h"
#include "tests/support/view_test_registry.h"
#include "tests/support/view_test_setup.h"

#include <QAnimationDriver>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QClipboard>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

using namespace mervanta;
using mervanta::test::LocalAccounts;
using mervanta::test::LocalCore;

namespace {

// Time of the views' animations that moves only when told to. Qt stops the
// driver whenever no animation runs and, at the next start, adds what
// elapsed() reports to the time it had reached; so elapsed() counts from the
// driver's latest start, or a new animation would leap by all the time held
// before it began.
// An export that asks the window's export confirmation and, once confirmed,
// shows the export sheets an export shows (in progress, then success)
// without writing anything.
QCoro::Task<void> askToExport(QPointer<ViewExportPrompts> prompts, QPointer<ExportSheetController> sheets)
{
    if (!prompts)
        co_return;
    ExportPrompts::Confirmation confirmation{QStringLiteral("Export"), QStringLiteral("Export the file?"),
                                             QStringLiteral("Confirm"), QStringLiteral("Cancel"), {}, {}};
    // Built before the co_await: GCC 12 destroys temporaries of a co_await
    // expression twice.
    QCoro::Task<bool> asking = prompts->confirm(std::move(confirmation));
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !sheets)
        co_return;
    sheets->show(ExportResultState::exporting);
    sheets->show(ExportResultState::success, QStringLiteral("exported"));
}

class ChatViewsAnimationTime : public QAnimationDriver {
public:
    qint64 elapsed() const override { return m_elapsedMs - m_startedAtMs; }
    void start() override
    {
        m_startedAtMs = m_elapsedMs;
        QAnimationDriver::start();
    }
    // Animations started since the last step join first (Qt starts them,
    // and the driver, through queued calls), so they run from now.
    void advanceBy(qint64 ms)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        m_elapsedMs += ms;
        advance();
    }

private:
    qint64 m_elapsedMs = 0;
    qint64 m_startedAtMs = 0;
};

} // namespace

// What the view tests may do: Ben writes to Ann; the clocks stand still
// and move when told; the camera preview gets a frame.
class ChatViewsHost : public QObject {
    Q_OBJECT

public:
    ChatViewsHost(Messaging ben, Messaging annSession, Uid ann, Uid benUid, EngineContext* context, QObject* parent)
        : QObject(parent), m_ben(std::move(ben)), m_annSession(std::move(annSession)), m_ann(ann), m_benUid(benUid),
          m_context(context)
    {
    }
    // The fake cameras go with the host.
    ~ChatViewsHost() override { CameraPageState::setFacilityFactory({}); }

    // Opens Ben's conversation and on it the viewer of `kind` ("image",
    // "video", "pdf") for a small file of that kind; answers the viewer's
    // route page. With `asksToExport`, the viewer's Export asks the export
    // confirmation (ExportPrompts) and, once confirmed, shows the export
    // sheets (ExportSheets) of an export that succeeded; nothing is written.
    Q_INVOKABLE mervanta::RoutePage* openViewer(const QString& kind, bool asksToExport = false)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (kind == QLatin1String("pdf")) {
            QPdfWriter writer(&buffer);
            QPainter painter(&writer);
            painter.fillRect(QRect(100, 100, 2000, 1000), Qt::darkBlue);
        } else if (kind == QLatin1String("pdf3")) {
            // Three pages, each with a red title band across its top and
            // the rest white; the band of page n is n tenths of the width.
            QPdfWriter writer(&buffer);
            QPainter painter(&writer);
            const int width = writer.width();
            for (int page = 1; page <= 3; ++page) {
                if (page > 1)
                    writer.newPage();
                painter.fillRect(QRect(0, 0, width * page / 10, writer.height() / 12), Qt::red);
            }
        } else if (kind == QLatin1String("brokenpdf")) {
            bytes = "%PDF-1.4\nnothing a reader can use\n";
        } else if (kind == QLatin1String("image")) {
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            picture.save(&buffer, "PNG");
        } else {
            bytes = "not a video";
        }
        AppRouter* router = m_context->router();
        const QString chat = QStringLiteral("/conversations/") + m_benUid.toString();
        router->go(chat);
        std::function<QCoro::Task<void>()> onExport;
        if (asksToExport) {
            QPointer<ViewExportPrompts> prompts = m_context->engine()->singletonInstance<ViewExportPrompts*>(
                qmlTypeId("Mervanta.Attachments", 1, 0, "ExportPrompts"));
            QPointer<ExportSheetController> sheets = m_context->engine()->singletonInstance<ExportSheetController*>(
                qmlTypeId("Mervanta.Attachments", 1, 0, "ExportSheets"));
            onExport = [prompts, sheets] { return askToExport(prompts, sheets); };
        }
        const QString route = kind.contains(QLatin1String("pdf")) ? QStringLiteral("pdf") : kind;
        router->push(chat + QStringLiteral("/media/") + route,
                     QVariant::fromValue(MediaViewerExtra{bytes, QStringLiteral("file.") + kind, onExport, {}}));
        return router->branchNavigator(0)->topPage();
    }
    // Opens Ben's conversation and over it his camera page; answers its
    // route page. The page lists the cameras of the facility chosen before
    // (withoutCameraFacility, withFakeCameras).
    Q_INVOKABLE mervanta::RoutePage* openCamera()
    {
        AppRouter* router = m_context->router();
        router->go(QStringLiteral("/conversations/") + m_benUid.toString());
        router->push(QStringLiteral("/camera/") + m_benUid.toString());
        return router->rootNavigator()->topPage();
    }
    // Camera pages find no camera facility (the shell installs none).
    Q_INVOKABLE void withoutCameraFacility()
    {
        CameraPageState::forgetCamerasForTest();
        m_cameras = test::CameraWorld{};
        CameraPageState::setFacilityFactory({});
    }
    // Camera pages list `count` fake cameras.
    Q_INVOKABLE void withFakeCameras(int count)
    {
        CameraPageState::forgetCamerasForTest();
        m_cameras = test::CameraWorld{};
        for (int i = 1; i <= count; ++i)
            m_cameras.cameras << test::camera(QStringLiteral("camera %1").arg(i));
        CameraPageState::setFacilityFactory([this] { return std::make_unique<test::FakeCamera>(m_cameras); });
    }
    // What the fake cameras were asked, in order.
    Q_INVOKABLE QStringList cameraCalls() const { return m_cameras.calls; }
    // A camera's frame for a preview's sink (test::showBandedVideoFrame).
    Q_INVOKABLE bool showFrame(QObject* videoSink, int width, int height, const QColor& sides, const QColor& middle)
    {
        return test::showBandedVideoFrame(videoSink, width, height, sides, middle);
    }
    // The location of the root navigator's top page.
    Q_INVOKABLE QString rootTopLocation() const
    {
        const RoutePage* top = m_context->router()->rootNavigator()->topPage();
        return top ? top->location() : QString();
    }

    // The location of the page the chats branch shows.
    Q_INVOKABLE QString chatsTopLocation() const
    {
        const RoutePage* top = m_context->router()->branchNavigator(0)->topPage();
        return top ? top->location() : QString();
    }

    Q_INVOKABLE QString benUid() const { return m_benUid.toString(); }
    Q_INVOKABLE void benSends(const QString& text)
    {
        const Conversation conversation = test::awaitTask(
            ConversationListCalls::writeOnlyByUid(MessagingCalls::writeOnlyConversationList(m_ben), m_ann).first());
        LocalAccounts::itemsOf(ConversationCalls::sendText(conversation, text, std::nullopt));
    }

    // Ben sends Ann a small grey picture, "harbour.png".
    Q_INVOKABLE void benSendsPicture()
    {
        const Conversation conversation = test::awaitTask(
            ConversationListCalls::writeOnlyByUid(MessagingCalls::writeOnlyConversationList(m_ben), m_ann).first());
        Image picture;
        picture.width = 160;
        picture.height = 96;
        picture.pixels = QByteArray(4 * 160 * 96, char(0x80));
        const QList<Attachment> saved = LocalAccounts::itemsOf(AttachmentListCalls::saveImage(
            MessagingCalls::writeOnlyAttachmentList(m_ben), QStringLiteral("harbour.png"), picture,
            EncryptionVersion::scoreV3File));
        if (saved.isEmpty() || !saved.last().stored())
            throw std::runtime_error("the picture was not stored");
        LocalAccounts::itemsOf(
            ConversationCalls::sendAttachment(conversation, saved.last().stored()->attachment, std::nullopt));
    }

    // Ann clears her conversation with Ben (as the profile's "Clear
    // Conversation" does), while her chat may show it.
    Q_INVOKABLE void annClearsConversation()
    {
        const Conversation conversation = test::awaitTask(
            ConversationListCalls::writeOnlyByUid(MessagingCalls::writeOnlyConversationList(m_annSession), m_benUid)
                .first());
        LocalAccounts::itemsOf(ConversationCalls::clear(conversation));
    }

    // Ben reacts to the newest item of his conversation with Ann.
    Q_INVOKABLE void benReactsToNewest(const QString& emoji)
    {
        const Conversation conversation = test::awaitTask(
            ConversationListCalls::writeOnlyByUid(MessagingCalls::writeOnlyConversationList(m_ben), m_ann).first());
        const std::optional<ConversationItem> newest =
            ConversationCalls::get(conversation, ConversationCalls::length(conversation) - 1);
        if (newest)
            LocalAccounts::itemsOf(ConversationCalls::reactTo(conversation, *newest, emoji));
    }

    // A text of `units` UTF-16 units (numbered lines with a link each) put
    // into Ann's conversation with Ben as if stored before the core refused
    // long texts; answers the item's id.
    Q_INVOKABLE QString plantLongText(int units)
    {
        QString text;
        for (int i = 0; text.size() < units; ++i)
            text += QStringLiteral("line %1 of a long text, see www.example.com/%1\n").arg(i);
        text.truncate(units);
        const QJsonObject answer = LocalCore::control(
            {{"cmd", "append_item"}, {"conversation", m_benUid.toString()},
             {"payload", QJsonObject{{"kind", "text"}, {"text", text}}}});
        return answer.value("id").toString();
    }

    // Ann's next send is refused by the core.
    Q_INVOKABLE void failNextSend() { LocalCore::fault(fn::Conversation_sendText.id, "error", "refused"); }

    Q_INVOKABLE QString clipboardText() const { return QGuiApplication::clipboard()->text(); }

    // From now on the application's clock and the animations' time move
    // only through advanceTime, until releaseTime.
    Q_INVOKABLE void holdTime()
    {
        if (m_clock)
            return;
        m_clock = std::make_unique<ManualClock>();
        Clock::install(m_clock.get());
        m_animations = std::make_unique<ChatViewsAnimationTime>();
        m_animations->install();
    }
    // Moves both by `ms`.
    Q_INVOKABLE void advanceTime(int ms)
    {
        if (!m_clock)
            return;
        m_animations->advanceBy(ms);
        m_clock->advance(std::chrono::milliseconds(ms));
    }
    Q_INVOKABLE void releaseTime()
    {
        if (!m_clock)
            return;
        m_animations->uninstall();
        m_animations.reset();
        Clock::install(nullptr);
        m_clock.reset();
    }

private:
    test::CameraWorld m_cameras;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<ChatViewsAnimationTime> m_animations;
    Messaging m_ben;
    Messaging m_annSession;
    Uid m_ann;
    Uid m_benUid;
    QPointer<EngineContext> m_context;
};

// The screens are Ann's, in her chat with Ben.
class ChatViewsSetup : public test::TwoUserViewTestSetup {
public:
    ~ChatViewsSetup() override { ChatScreenState::setSourceForTest(std::nullopt); }

protected:
    void useSessions() override
    {
        const Messaging& ann = users().session("ann");
        ChatScreenState::setSourceForTest(ChatScreenState::Source{
            MessagingCalls::writeOnlyConversationList(ann), MessagingCalls::writeOnlyContactList(ann),
            users().uid("ann"), MessagingCalls::writeOnlyAttachmentList(ann)});
        AttachmentSources::setForTest(
            AttachmentSources{MessagingCalls::writeOnlyAttachmentList(ann), {}, nullptr, nullptr});
    }
    void addHosts(QQmlEngine& engine, EngineContext& context) override
    {
        expose(engine, "chatHost",
               new ChatViewsHost(users().session("ben"), users().session("ann"), users().uid("ann"), users().uid("ben"), &context, &engine));
    }
};

MERVANTA_VIEW_TEST_SETUP(chat_views, ChatViewsSetup)
#include "tst_chat_views_setup.moc"
