// Sends files into a chat from an account whose program may be running,
// through the bindings in that account's profile folder (the profile's open
// session is used as it stands; nobody signs in):
//   host_chat_files <profile> <peer uid> <file>...
// stores each file and sends it, in the order given, into the conversation
// with the peer.
#include "api/attachments/attachment_list_calls.h"
#include "api/conversations/conversation_calls.h"
#include "api/conversations/conversation_list_calls.h"
#include "api/messaging/messaging_calls.h"
#include "tests/support/core_session.h"
#include "tests/support/local_accounts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <stdexcept>

using namespace mervanta;
using namespace mervanta::test;

namespace {

// Stores the file's bytes in the session's attachment list; the stored
// attachment.
Attachment::Stored store(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    const AttachmentList list = MessagingCalls::writeOnlyAttachmentList(currentSession());
    StreamProbe<Attachment> probe(AttachmentListCalls::saveBytes(list, QFileInfo(path).fileName(), file.readAll(),
                                                                 EncryptionVersion::scoreV3File));
    if (!probe.waitLast([](const Attachment& state) { return state.stored() != nullptr; }, 30000))
        throw std::runtime_error(path.toStdString() + " was not stored");
    return *probe.items().last().stored();
}

// Waits until the sent attachment has gone up: the peer can fetch it only
// once this program has uploaded it.
void awaitUpload(const QUuid& id)
{
    const AttachmentList list = MessagingCalls::writeOnlyAttachmentList(currentSession());
    StreamProbe<Attachment> probe(AttachmentListCalls::getById(list, id));
    const bool uploaded = probe.waitLast(
        [](const Attachment& state) {
            return state.stored() && !std::holds_alternative<CompletionStatus::Pending>(state.stored()->completion.value);
        },
        60000);
    if (!uploaded)
        throw std::runtime_error("an attachment was not uploaded");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <profile> <peer uid> <file>...\n", argv[0]);
        return 2;
    }
    try {
        qputenv("MERVANTA_PROFILE_DIR", QFile::encodeName(QFile::decodeName(argv[1])));
        awaitTask(messagingAppInit([]() -> QCoro::Task<AppConfiguration> { co_return testConfiguration(); },
                                   [](ProvidersRegistry) -> QCoro::Task<void> { co_return; }));
        const Uid peer(QUuid::fromString(QString::fromLatin1(argv[2])));
        const Conversation conversation = firstOf(ConversationListCalls::writeOnlyByUid(
            MessagingCalls::writeOnlyConversationList(currentSession()), peer));
        for (int i = 3; i < argc; ++i) {
            const Attachment::Stored stored = store(QFile::decodeName(argv[i]));
            LocalAccounts::itemsOf(ConversationCalls::sendAttachment(conversation, stored.attachment, std::nullopt));
            awaitUpload(stored.id);
        }
        LocalCore::waitIdle();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
