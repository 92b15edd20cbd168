// Every operation of the settings store, the session, contacts, groups and
// conversations against the local core library: the function id, the call
// kind and the argument bytes as the core library receives them. Each call is
// answered by an armed fault, so no handler of the core runs and the handles
// used are plain test objects.

#include "api/contacts/contact_calls.h"
#include "api/contacts/contact_list_calls.h"
#include "api/contacts/members_calls.h"
#include "api/contacts/uid.h"
#include "api/contacts/user_contact_calls.h"
#include "api/conversations/conversation_calls.h"
#include "api/conversations/conversation_list_calls.h"
#include "api/errors/decode_error.h"
#include "api/errors/disposed_handle_error.h"
#include "api/errors/generic_error.h"
#include "api/errors/panic_error.h"
#include "api/errors/unimplemented_variant_error.h"
#include "api/groups/change_name_calls.h"
#include "api/groups/change_profile_picture_calls.h"
#include "api/groups/create_group_calls.h"
#include "api/groups/edit_members_calls.h"
#include "api/groups/leave_group_calls.h"
#include "api/messaging/contact_resolver_calls.h"
#include "api/messaging/messaging_calls.h"
#include "api/messaging/online_calls.h"
#include "api/messaging/user_aliases_calls.h"
#include "api/settings/setting_key.h"
#include "api/settings/settings_storage_calls.h"
#include "api/startup/messaging_app_init.h"
#include "api/transport/core_calls.h"
#include "support/await_task.h"
#include "support/conversation_samples.h"
#include "support/local_core.h"
#include "support/operation_check.h"
#include "support/raw_bytes.h"
#include "support/test_configuration.h"
#include "support/wire_args.h"
#include "support/wire_codec.h"

#include <QtTest>

#include <functional>
#include <variant>

using namespace mervanta;
using namespace mervanta::test::samples;
using mervanta::test::awaitTask;
using mervanta::test::LocalCore;
using mervanta::test::RawBytes;
using mervanta::test::WireCodec;
using mervanta::test::check;
using mervanta::test::Operation;
using mervanta::test::streamCall;
using mervanta::test::syncCall;
using mervanta::test::testHandle;
using Args = mervanta::test::WireArgs;

namespace {
QCoro::Task<AppConfiguration> testAppCfg()
{
    co_return test::testConfiguration();
}

QCoro::Task<void> testInitProviders(ProvidersRegistry)
{
    co_return;
}
} // namespace

class OperationCallsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        awaitTask(messagingAppInit(&testAppCfg, &testInitProviders));
        LocalCore::waitIdle();
    }

    void settingsStore()
    {
        const auto storage = testHandle<SettingsStorage>();
        const QList<StoreSettingOperation> writes{{7, QByteArray("\x01\x02", 2)}, {9, {}}};
        const std::vector<Operation> ops = {
            {"SettingKey.create", 232, syncCall<SettingKey>([] { return SettingKey::create(QStringLiteral("settings.ui.theme")); }),
             Args().text(QStringLiteral("settings.ui.theme"))},
            {"SettingKey.withValue", 233,
             syncCall<std::optional<StoreSettingOperation>>([] { return SettingKey{5}.withValue(SettingValue::integer(-1)); }),
             Args().u32(5).i32(2).i64(-1)},
            {"SettingsStorage.read", 115,
             streamCall<ReadSettingValue>([storage] { return SettingsStorageCalls::read(storage, SettingKey{5}); }),
             Args().handle(storage).u32(5)},
            {"SettingsStorage.write", 117, streamCall<Done>([storage, writes] { return SettingsStorageCalls::write(storage, writes); }),
             Args().handle(storage).i32(2).u32(7).i32(2).hex("0102").u32(9).i32(0)},
        };
        for (const auto& op : ops) {
            check(op);
        }
    }

    void sessionGetters()
    {
        const auto m = testHandle<Messaging>();
        const QByteArray self = Args().handle(m);
        using MC = MessagingCalls;
        const std::vector<Operation> ops = {
            {"attachmentProgressHub", 194, syncCall<AttachmentProgressHub>([m] { return MC::attachmentProgressHub(m); }), self},
            {"calendarList", 195, syncCall<CalendarList>([m] { return MC::calendarList(m); }), self},
            {"contactList(contact)", 196,
             streamCall<ContactList>([m] { return MC::contactList(m, ContactFilter::contact); }), Args().handle(m).i32(3)},
            {"contactList(favorites)", 196,
             streamCall<ContactList>([m] { return MC::contactList(m, ContactFilter::favorites); }), Args().handle(m).i32(1)},
            {"contactList(group)", 196,
             streamCall<ContactList>([m] { return MC::contactList(m, ContactFilter::group); }), Args().handle(m).i32(4)},
            {"contactResolver", 197, syncCall<ContactResolver>([m] { return MC::contactResolver(m); }), self},
            {"conversationList", 198, streamCall<ConversationList>([m] { return MC::conversationList(m); }), self},
            {"emailFolders", 200, streamCall<EmailFolders>([m] { return MC::emailFolders(m); }), self},
            {"groupManager", 202, streamCall<GroupManager>([m] { return MC::groupManager(m); }), self},
            {"online", 204, syncCall<Online>([m] { return MC::online(m); }), self},
            {"phone", 205, streamCall<PhoneState>([m] { return MC::phone(m); }), self},
            {"player", 206, syncCall<Player>([m] { return MC::player(m); }), self},
            {"settings", 207, syncCall<SettingsStorage>([m] { return MC::settings(m); }), self},
            {"startDownloadAttachmentWorker", 208,
             syncCall<AttachmentWorker>([m] { return MC::startDownloadAttachmentWorker(m); }), self},
            {"startUploadAttachmentWorker", 209,
             syncCall<AttachmentWorker>([m] { return MC::startUploadAttachmentWorker(m); }), self},
            {"userAliases", 210, syncCall<UserAliases>([m] { return MC::userAliases(m); }), self},
            {"userContact", 211, streamCall<UserContact>([m] { return MC::userContact(m); }), self},
            {"videoCallView(own)", 214, streamCall<RenderWidget>([m] { return MC::videoCallView(m, true); }),
             Args().handle(m).boolean(true)},
            {"videoCallView(peer)", 214, streamCall<RenderWidget>([m] { return MC::videoCallView(m, false); }),
             Args().handle(m).boolean(false)},
            {"writeOnlyAttachmentList", 215, syncCall<AttachmentList>([m] { return MC::writeOnlyAttachmentList(m); }), self},
            {"writeOnlyContactList", 216, syncCall<ContactList>([m] { return MC::writeOnlyContactList(m); }), self},
            {"writeOnlyConversationList", 217,
             syncCall<ConversationList>([m] { return MC::writeOnlyConversationList(m); }), self},
            {"writeOnlyEmailFolders", 218, syncCall<EmailFolders>([m] { return MC::writeOnlyEmailFolders(m); }), self},
        };
        for (const auto& op : ops) {
            check(op);
        }
    }

    void sessionServices()
    {
        const auto online = testHandle<Online>();
        const auto aliases = testHandle<UserAliases>();
        const auto resolver = testHandle<ContactResolver>();
        const std::vector<Operation> ops = {
            {"Online.getStream", 84, streamCall<OnlineState>([online] { return OnlineCalls::getStream(online); }),
             Args().handle(online)},
            {"UserAliases.getCurrent", 120, streamCall<Aliases>([aliases] { return UserAliasesCalls::getCurrent(aliases); }),
             Args().handle(aliases)},
            {"UserAliases.setEmail", 121,
             streamCall<SetAliasResult>([aliases] { return UserAliasesCalls::setEmail(aliases, QStringLiteral("a@b.c")); }),
             Args().handle(aliases).u8(1).text(QStringLiteral("a@b.c"))},
            {"UserAliases.setHandle", 122,
             streamCall<SetAliasResult>([aliases] { return UserAliasesCalls::setHandle(aliases, QStringLiteral("bo")); }),
             Args().handle(aliases).u8(1).text(QStringLiteral("bo"))},
            {"ContactResolver.resolve", 44,
             streamCall<ResolveResult>([resolver] { return ContactResolverCalls::resolve(resolver, QStringLiteral("bo")); }),
             Args().handle(resolver).text(QStringLiteral("bo"))},
        };
        for (const auto& op : ops) {
            check(op);
        }
    }

    void contacts()
    {
        const auto list = testHandle<ContactList>();
        const auto contact = testHandle<Contact>();
        const auto members = testHandle<Members>();
        const auto own = testHandle<UserContact>();
        const Uid uid(idA);
        using CC = ContactCalls;
        const QByteArray self = Args().handle(contact);
        const Profile profile{QStringLiteral("Bo"), std::nullopt, idA};
        const std::vector<Operation> ops = {
            {"Uid.parse", 235, syncCall<std::optional<Uid>>([] { return Uid::parse(QStringLiteral("junk")); }),
             Args().text(QStringLiteral("junk"))},
            {"Uid.toString", 236, syncCall<QString>([uid] { return uid.toString(); }), Args().hex(uuidA)},
            {"ContactList.length", 42, syncCall<int64_t>([list] { return ContactListCalls::length(list); }), Args().handle(list)},
            {"ContactList.get", 40, streamCall<Contact>([list] { return ContactListCalls::get(list, 3); }),
             Args().handle(list).i64(3)},
            {"ContactList.getByUid", 41, streamCall<Contact>([list, uid] { return ContactListCalls::getByUid(list, uid); }),
             Args().handle(list).hex(uuidA)},
            {"ContactList.addContact", 39,
             streamCall<Done>([list, uid] { return ContactListCalls::addContact(list, uid, {QStringLiteral("bo")}); }),
             Args().handle(list).hex(uuidA).i32(1).text(QStringLiteral("bo"))},
            {"ContactList.thumbnailByUid", 43,
             streamCall<std::optional<Image>>([list, uid] { return ContactListCalls::thumbnailByUid(list, uid, 128, 128); }),
             Args().handle(list).hex(uuidA).u32(128).u32(128)},
            {"Contact.uid", 166, syncCall<Uid>([contact] { return CC::uid(contact); }), self},
            {"Contact.display", 153, syncCall<QString>([contact] { return CC::display(contact); }), self},
            {"Contact.nickname", 159, syncCall<std::optional<QString>>([contact] { return CC::nickname(contact); }), self},
            {"Contact.setNickname", 164, streamCall<Done>([contact] { return CC::setNickname(contact, QString()); }),
             Args().handle(contact).u8(1).i32(0)},
            {"Contact.favorite", 154, syncCall<bool>([contact] { return CC::favorite(contact); }), self},
            {"Contact.setFavorite", 162, streamCall<Done>([contact] { return CC::setFavorite(contact, true); }),
             Args().handle(contact).boolean(true)},
            {"Contact.muted", 158, syncCall<bool>([contact] { return CC::muted(contact); }), self},
            {"Contact.setMuted", 163, streamCall<Done>([contact] { return CC::setMuted(contact, false); }),
             Args().handle(contact).boolean(false)},
            {"Contact.aliases", 149, syncCall<QList<QString>>([contact] { return CC::aliases(contact); }), self},
            {"Contact.mainAlias", 156, syncCall<QString>([contact] { return CC::mainAlias(contact); }), self},
            {"Contact.contactType", 151, syncCall<ContactType>([contact] { return CC::contactType(contact); }), self},
            {"Contact.members", 157, streamCall<Members>([contact] { return CC::members(contact); }), self},
            {"Contact.fingerprint", 155, syncCall<std::optional<QString>>([contact] { return CC::fingerprint(contact); }), self},
            {"Contact.sendMessageAllowed", 161, syncCall<bool>([contact] { return CC::sendMessageAllowed(contact); }), self},
            {"Contact.delete", 152, streamCall<Done>([contact] { return CC::remove(contact); }), self},
            {"Members.length", 83, syncCall<int64_t>([members] { return MembersCalls::length(members); }), Args().handle(members)},
            {"Members.get", 81,
             syncCall<std::optional<std::pair<Uid, GroupPermission>>>([members] { return MembersCalls::get(members, 2); }),
             Args().handle(members).i64(2)},
            {"UserContact.uid", 242, syncCall<Uid>([own] { return UserContactCalls::uid(own); }), Args().handle(own)},
            {"UserContact.profile", 240, syncCall<Profile>([own] { return UserContactCalls::profile(own); }), Args().handle(own)},
            {"UserContact.setProfile", 241,
             streamCall<Done>([own, profile] { return UserContactCalls::setProfile(own, profile); }),
             Args().handle(own).u8(1).text(QStringLiteral("Bo")).u8(0).u8(1).hex(uuidA)},
            {"UserContact.setProfile(empty)", 241,
             streamCall<Done>([own] { return UserContactCalls::setProfile(own, Profile{}); }), Args().handle(own).hex("000000")},
            {"UserContact.aliases", 237, syncCall<QList<QString>>([own] { return UserContactCalls::aliases(own); }),
             Args().handle(own)},
            {"UserContact.mainAlias", 239, syncCall<QString>([own] { return UserContactCalls::mainAlias(own); }),
             Args().handle(own)},
            {"UserContact.certificate", 238, syncCall<QString>([own] { return UserContactCalls::certificate(own); }),
             Args().handle(own)},
        };
        for (const auto& op : ops) {
            check(op);
        }
    }

    void groupCommands()
    {
        const auto manager = testHandle<GroupManager>();
        const auto contact = testHandle<Contact>();
        const auto picture = testHandle<AttachmentReady>();
        const auto create = testHandle<CreateGroup>();
        const auto edit = testHandle<EditMembers>();
        const auto leave = testHandle<LeaveGroup>();
        const auto rename = testHandle<ChangeName>();
        const auto changePicture = testHandle<ChangeProfilePicture>();
        const Uid group(idA);
        const std::vector<Operation> ops = {
            {"CreateGroup.create", 46, syncCall<CreateGroup>([] { return CreateGroupCalls::create(QStringLiteral("Crew")); }),
             Args().text(QStringLiteral("Crew"))},
            {"CreateGroup.addMember", 45,
             syncCall<bool>([create, contact] {
                 CreateGroupCalls::addMember(create, contact, GroupPermission::user);
                 return true;
             }),
             Args().handle(create).handle(contact).i32(1)},
            {"CreateGroup.send", 47,
             streamCall<CreateGroupResult>([create, manager] { return CreateGroupCalls::send(create, manager); }),
             Args().handle(create).handle(manager)},
            {"EditMembers.create", 52, syncCall<EditMembers>([group] { return EditMembersCalls::create(group); }),
             Args().hex(uuidA)},
            {"EditMembers.addOrChange", 50,
             syncCall<bool>([edit, contact] {
                 EditMembersCalls::addOrChange(edit, contact, GroupPermission::user);
                 return true;
             }),
             Args().handle(edit).handle(contact).i32(1)},
            {"EditMembers.remove", 53,
             syncCall<bool>([edit, contact] {
                 EditMembersCalls::remove(edit, contact);
                 return true;
             }),
             Args().handle(edit).handle(contact)},
            {"EditMembers.send", 54, streamCall<GroupResult>([edit, manager] { return EditMembersCalls::send(edit, manager); }),
             Args().handle(edit).handle(manager)},
            {"LeaveGroup.create", 79, syncCall<LeaveGroup>([group] { return LeaveGroupCalls::create(group); }), Args().hex(uuidA)},
            {"LeaveGroup.send", 80, streamCall<GroupResult>([leave, manager] { return LeaveGroupCalls::send(leave, manager); }),
             Args().handle(leave).handle(manager)},
            {"ChangeName.create", 34,
             syncCall<ChangeName>([group] { return ChangeNameCalls::create(group, QStringLiteral("Crew 2")); }),
             Args().hex(uuidA).text(QStringLiteral("Crew 2"))},
            {"ChangeName.send", 35, streamCall<GroupResult>([rename, manager] { return ChangeNameCalls::send(rename, manager); }),
             Args().handle(rename).handle(manager)},
            {"ChangeProfilePicture.create", 36,
             syncCall<ChangeProfilePicture>([group] { return ChangeProfilePictureCalls::create(group); }), Args().hex(uuidA)},
            {"ChangeProfilePicture.setPicture", 38,
             syncCall<bool>([changePicture, picture] {
                 ChangeProfilePictureCalls::setPicture(changePicture, picture);
                 return true;
             }),
             Args().handle(changePicture).handle(picture)},
            {"ChangeProfilePicture.send", 37,
             streamCall<GroupResult>([changePicture, manager] { return ChangeProfilePictureCalls::send(changePicture, manager); }),
             Args().handle(changePicture).handle(manager)},
        };
        for (const auto& op : ops) {
            check(op);
        }
    }

    // The four setters read an error reply with their own decoder; every
    // other synchronous operation has none. The armed error reply is a text
    // of two bytes: as a setter's error it is tag 2 with a text cut short,
    // which fails to decode; without a decoder it is the generic error.
    void groupSettersDecodeTheirErrors()
    {
        const auto contact = testHandle<Contact>();
        const auto edit = testHandle<EditMembers>();
        LocalCore::fault(53, QStringLiteral("error"), QStringLiteral("ab"));
        QVERIFY_THROWS_EXCEPTION(DecodeError, EditMembersCalls::remove(edit, contact));
        LocalCore::fault(52, QStringLiteral("error"), QStringLiteral("ab"));
        QVERIFY_THROWS_EXCEPTION(GenericError, (void)EditMembersCalls::create(Uid(idA)));
    }

    void conversations()
    {
        const auto list = testHandle<ConversationList>();
        const auto conversation = testHandle<Conversation>();
        const auto attachment = testHandle<AttachmentReady>();
        const auto contact = testHandle<Contact>();
        const Uid uid(idA);
        const QByteArray itemBytes = itemWithoutSenderBytes();
        const auto item = WireCodec::decode<ConversationItem>(itemBytes);
        const auto c = conversation;
        const QByteArray self = Args().handle(c);
        using CC = ConversationCalls;
        using CLC = ConversationListCalls;
        const std::vector<Operation> ops = {
            {"ConversationList.length", 176, syncCall<int64_t>([list] { return CLC::length(list); }), Args().handle(list)},
            {"ConversationList.unreadTotal", 177, syncCall<int64_t>([list] { return CLC::unreadTotal(list); }),
             Args().handle(list)},
            {"ConversationList.get", 174, syncCall<std::optional<ConversationListEntry>>([list] { return CLC::get(list, 0); }),
             Args().handle(list).i64(0)},
            {"ConversationList.getByUid", 175,
             streamCall<Conversation>([list, uid] { return CLC::getByUid(list, uid, 50); }),
             Args().handle(list).hex(uuidA).i64(50)},
            {"ConversationList.writeOnlyByUid", 178,
             streamCall<Conversation>([list, uid] { return CLC::writeOnlyByUid(list, uid); }), Args().handle(list).hex(uuidA)},
            {"Conversation.length", 173, syncCall<int64_t>([c] { return CC::length(c); }), self},
            {"Conversation.get", 171, syncCall<std::optional<ConversationItem>>([c] { return CC::get(c, 7); }),
             Args().handle(c).i64(7)},
            {"Conversation.loadMore", 179, streamCall<Done>([c] { return CC::loadMore(c); }), self},
            {"Conversation.sendText", 185, streamCall<Done>([c] { return CC::sendText(c, QStringLiteral("yo"), std::nullopt); }),
             Args().handle(c).text(QStringLiteral("yo")).u8(0)},
            {"Conversation.sendText(reply)", 185,
             streamCall<Done>([c, item] { return CC::sendText(c, QStringLiteral("yo"), item); }),
             Args().handle(c).text(QStringLiteral("yo")).u8(1).bytes(itemBytes)},
            {"Conversation.sendAttachment", 183,
             streamCall<Done>([c, attachment, item] { return CC::sendAttachment(c, attachment, item); }),
             Args().handle(c).handle(attachment).u8(1).bytes(itemBytes)},
            {"Conversation.sendContact", 184,
             streamCall<Done>([c, contact] { return CC::sendContact(c, contact, std::nullopt); }),
             Args().handle(c).handle(contact).u8(0)},
            {"Conversation.editText", 169,
             streamCall<Done>([c, item] { return CC::editText(c, item, QStringLiteral("hey")); }),
             Args().handle(c).bytes(itemBytes).text(QStringLiteral("hey"))},
            {"Conversation.reactTo", 180,
             streamCall<Done>([c, item] { return CC::reactTo(c, item, QStringLiteral("👍")); }),
             Args().handle(c).bytes(itemBytes).u8(1).text(QStringLiteral("👍"))},
            {"Conversation.reactTo(remove)", 180, streamCall<Done>([c, item] { return CC::reactTo(c, item, std::nullopt); }),
             Args().handle(c).bytes(itemBytes).u8(0)},
            {"Conversation.forwardItem", 170, streamCall<Done>([c, item] { return CC::forwardItem(c, item); }),
             Args().handle(c).bytes(itemBytes)},
            {"Conversation.removeItem", 181, streamCall<Done>([c, item] { return CC::removeItem(c, item); }),
             Args().handle(c).bytes(itemBytes)},
            {"Conversation.removeMessage", 182, streamCall<Done>([c] { return CC::removeMessage(c, idItem); }),
             Args().handle(c).hex(uuidItem)},
            {"Conversation.clear", 168, streamCall<Done>([c] { return CC::clear(c); }), self},
            {"Conversation.setHidden", 186, streamCall<Done>([c] { return CC::setHidden(c, true); }),
             Args().handle(c).boolean(true)},
            {"Conversation.setLastReadForward", 188, streamCall<Done>([c] { return CC::setLastReadForward(c, idItem); }),
             Args().handle(c).hex(uuidItem)},
        };
        for (const auto& op : ops) {
            check(op);
        }
    }

    // Items as a stream delivers them (the core's scripted stream posts each
    // message as it is): results in order, and a stream that ends at the
    // first item it cannot decode, without a partial item.
    void streamedItems()
    {
        using test::spinUntil;
        QList<CreateGroupResult> results;
        bool ended = false;
        const auto creation = CoreCalls::stream<CreateGroupResult>(
                                  60002, QList<QByteArray>{WireCodec::hex({"00 00 00000000"}), WireCodec::hex({"00 00 00000000"}),
                                                           WireCodec::hex({"00 01", uuidA, "01000000"}), WireCodec::hex({"02"})})
                                  .listen([&results](CreateGroupResult r) { results << r; }, nullptr, [&ended] { ended = true; });
        QVERIFY(spinUntil([&ended] { return ended; }));
        QCOMPARE(results.size(), 3);
        QCOMPARE(results[0], (CreateGroupResult{std::nullopt, GroupResult::pending}));
        QCOMPARE(results[1], results[0]);
        QCOMPARE(results[2], (CreateGroupResult{Uid(idA), GroupResult::success}));

        QList<ResolveResult> answers;
        std::exception_ptr failure;
        const auto resolving = CoreCalls::stream<ResolveResult>(
                                   60002, QList<QByteArray>{WireCodec::hex({"00 00000000"}), WireCodec::hex({"00 04000000"}),
                                                            WireCodec::hex({"00 01000000"})})
                                   .listen([&answers](ResolveResult r) { answers << r; },
                                           [&failure](std::exception_ptr e) { failure = e; });
        QVERIFY(spinUntil([&failure] { return failure != nullptr; }));
        LocalCore::waitIdle();
        QCoreApplication::processEvents();
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers[0], ResolveResult{ResolveResult::Pending{}});
        QVERIFY_THROWS_EXCEPTION(UnimplementedVariantError, std::rethrow_exception(failure));
    }

    // Replies of the core's echo function decode into the same values.
    void echoedReplies()
    {
        const QByteArray itemBytes = itemWithoutSenderBytes();
        const auto item = CoreCalls::sync<ConversationItem>(60001, RawBytes{itemBytes});
        QCOMPARE(item, WireCodec::decode<ConversationItem>(itemBytes));
        QCOMPARE(CoreCalls::sync<RawBytes>(60001, item).bytes.toHex(' '), itemBytes.toHex(' '));
        QCOMPARE(CoreCalls::sync<std::optional<Uid>>(60001, RawBytes{WireCodec::hex({"00"})}), std::nullopt);
        QCOMPARE(CoreCalls::sync<SettingValue>(60001, SettingValue::stringList({QStringLiteral("stun:a")})),
                 SettingValue::stringList({QStringLiteral("stun:a")}));
    }
};

QTEST_GUILESS_MAIN(OperationCallsTest)
#include "operation_calls_test.moc"
