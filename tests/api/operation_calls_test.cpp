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
#include "tests/support/await_task.h"
#include "tests/support/conversation_samples.h"
#include "tests/support/local_core.h"
#include "tests/support/operation_check.h"
#include "tests/support/raw_bytes.h"
#include "tests/support/test_configuration.h"
#include "tests/support/wire_args.h"
#include "tests/support/wire_codec.h"
#include "tests/support/test_registry.h"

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

// Checks the client side of the core's call interface by comparing what each wrapper sends with
// bytes written out by hand. Most slots are table driven: they create handles, list rows of name,
// function id, wrapped call and expected argument bytes, and pass each row to check(). The
// remaining slots look at replies instead: errors armed by hand, scripted stream messages and
// values echoed back. All of them rely on the core that initTestCase() starts, and on shared
// samples that give the same id or item both as a value and as its bytes. A row must name the
// right call kind, because syncCall and streamCall wrap different call shapes.
class OperationCallsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs a slot of this name once, ahead of the other slots, so the core is started here
    // a single time and shared by all tests. If a check fails in this slot, Qt Test does not go on
    // to the others.
    void initTestCase()
    {
        awaitTask(messagingAppInit(&test::testAppCfg, &test::testInitProviders));
        // The tests below arm faults by function id, so startup is given time to settle before the
        // first of them runs.
        LocalCore::waitIdle();
    }

    void settingsStore()
    {
        const auto storage = testHandle<SettingsStorage>();
        // The length 2 is passed explicitly, so the array's size does not depend on a terminating
        // zero. The second write has an empty value on purpose: it must still appear in the list,
        // with a length of 0 and no bytes after it.
        const QList<StoreSettingOperation> writes{{7, QByteArray("\x01\x02", 2)}, {9, {}}};
        // Fields follow each other without names or padding, so the order and width of the
        // expected parts matter. The write row reads: storage handle, count 2, key 7, length 2,
        // bytes 01 02, key 9, length 0. In the withValue row the key 5 is followed by an i32 of 2,
        // which says that an integer value follows, and then by -1 in 64 bits. SettingKey.create
        // sends only its text, with no handle, because there is no object to call yet.
        const std::vector<Operation> ops = {
            {"SettingKey.create", fn::SettingKey_new, syncCall<SettingKey>([] { return SettingKey::create(QStringLiteral("settings.ui.theme")); }),
             Args().text(QStringLiteral("settings.ui.theme"))},
            {"SettingKey.withValue", fn::SettingKey_withValue,
             syncCall<std::optional<StoreSettingOperation>>([] { return SettingKey{5}.withValue(SettingValue::integer(-1)); }),
             Args().u32(5).i32(2).i64(-1)},
            {"SettingsStorage.read", fn::SettingsStorage_read,
             streamCall<ReadSettingValue>([storage] { return SettingsStorageCalls::read(storage, SettingKey{5}); }),
             Args().handle(storage).u32(5)},
            {"SettingsStorage.write", fn::SettingsStorage_write, streamCall<Done>([storage, writes] { return SettingsStorageCalls::write(storage, writes); }),
             Args().handle(storage).i32(2).u32(7).i32(2).hex("0102").u32(9).i32(0)},
        };
        for (const auto& op : ops) {
            check(op);
        }
    }

    void sessionGetters()
    {
        // Every getter in this slot is called on this one session handle, which the lambdas
        // capture by value.
        const auto m = testHandle<Messaging>();
        // Expected arguments of a call that takes nothing but the session: the handle alone. Rows
        // whose call has a further argument build their own Args instead.
        const QByteArray self = Args().handle(m);
        using MC = MessagingCalls;
        // The same function id may stand in several rows, once for each argument value worth
        // telling apart, and the text in brackets in the name keeps such rows distinct. The
        // contact filter travels as an i32: favorites is 1, contact is 3 and group is 4, so
        // reordering or renumbering these values on one side breaks a row here. The video view
        // takes a boolean, and both values are covered. A getter that changes between a direct
        // reply and a stream needs its wrapper changed too.
        const std::vector<Operation> ops = {
            {"attachmentProgressHub", fn::Messaging_attachmentProgressHub, syncCall<AttachmentProgressHub>([m] { return MC::attachmentProgressHub(m); }), self},
            {"calendarList", fn::Messaging_calendarList, syncCall<CalendarList>([m] { return MC::calendarList(m); }), self},
            {"contactList(contact)", fn::Messaging_contactList,
             streamCall<ContactList>([m] { return MC::contactList(m, ContactFilter::contact); }), Args().handle(m).i32(3)},
            {"contactList(favorites)", fn::Messaging_contactList,
             streamCall<ContactList>([m] { return MC::contactList(m, ContactFilter::favorites); }), Args().handle(m).i32(1)},
            {"contactList(group)", fn::Messaging_contactList,
             streamCall<ContactList>([m] { return MC::contactList(m, ContactFilter::group); }), Args().handle(m).i32(4)},
            {"contactResolver", fn::Messaging_contactResolver, syncCall<ContactResolver>([m] { return MC::contactResolver(m); }), self},
            {"conversationList", fn::Messaging_conversationList, streamCall<ConversationList>([m] { return MC::conversationList(m); }), self},
            {"emailFolders", fn::Messaging_emailFolders, streamCall<EmailFolders>([m] { return MC::emailFolders(m); }), self},
            {"groupManager", fn::Messaging_groupManager, streamCall<GroupManager>([m] { return MC::groupManager(m); }), self},
            {"online", fn::Messaging_online, syncCall<Online>([m] { return MC::online(m); }), self},
            {"phone", fn::Messaging_phone, streamCall<PhoneState>([m] { return MC::phone(m); }), self},
            {"player", fn::Messaging_player, syncCall<Player>([m] { return MC::player(m); }), self},
            {"settings", fn::Messaging_settings, syncCall<SettingsStorage>([m] { return MC::settings(m); }), self},
            {"startDownloadAttachmentWorker", fn::Messaging_startDownloadAttachmentWorker,
             syncCall<AttachmentWorker>([m] { return MC::startDownloadAttachmentWorker(m); }), self},
            {"startUploadAttachmentWorker", fn::Messaging_startUploadAttachmentWorker,
             syncCall<AttachmentWorker>([m] { return MC::startUploadAttachmentWorker(m); }), self},
            {"userAliases", fn::Messaging_userAliases, syncCall<UserAliases>([m] { return MC::userAliases(m); }), self},
            {"userContact", fn::Messaging_userContact, streamCall<UserContact>([m] { return MC::userContact(m); }), self},
            {"videoCallView(own)", fn::Messaging_videoCallView, streamCall<RenderWidget>([m] { return MC::videoCallView(m, true); }),
             Args().handle(m).boolean(true)},
            {"videoCallView(peer)", fn::Messaging_videoCallView, streamCall<RenderWidget>([m] { return MC::videoCallView(m, false); }),
             Args().handle(m).boolean(false)},
            {"writeOnlyAttachmentList", fn::Messaging_writeOnlyAttachmentList, syncCall<AttachmentList>([m] { return MC::writeOnlyAttachmentList(m); }), self},
            {"writeOnlyContactList", fn::Messaging_writeOnlyContactList, syncCall<ContactList>([m] { return MC::writeOnlyContactList(m); }), self},
            {"writeOnlyConversationList", fn::Messaging_writeOnlyConversationList,
             syncCall<ConversationList>([m] { return MC::writeOnlyConversationList(m); }), self},
            {"writeOnlyEmailFolders", fn::Messaging_writeOnlyEmailFolders, syncCall<EmailFolders>([m] { return MC::writeOnlyEmailFolders(m); }), self},
        };
        for (const auto& op : ops) {
            check(op);
        }
    }

    void sessionServices()
    {
        // Each service has its own handle type, so each needs its own test object; a session
        // handle would not do for these calls.
        const auto online = testHandle<Online>();
        const auto aliases = testHandle<UserAliases>();
        const auto resolver = testHandle<ContactResolver>();
        // The alias setters send a presence byte before the text, because the alias is optional on
        // the wire: "bo" goes out as the handle, 1, then the text. resolve() takes a required
        // text, so its row has no such byte. Adding or dropping that byte on one side shifts
        // everything read after it.
        const std::vector<Operation> ops = {
            {"Online.getStream", fn::Online_getStream, streamCall<OnlineState>([online] { return OnlineCalls::getStream(online); }),
             Args().handle(online)},
            {"UserAliases.getCurrent", fn::UserAliases_getCurrent, streamCall<Aliases>([aliases] { return UserAliasesCalls::getCurrent(aliases); }),
             Args().handle(aliases)},
            {"UserAliases.setEmail", fn::UserAliases_setEmail,
             streamCall<SetAliasResult>([aliases] { return UserAliasesCalls::setEmail(aliases, QStringLiteral("a@b.c")); }),
             Args().handle(aliases).u8(1).text(QStringLiteral("a@b.c"))},
            {"UserAliases.setHandle", fn::UserAliases_setHandle,
             streamCall<SetAliasResult>([aliases] { return UserAliasesCalls::setHandle(aliases, QStringLiteral("bo")); }),
             Args().handle(aliases).u8(1).text(QStringLiteral("bo"))},
            {"ContactResolver.resolve", fn::ContactResolver_resolve,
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
        // The same id is used in two forms: idA builds the value given to the wrappers, and uuidA
        // is its hex form in the expected bytes. The two have to change together.
        const Uid uid(idA);
        using CC = ContactCalls;
        const QByteArray self = Args().handle(contact);
        // Sets the outer two optional parts and leaves the middle one empty, so the bytes show
        // that an absent part still takes its place: 1 and the text "Bo", then 0, then 1 and the
        // id.
        const Profile profile{QStringLiteral("Bo"), std::nullopt, idA};
        // Ids are written as raw bytes with no length in front, while lists and texts start with
        // an i32: one alias "bo" is count 1, then the text. Positions are 64 bits wide, but the
        // thumbnail's width and height are 32 bits each. setNickname() is given a null QString and
        // must still send a present, empty text, that is 1 and a length of 0, and not the single 0
        // of an absent value. An empty Profile comes to three zero bytes, one for each absent
        // part.
        const std::vector<Operation> ops = {
            {"Uid.parse", fn::Uid_parse, syncCall<std::optional<Uid>>([] { return Uid::parse(QStringLiteral("junk")); }),
             Args().text(QStringLiteral("junk"))},
            {"Uid.toString", fn::Uid_toString, syncCall<QString>([uid] { return uid.toString(); }), Args().hex(uuidA)},
            {"ContactList.length", fn::ContactList_length, syncCall<int64_t>([list] { return ContactListCalls::length(list); }), Args().handle(list)},
            {"ContactList.get", fn::ContactList_get, streamCall<Contact>([list] { return ContactListCalls::get(list, 3); }),
             Args().handle(list).i64(3)},
            {"ContactList.getByUid", fn::ContactList_getByUid, streamCall<Contact>([list, uid] { return ContactListCalls::getByUid(list, uid); }),
             Args().handle(list).hex(uuidA)},
            {"ContactList.addContact", fn::ContactList_addContact,
             streamCall<Done>([list, uid] { return ContactListCalls::addContact(list, uid, {QStringLiteral("bo")}); }),
             Args().handle(list).hex(uuidA).i32(1).text(QStringLiteral("bo"))},
            {"ContactList.thumbnailByUid", fn::ContactList_thumbnailByUid,
             streamCall<std::optional<Image>>([list, uid] { return ContactListCalls::thumbnailByUid(list, uid, 128, 128); }),
             Args().handle(list).hex(uuidA).u32(128).u32(128)},
            {"Contact.uid", fn::Contact_uid, syncCall<Uid>([contact] { return CC::uid(contact); }), self},
            {"Contact.display", fn::Contact_display, syncCall<QString>([contact] { return CC::display(contact); }), self},
            {"Contact.nickname", fn::Contact_nickname, syncCall<std::optional<QString>>([contact] { return CC::nickname(contact); }), self},
            {"Contact.setNickname", fn::Contact_setNickname, streamCall<Done>([contact] { return CC::setNickname(contact, QString()); }),
             Args().handle(contact).u8(1).i32(0)},
            {"Contact.favorite", fn::Contact_favorite, syncCall<bool>([contact] { return CC::favorite(contact); }), self},
            {"Contact.setFavorite", fn::Contact_setFavorite, streamCall<Done>([contact] { return CC::setFavorite(contact, true); }),
             Args().handle(contact).boolean(true)},
            {"Contact.muted", fn::Contact_muted, syncCall<bool>([contact] { return CC::muted(contact); }), self},
            {"Contact.setMuted", fn::Contact_setMuted, streamCall<Done>([contact] { return CC::setMuted(contact, false); }),
             Args().handle(contact).boolean(false)},
            {"Contact.aliases", fn::Contact_aliases, syncCall<QList<QString>>([contact] { return CC::aliases(contact); }), self},
            {"Contact.mainAlias", fn::Contact_mainAlias, syncCall<QString>([contact] { return CC::mainAlias(contact); }), self},
            {"Contact.contactType", fn::Contact_contactType, syncCall<ContactType>([contact] { return CC::contactType(contact); }), self},
            {"Contact.members", fn::Contact_members, streamCall<Members>([contact] { return CC::members(contact); }), self},
            {"Contact.fingerprint", fn::Contact_fingerprint, syncCall<std::optional<QString>>([contact] { return CC::fingerprint(contact); }), self},
            {"Contact.sendMessageAllowed", fn::Contact_sendMessageAllowed, syncCall<bool>([contact] { return CC::sendMessageAllowed(contact); }), self},
            {"Contact.delete", fn::Contact_delete, streamCall<Done>([contact] { return CC::remove(contact); }), self},
            {"Members.length", fn::Members_length, syncCall<int64_t>([members] { return MembersCalls::length(members); }), Args().handle(members)},
            {"Members.get", fn::Members_get,
             syncCall<std::optional<std::pair<Uid, GroupPermission>>>([members] { return MembersCalls::get(members, 2); }),
             Args().handle(members).i64(2)},
            {"UserContact.uid", fn::UserContact_uid, syncCall<Uid>([own] { return UserContactCalls::uid(own); }), Args().handle(own)},
            {"UserContact.profile", fn::UserContact_profile, syncCall<Profile>([own] { return UserContactCalls::profile(own); }), Args().handle(own)},
            {"UserContact.setProfile", fn::UserContact_setProfile,
             streamCall<Done>([own, profile] { return UserContactCalls::setProfile(own, profile); }),
             Args().handle(own).u8(1).text(QStringLiteral("Bo")).u8(0).u8(1).hex(uuidA)},
            {"UserContact.setProfile(empty)", fn::UserContact_setProfile,
             streamCall<Done>([own] { return UserContactCalls::setProfile(own, Profile{}); }), Args().handle(own).hex("000000")},
            {"UserContact.aliases", fn::UserContact_aliases, syncCall<QList<QString>>([own] { return UserContactCalls::aliases(own); }),
             Args().handle(own)},
            {"UserContact.mainAlias", fn::UserContact_mainAlias, syncCall<QString>([own] { return UserContactCalls::mainAlias(own); }),
             Args().handle(own)},
            {"UserContact.certificate", fn::UserContact_certificate, syncCall<QString>([own] { return UserContactCalls::certificate(own); }),
             Args().handle(own)},
        };
        for (const auto& op : ops) {
            check(op);
        }
    }

    void groupCommands()
    {
        // The manager is the session-side object that every send() in this slot takes as its
        // second argument, after the handle of the prepared change.
        const auto manager = testHandle<GroupManager>();
        const auto contact = testHandle<Contact>();
        const auto picture = testHandle<AttachmentReady>();
        const auto create = testHandle<CreateGroup>();
        const auto edit = testHandle<EditMembers>();
        const auto leave = testHandle<LeaveGroup>();
        const auto rename = testHandle<ChangeName>();
        const auto changePicture = testHandle<ChangeProfilePicture>();
        // Edits, leaving, renaming and picture changes name their group by this id when they are
        // created. CreateGroup has no such argument: it starts from a name only.
        const Uid group(idA);
        // Each change follows the same path: create() makes the request object, optional setters
        // fill it, and send() hands it to the manager. The rows need no such order, since each one
        // uses handles made above and not the result of an earlier row. Where two handles are
        // sent, the request comes first and the contact, picture or manager second.
        const std::vector<Operation> ops = {
            {"CreateGroup.create", fn::CreateGroup_new, syncCall<CreateGroup>([] { return CreateGroupCalls::create(QStringLiteral("Crew")); }),
             Args().text(QStringLiteral("Crew"))},
            {"CreateGroup.addMember", fn::CreateGroup_addMember,
             syncCall<bool>([create, contact] {
                 // The permission is the last argument and goes out as an i32, with user as 1.
                 CreateGroupCalls::addMember(create, contact, GroupPermission::user);
                 // The setter is called for its effect, so the lambda supplies a constant to give
                 // syncCall<bool> a value. This true does not come from the core.
                 return true;
             }),
             Args().handle(create).handle(contact).i32(1)},
            {"CreateGroup.send", fn::CreateGroup_send,
             streamCall<CreateGroupResult>([create, manager] { return CreateGroupCalls::send(create, manager); }),
             Args().handle(create).handle(manager)},
            {"EditMembers.create", fn::EditMembers_new, syncCall<EditMembers>([group] { return EditMembersCalls::create(group); }),
             Args().hex(uuidA)},
            {"EditMembers.addOrChange", fn::EditMembers_addOrChange,
             syncCall<bool>([edit, contact] {
                 // Adding a member and changing one share this call; its arguments have the same
                 // layout as CreateGroup.addMember but carry a different function id.
                 EditMembersCalls::addOrChange(edit, contact, GroupPermission::user);
                 return true;
             }),
             Args().handle(edit).handle(contact).i32(1)},
            {"EditMembers.remove", fn::EditMembers_remove,
             syncCall<bool>([edit, contact] {
                 // Removal needs no permission, so the arguments end after the contact's handle.
                 EditMembersCalls::remove(edit, contact);
                 return true;
             }),
             Args().handle(edit).handle(contact)},
            {"EditMembers.send", fn::EditMembers_send, streamCall<GroupResult>([edit, manager] { return EditMembersCalls::send(edit, manager); }),
             Args().handle(edit).handle(manager)},
            {"LeaveGroup.create", fn::LeaveGroup_new, syncCall<LeaveGroup>([group] { return LeaveGroupCalls::create(group); }), Args().hex(uuidA)},
            {"LeaveGroup.send", fn::LeaveGroup_send, streamCall<GroupResult>([leave, manager] { return LeaveGroupCalls::send(leave, manager); }),
             Args().handle(leave).handle(manager)},
            {"ChangeName.create", fn::ChangeName_new,
             syncCall<ChangeName>([group] { return ChangeNameCalls::create(group, QStringLiteral("Crew 2")); }),
             Args().hex(uuidA).text(QStringLiteral("Crew 2"))},
            {"ChangeName.send", fn::ChangeName_send, streamCall<GroupResult>([rename, manager] { return ChangeNameCalls::send(rename, manager); }),
             Args().handle(rename).handle(manager)},
            {"ChangeProfilePicture.create", fn::ChangeProfilePicture_new,
             syncCall<ChangeProfilePicture>([group] { return ChangeProfilePictureCalls::create(group); }), Args().hex(uuidA)},
            {"ChangeProfilePicture.setPicture", fn::ChangeProfilePicture_setPicture,
             syncCall<bool>([changePicture, picture] {
                 // The picture is passed as the handle of a ready attachment; no image data is
                 // part of the arguments.
                 ChangeProfilePictureCalls::setPicture(changePicture, picture);
                 return true;
             }),
             Args().handle(changePicture).handle(picture)},
            {"ChangeProfilePicture.send", fn::ChangeProfilePicture_send,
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
        // A fault is tied to a function id and has to be armed before the call it answers. The
        // text "ab" arrives as its length, 02 00 00 00, then 61 62. The setter's decoder takes the
        // 2 as its tag and then needs four bytes for a text length, but only two are left.
        LocalCore::fault(fn::EditMembers_remove.id, QStringLiteral("error"), QStringLiteral("ab"));
        QVERIFY_THROWS_EXCEPTION(DecodeError, EditMembersCalls::remove(edit, contact));
        // The same reply is armed for a call without an error decoder, so the difference in
        // exception type can only come from the caller's side.
        LocalCore::fault(fn::EditMembers_new.id, QStringLiteral("error"), QStringLiteral("ab"));
        // The cast drops the handle that create() would return, since only the exception matters
        // here.
        QVERIFY_THROWS_EXCEPTION(GenericError, (void)EditMembersCalls::create(Uid(idA)));
    }

    void conversations()
    {
        const auto list = testHandle<ConversationList>();
        const auto conversation = testHandle<Conversation>();
        const auto attachment = testHandle<AttachmentReady>();
        const auto contact = testHandle<Contact>();
        const Uid uid(idA);
        // These bytes serve twice: they are decoded into the item passed to the wrappers, and they
        // are appended unchanged to the expected arguments.
        const QByteArray itemBytes = itemWithoutSenderBytes();
        // Decoding the sample rather than building an item by hand keeps value and bytes in step.
        // The rows that send it hold only if encoding gives back exactly the bytes that were
        // decoded, which echoedReplies() checks by itself.
        const auto item = WireCodec::decode<ConversationItem>(itemBytes);
        const auto c = conversation;
        const QByteArray self = Args().handle(c);
        using CC = ConversationCalls;
        using CLC = ConversationListCalls;
        // An item that is the target of a call, as in editText, forwardItem or removeItem, is
        // written directly. A quoted item is optional and comes after a presence byte: no reply is
        // a single 0, a reply is 1 and then the item's bytes. reactTo() treats its emoji the same
        // way, so a missing emoji, which takes the reaction back, is a trailing 0 and not an empty
        // text. removeMessage() and setLastReadForward() send only the item's id, without the
        // item.
        const std::vector<Operation> ops = {
            {"ConversationList.length", fn::ConversationList_length, syncCall<int64_t>([list] { return CLC::length(list); }), Args().handle(list)},
            {"ConversationList.unreadTotal", fn::ConversationList_unreadTotal, syncCall<int64_t>([list] { return CLC::unreadTotal(list); }),
             Args().handle(list)},
            {"ConversationList.get", fn::ConversationList_get, syncCall<std::optional<ConversationListEntry>>([list] { return CLC::get(list, 0); }),
             Args().handle(list).i64(0)},
            {"ConversationList.getByUid", fn::ConversationList_getByUid,
             streamCall<Conversation>([list, uid] { return CLC::getByUid(list, uid, 50); }),
             Args().handle(list).hex(uuidA).i64(50)},
            {"ConversationList.writeOnlyByUid", fn::ConversationList_writeOnlyByUid,
             streamCall<Conversation>([list, uid] { return CLC::writeOnlyByUid(list, uid); }), Args().handle(list).hex(uuidA)},
            {"Conversation.length", fn::Conversation_length, syncCall<int64_t>([c] { return CC::length(c); }), self},
            {"Conversation.get", fn::Conversation_get, syncCall<std::optional<ConversationItem>>([c] { return CC::get(c, 7); }),
             Args().handle(c).i64(7)},
            {"Conversation.loadMore", fn::Conversation_loadMore, streamCall<Done>([c] { return CC::loadMore(c); }), self},
            {"Conversation.sendText", fn::Conversation_sendText, streamCall<Done>([c] { return CC::sendText(c, QStringLiteral("yo"), std::nullopt); }),
             Args().handle(c).text(QStringLiteral("yo")).u8(0)},
            {"Conversation.sendText(reply)", fn::Conversation_sendText,
             streamCall<Done>([c, item] { return CC::sendText(c, QStringLiteral("yo"), item); }),
             Args().handle(c).text(QStringLiteral("yo")).u8(1).bytes(itemBytes)},
            {"Conversation.sendAttachment", fn::Conversation_sendAttachment,
             streamCall<Done>([c, attachment, item] { return CC::sendAttachment(c, attachment, item); }),
             Args().handle(c).handle(attachment).u8(1).bytes(itemBytes)},
            {"Conversation.sendContact", fn::Conversation_sendContact,
             streamCall<Done>([c, contact] { return CC::sendContact(c, contact, std::nullopt); }),
             Args().handle(c).handle(contact).u8(0)},
            {"Conversation.editText", fn::Conversation_editText,
             streamCall<Done>([c, item] { return CC::editText(c, item, QStringLiteral("hey")); }),
             Args().handle(c).bytes(itemBytes).text(QStringLiteral("hey"))},
            {"Conversation.reactTo", fn::Conversation_reactTo,
             streamCall<Done>([c, item] { return CC::reactTo(c, item, QStringLiteral("👍")); }),
             Args().handle(c).bytes(itemBytes).u8(1).text(QStringLiteral("👍"))},
            {"Conversation.reactTo(remove)", fn::Conversation_reactTo, streamCall<Done>([c, item] { return CC::reactTo(c, item, std::nullopt); }),
             Args().handle(c).bytes(itemBytes).u8(0)},
            {"Conversation.forwardItem", fn::Conversation_forwardItem, streamCall<Done>([c, item] { return CC::forwardItem(c, item); }),
             Args().handle(c).bytes(itemBytes)},
            {"Conversation.removeItem", fn::Conversation_removeItem, streamCall<Done>([c, item] { return CC::removeItem(c, item); }),
             Args().handle(c).bytes(itemBytes)},
            {"Conversation.removeMessage", fn::Conversation_removeMessage, streamCall<Done>([c] { return CC::removeMessage(c, idItem); }),
             Args().handle(c).hex(uuidItem)},
            {"Conversation.clear", fn::Conversation_clear, streamCall<Done>([c] { return CC::clear(c); }), self},
            {"Conversation.setHidden", fn::Conversation_setHidden, streamCall<Done>([c] { return CC::setHidden(c, true); }),
             Args().handle(c).boolean(true)},
            {"Conversation.setLastReadForward", fn::Conversation_setLastReadForward, streamCall<Done>([c] { return CC::setLastReadForward(c, idItem); }),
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
        // The listener writes to these two variables by reference. They are declared before the
        // subscription, so they are destroyed after it.
        QList<CreateGroupResult> results;
        bool ended = false;
        // The first byte of each message says what it is: 00 carries an item and 02 ends the
        // stream. In the first message the next 00 means no group id and the four zero bytes are
        // the result pending. The third has 01, the sixteen bytes of the id and then 1 in
        // little-endian order, which is success. The first two messages are equal on purpose.
        const auto creation = CoreCalls::stream<CreateGroupResult>(
                                  fn::Test_streamScript, QList<QByteArray>{WireCodec::hex({"00 00 00000000"}), WireCodec::hex({"00 00 00000000"}),
                                                           WireCodec::hex({"00 01", uuidA, "01000000"}), WireCodec::hex({"02"})})
                                  .listen([&results](CreateGroupResult r) { results << r; }, nullptr, [&ended] { ended = true; });
        // Items arrive through callbacks, so nothing may be compared until the end of the stream
        // has been seen.
        QVERIFY(spinUntil([&ended] { return ended; }));
        // QCOMPARE leaves the function on a mismatch, so the indexed reads below run only when
        // there are three results.
        QCOMPARE(results.size(), 3);
        QCOMPARE(results[0], (CreateGroupResult{std::nullopt, GroupResult::pending}));
        // A repeated item is delivered again and not merged with the one before it.
        QCOMPARE(results[1], results[0]);
        QCOMPARE(results[2], (CreateGroupResult{Uid(idA), GroupResult::success}));

        QList<ResolveResult> answers;
        // A default-constructed exception_ptr is null, which is how the wait below tells that no
        // error has arrived yet.
        std::exception_ptr failure;
        // After the leading 00 comes the variant's number: 0 is Pending, and 4 is one the decoder
        // does not know, so the second message must fail. The third message is there to show that
        // nothing is delivered after a failure. No end message is scripted, since the error is
        // what finishes this stream.
        const auto resolving = CoreCalls::stream<ResolveResult>(
                                   fn::Test_streamScript, QList<QByteArray>{WireCodec::hex({"00 00000000"}), WireCodec::hex({"00 04000000"}),
                                                            WireCodec::hex({"00 01000000"})})
                                   .listen([&answers](ResolveResult r) { answers << r; },
                                           [&failure](std::exception_ptr e) { failure = e; });
        QVERIFY(spinUntil([&failure] { return failure != nullptr; }));
        // The failure may be seen while the third message is still on its way. Letting the core
        // finish and then running the pending events gives a late delivery the chance to show up,
        // as an extra answer or a replaced failure, before the checks are made. Without these two
        // steps the count could pass too early.
        LocalCore::waitIdle();
        QCoreApplication::processEvents();
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers[0], ResolveResult{ResolveResult::Pending{}});
        // An exception_ptr does not reveal its type, so it is thrown again for the macro to catch
        // and compare.
        QVERIFY_THROWS_EXCEPTION(UnimplementedVariantError, std::rethrow_exception(failure));
    }

    // Replies of the core's echo function decode into the same values.
    void echoedReplies()
    {
        const QByteArray itemBytes = itemWithoutSenderBytes();
        // RawBytes sends the sample as it stands, so this call tests decoding alone: the echoed
        // bytes are read as an item.
        const auto item = CoreCalls::sync<ConversationItem>(fn::Test_echo, RawBytes{itemBytes});
        QCOMPARE(item, WireCodec::decode<ConversationItem>(itemBytes));
        // The reverse direction: the item is encoded as an argument and the echo is read back raw.
        // Comparing spaced hex text makes a difference readable in the test output.
        QCOMPARE(CoreCalls::sync<RawBytes>(fn::Test_echo, item).bytes.toHex(' '), itemBytes.toHex(' '));
        // A single 00 is a complete reply for an absent optional; no id bytes follow it.
        QCOMPARE(CoreCalls::sync<std::optional<Uid>>(fn::Test_echo, RawBytes{WireCodec::hex({"00"})}), std::nullopt);
        // Here both argument and reply are typed, so the check is that encoder and decoder agree
        // on a list of texts, not what the bytes are.
        QCOMPARE(CoreCalls::sync<SettingValue>(fn::Test_echo, SettingValue::stringList({QStringLiteral("stun:a")})),
                 SettingValue::stringList({QStringLiteral("stun:a")}));
    }
};

// The class is declared with Q_OBJECT in a .cpp file, so the moc output has to be included below
// it. Qt Test finds the private slots through that meta-object, which is why a new test only needs
// to be added as a slot.
MERVANTA_TEST_GUILESS_MAIN(OperationCallsTest)
#include "operation_calls_test.moc"
