// Prepares two users who know each other, for the chat test with two
// windows: signs up "e2e_ann" and opens her account in the profile folder
// given first, signs up "e2e_ben" and opens his in the folder given second
// (both on the local core's default server under MERVANTA_SERVICE_DIR),
// makes each the other's contact, has Ben send Ann one message and waits
// until Ann's profile has it. A third argument is Ann's nickname for Ben.
//
// Run again as `--every-kind <profile of Ben> <Ann's uid> <new profile>`
// while Ann's program runs, it has Ben send her one message of each other
// kind from his profile: a document, a picture, a video, a voice note, the
// card of a third user ("e2e_cara", signed up in the new profile folder) and
// a text he then deletes for everyone. It ends once the service has
// everything.
#include "api/attachments/attachment_list_calls.h"
#include "api/attachments/image.h"
#include "api/contacts/contact_calls.h"
#include "api/contacts/contact_list_calls.h"
#include "api/conversations/conversation_calls.h"
#include "api/conversations/conversation_list_calls.h"
#include "api/messaging/messaging_calls.h"
#include "tests/support/core_session.h"
#include "tests/support/local_accounts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

using namespace mervanta;
using namespace mervanta::test;

namespace {

void useProfile(const QString& folder)
{
    LocalCore::waitIdle();
    qputenv("MERVANTA_PROFILE_DIR", QFile::encodeName(folder));
}

// The conversation with `peer` as the current profile has it now.
Conversation conversationWith(const Uid& peer)
{
    const ConversationList list = MessagingCalls::writeOnlyConversationList(currentSession());
    return firstOf(ConversationListCalls::writeOnlyByUid(list, peer));
}

// The attachment of a save's items, which end once its upload completed.
AttachmentReady stored(QList<Attachment> items)
{
    if (items.isEmpty() || !items.last().stored())
        throw std::runtime_error("the attachment was not stored");
    return items.last().stored()->attachment;
}

// A short Ogg Opus file: the identification page, then a last page whose
// granule position makes it 3 seconds long.
QByteArray voiceNote()
{
    const auto page = [](char type, quint64 granule, const QByteArray& packet) {
        QByteArray bytes("OggS");
        bytes += char(0);
        bytes += type;
        for (int i = 0; i < 8; ++i)
            bytes += char((granule >> (8 * i)) & 0xff);
        bytes += QByteArray(12, '\0');
        bytes += char(1);
        bytes += char(packet.size());
        return bytes + packet;
    };
    QByteArray head("OpusHead");
    head += QByteArray::fromHex("0101380180bb0000000000");
    return page(2, 0, head) + page(4, 48000 * 3 + 312, QByteArray("abc"));
}

// Ben's messages of every kind but text to Ann (see the top of the file).
int sendEveryKind(const QString& ben, const QString& annText, const QString& cara)
{
    qputenv("MERVANTA_PROFILE_DIR", QFile::encodeName(cara));
    awaitTask(messagingAppInit([]() -> QCoro::Task<AppConfiguration> { co_return testConfiguration(); },
                               [](ProvidersRegistry) -> QCoro::Task<void> { co_return; }));
    const std::optional<Uid> ann = Uid::parse(annText);
    if (!ann) {
        std::fprintf(stderr, "not a uid: %s\n", qPrintable(annText));
        return 2;
    }
    const Uid annUid = *ann;
    const Uid caraUid = accountUid(LocalAccounts::signUp(QStringLiteral("e2e_cara"), QStringLiteral("E2e-Pass-1")));
    // Ben's account is open in his profile since the first run.
    useProfile(ben);
    const Messaging session = currentSession();
    const AttachmentList files = MessagingCalls::writeOnlyAttachmentList(session);
    const auto send = [&](const AttachmentReady& attachment) {
        LocalAccounts::itemsOf(ConversationCalls::sendAttachment(conversationWith(annUid), attachment, std::nullopt));
    };
    send(stored(LocalAccounts::itemsOf(AttachmentListCalls::saveBytes(
        files, QStringLiteral("minutes.pdf"), QByteArray("%PDF-1.4\n%%EOF\n"), EncryptionVersion::scoreV3File))));
    // A wide picture, so that the bubbles fit the chat's pane together.
    Image picture;
    picture.width = 320;
    picture.height = 96;
    picture.pixels = QByteArray(4 * 320 * 96, char(0x80));
    send(stored(LocalAccounts::itemsOf(
        AttachmentListCalls::saveImage(files, QStringLiteral("harbour.png"), picture, EncryptionVersion::scoreV3File))));
    send(stored(LocalAccounts::itemsOf(AttachmentListCalls::saveBytes(
        files, QStringLiteral("clip.mp4"), QByteArray::fromHex("0000001866747970") + QByteArray("mp42") + QByteArray(64, '\0'),
        EncryptionVersion::scoreV3File))));
    send(stored(LocalAccounts::itemsOf(AttachmentListCalls::saveBytes(files, QStringLiteral("VN_note.opus"), voiceNote(),
                                                                      EncryptionVersion::scoreV3File))));

    const ContactList contacts = MessagingCalls::writeOnlyContactList(session);
    LocalAccounts::itemsOf(ContactListCalls::addContact(contacts, caraUid, {"e2e_cara"}));
    const Contact card = firstOf(ContactListCalls::getByUid(contacts, caraUid));
    LocalAccounts::itemsOf(ConversationCalls::sendContact(conversationWith(annUid), card, std::nullopt));

    LocalAccounts::itemsOf(
        ConversationCalls::sendText(conversationWith(annUid), QStringLiteral("Taken back"), std::nullopt));
    const Conversation withAnn = conversationWith(annUid);
    const std::optional<ConversationItem> last = ConversationCalls::get(withAnn, ConversationCalls::length(withAnn) - 1);
    if (!last)
        throw std::runtime_error("the text to delete is not there");
    LocalAccounts::itemsOf(ConversationCalls::removeItem(withAnn, *last));
    LocalCore::waitIdle();
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "--every-kind") {
        try {
            return sendEveryKind(QFile::decodeName(argv[2]), QString::fromLatin1(argv[3]), QFile::decodeName(argv[4]));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
    }
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr,
                     "usage: %s <profile of Ann> <profile of Ben> [Ann's nickname for Ben]\n"
                     "       %s --every-kind <profile of Ben> <Ann's uid> <new profile>\n",
                     argv[0], argv[0]);
        return 2;
    }
    const QString ann = QFile::decodeName(argv[1]);
    const QString ben = QFile::decodeName(argv[2]);
    try {
        qputenv("MERVANTA_PROFILE_DIR", QFile::encodeName(ann));
        awaitTask(messagingAppInit([]() -> QCoro::Task<AppConfiguration> { co_return testConfiguration(); },
                                   [](ProvidersRegistry) -> QCoro::Task<void> { co_return; }));
        const SigninData annData = LocalAccounts::signUp(QStringLiteral("e2e_ann"), QStringLiteral("E2e-Pass-1"));
        App::open(annData);
        useProfile(ben);
        const SigninData benData = LocalAccounts::signUp(QStringLiteral("e2e_ben"), QStringLiteral("E2e-Pass-1"));
        App::open(benData);
        const Uid annUid = accountUid(annData);
        const Uid benUid = accountUid(benData);

        LocalAccounts::itemsOf(
            ContactListCalls::addContact(MessagingCalls::writeOnlyContactList(currentSession()), annUid, {"e2e_ann"}));
        LocalAccounts::itemsOf(
            ConversationCalls::sendText(conversationWith(annUid), QStringLiteral("Earlier from Ben"), std::nullopt));

        useProfile(ann);
        LocalAccounts::itemsOf(
            ContactListCalls::addContact(MessagingCalls::writeOnlyContactList(currentSession()), benUid, {"e2e_ben"}));
        if (argc == 4) {
            const Contact benContact =
                firstOf(ContactListCalls::getByUid(MessagingCalls::writeOnlyContactList(currentSession()), benUid));
            LocalAccounts::itemsOf(ContactCalls::setNickname(benContact, QString::fromUtf8(argv[3])));
        }
        QElapsedTimer waited;
        waited.start();
        while (ConversationCalls::length(conversationWith(benUid)) < 1) {
            if (waited.elapsed() > 10000) {
                std::fprintf(stderr, "Ben's message did not reach Ann\n");
                return 1;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        LocalCore::waitIdle();
        std::printf("%s %s\n", qPrintable(annUid.toString()), qPrintable(benUid.toString()));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
