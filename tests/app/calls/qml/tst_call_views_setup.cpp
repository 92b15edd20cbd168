// The set-up of the call screen's view tests: the local core library with
// Ann signed in and Ben as her contact; the tests post Ann's phone states.

#include "api/app/app.h"
#include "api/contacts/contact_list_calls.h"
#include "api/contacts/user_contact_calls.h"
#include "api/groups/create_group_calls.h"
#include "api/messaging/messaging_calls.h"
#include "app/calls/states/call_screen_state.h"
#include "app/calls/engine/calling_service.h"
#include "app/core/core_service.h"
#include "app/platform/video_texture_registry.h"
#include "app/widgets/engine_context.h"
#include "tests/support/local_core.h"
#include "tests/support/view_test_registry.h"
#include "tests/support/view_test_setup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QColor>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

using namespace mervanta;
using mervanta::test::LocalAccounts;
using mervanta::test::LocalCore;

// What the view tests may do: post Ann's phone state, set the audio
// devices, and follow the audio devices as the call service does.
class CallViewsHost : public QObject {
    Q_OBJECT

public:
    CallViewsHost(Uid ann, Uid ben, CallingService* calling, QObject* parent)
        : QObject(parent), m_ann(ann), m_ben(ben), m_calling(calling)
    {
    }

    Q_INVOKABLE QString benUid() const { return m_ben.toString(); }
    Q_INVOKABLE QString annUid() const { return m_ann.toString(); }
    // A group of Ann's ("Team"), made at first use.
    Q_INVOKABLE QString groupUid()
    {
        if (!m_group) {
            const GroupManager manager = test::awaitTask(MessagingCalls::groupManager(*App::messaging()).first());
            const QList<CreateGroupResult> created = LocalAccounts::itemsOf(
                CreateGroupCalls::send(CreateGroupCalls::create(QStringLiteral("Team")), manager));
            m_group = created.last().uid;
        }
        return m_group ? m_group->toString() : QString();
    }
    // Posts a call with Ben (fields as the local core's phone_push takes
    // them); an empty object posts no call.
    Q_INVOKABLE void push(const QVariantMap& fields)
    {
        LocalCore::waitIdle();
        QJsonObject request{{"cmd", "phone_push"}, {"account", m_ann.toString()}};
        if (fields.isEmpty()) {
            request.insert("call", QJsonValue());
        } else {
            QJsonObject call{{"callId", "with-ben"}, {"direction", "outgoing"}, {"peerUid", m_ben.toString()},
                             {"peerAlias", "ben"}};
            const QJsonObject given = QJsonObject::fromVariantMap(fields);
            for (auto it = given.begin(); it != given.end(); ++it)
                call.insert(it.key(), it.value());
            request.insert("call", call);
        }
        LocalCore::control(request);
    }
    // Audio devices: a list of [id, kind] pairs; null restores the built-in ones.
    Q_INVOKABLE void setAudioDevices(const QVariant& devices)
    {
        QJsonValue list;
        if (devices.isValid() && !devices.isNull()) {
            QJsonArray array;
            for (const QVariant& pair : devices.toList()) {
                const QVariantList values = pair.toList();
                array.append(QJsonObject{{"id", values.value(0).toInt()},
                                         {"kind", values.value(1).toInt()},
                                         {"name", QStringLiteral("Device %1").arg(values.value(0).toInt())}});
            }
            list = array;
        }
        LocalCore::control({{"cmd", "audio_devices"}, {"devices", list}});
    }
    Q_INVOKABLE void followDevices() { test::awaitTask(m_calling->initCallingService()); }
    Q_INVOKABLE void stopFollowing() { m_calling->teardown(); }
    Q_INVOKABLE int deviceCount() const { return int(m_calling->audioDevices().size()); }
    // A new texture of the video registry with one frame: the left half in
    // `left`, the right half in `right`; returns its id.
    Q_INVOKABLE qint64 videoTexture(int width, int height, const QColor& left, const QColor& right)
    {
        VideoTextureRegistry& registry = VideoTextureRegistry::instance();
        const int64_t texture = registry.registerTexture();
        publishVideoFrame(texture, width, height, left, right);
        return texture;
    }
    Q_INVOKABLE void publishVideoFrame(qint64 texture, int width, int height, const QColor& left, const QColor& right)
    {
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const QColor& colour = x < width / 2 ? left : right;
                uint8_t* pixel = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
                pixel[0] = uint8_t(colour.red());
                pixel[1] = uint8_t(colour.green());
                pixel[2] = uint8_t(colour.blue());
                pixel[3] = 255;
            }
        }
        VideoTextureRegistry::instance().publishFrame(texture, uint32_t(width), uint32_t(height), pixels.data());
    }
    Q_INVOKABLE void dropVideoTexture(qint64 texture) { VideoTextureRegistry::instance().unregisterTexture(texture); }

private:
    Uid m_ann;
    Uid m_ben;
    CallingService* m_calling;
    std::optional<Uid> m_group;
};

// Ann calls Ben.
class CallViewsSetup : public test::TwoUserViewTestSetup {
public:
    ~CallViewsSetup() override { CallScreenState::setSourceForTest(std::nullopt); }

protected:
    void useSessions() override
    {
        const ContactList contacts = MessagingCalls::writeOnlyContactList(users().session("ann"));
        CallScreenState::setSourceForTest(CallScreenState::Source{
            [] { return MessagingCalls::phone(*App::messaging()); },
            [contacts](const Uid& uid) { return ContactListCalls::getByUid(contacts, uid); }, users().uid("ann"),
            &m_calling, {}});
    }
    void addHosts(QQmlEngine& engine, EngineContext&) override
    {
        expose(engine, "callHost", new CallViewsHost(users().uid("ann"), users().uid("ben"), &m_calling, &engine));
    }

private:
    CallingService m_calling;
};

MERVANTA_VIEW_TEST_SETUP(call_views, CallViewsSetup)
#include "tst_call_views_setup.moc"
