#pragma once

#include "api/async/stream_state.h"
#include "api/handles/handle_state.h"
#include "app/services/service_core.h"

#include <QHash>
#include <QStringList>

#include <stdexcept>

namespace mervanta::test {

// The services' core operations over a small world in memory: users u1,
// u2, ... (u0 is the user), a contact list, conversation rows and scripted
// answers of the group manager. Every operation that reaches the core is
// written to `log` in order, with handles named by what they stand for.
class FakeServiceCore : public ServiceCore {
public:
    static Uid uidOf(int n)
    {
        return Uid(QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'))));
    }
    static int numberOf(const Uid& uid) { return uid.value().toString(QUuid::WithoutBraces).right(12).toInt(); }

    // The world.
    OnlineState online = OnlineState::online;
    QHash<QString, QList<ResolveResult>> resolutions; // by alias; unknown aliases are not found
    QList<int> contactNumbers;                         // the user's contacts, in list order
    QList<int> unreadableRows;                         // rows of the contact list that fail to read
    QList<std::optional<ConversationListEntry>> conversationRows;
    QHash<QString, QList<GroupResult>> answers;         // by command; default pending, success
    QStringList failingSends;                           // commands whose send fails
    QStringList endingSends;                            // commands whose stream ends after the answers
    QStringList log;
    // The streams of the sent group commands, by command, latest last.
    QHash<QString, std::shared_ptr<StreamState<GroupResult>>> sent;

    // Ends the streams of the group commands that were left open: the
    // profile pages listen to a command's stream until it ends, also after
    // they have gone, so an open one would outlive the test.
    ~FakeServiceCore() override
    {
        for (const std::shared_ptr<StreamState<GroupResult>>& state : std::as_const(m_commandStreams))
            state->close();
    }

    Uid userUid() override { return uidOf(0); }
    OnlineState onlineState() override { return online; }
    QString text(const Uid& uid) override { return QStringLiteral("u%1").arg(numberOf(uid)); }

    Stream<ResolveResult> resolve(const QString& alias) override
    {
        log << "resolve " + alias;
        return streamOf(resolutions.value(alias, {ResolveResult{ResolveResult::NotFound{}}}));
    }
    Stream<Contact> contactByUid(const Uid& uid) override
    {
        log << "contact " + text(uid);
        return streamOf(QList<Contact>{make<Contact>(text(uid))});
    }
    Stream<Done> addContact(const Uid& uid, const QList<QString>& aliases) override
    {
        log << "addContact " + text(uid) + " " + aliases.join(',');
        return streamOf(QList<Done>{Done{}});
    }
    Stream<ContactList> contacts() override
    {
        log << "contacts";
        return streamOf(QList<ContactList>{make<ContactList>("contacts")});
    }
    int64_t length(const ContactList&) override { return contactNumbers.size(); }
    Stream<Contact> contactAt(const ContactList&, int64_t index) override
    {
        if (unreadableRows.contains(int(index))) {
            auto state = StreamState<Contact>::create();
            state->addError(std::make_exception_ptr(std::runtime_error("row gone")));
            return Stream<Contact>(state);
        }
        return streamOf(QList<Contact>{make<Contact>(QStringLiteral("u%1").arg(contactNumbers.value(int(index))))});
    }
    Uid uid(const Contact& contact) override { return uidOf(labelOf(contact).mid(1).toInt()); }
    QString display(const Contact& contact) override { return "Name of " + labelOf(contact); }

    Stream<Conversation> conversationByUid(const Uid& uid) override
    {
        log << "open " + text(uid);
        return streamOf(QList<Conversation>{make<Conversation>(text(uid))});
    }
    Stream<Done> sendContact(const Conversation& conversation, const Contact& contact) override
    {
        log << "sendContact " + labelOf(conversation) + " " + labelOf(contact);
        return streamOf(QList<Done>{Done{}});
    }
    Stream<ConversationList> conversations() override
    {
        log << "conversations";
        return streamOf(QList<ConversationList>{make<ConversationList>("conversations")});
    }
    int64_t length(const ConversationList&) override { return conversationRows.size(); }
    std::optional<ConversationListEntry> entryAt(const ConversationList&, int64_t index) override
    {
        return conversationRows.value(int(index));
    }
    Stream<Conversation> conversationByUid(const ConversationList& snapshot, const Uid& uid) override
    {
        log << "open " + text(uid) + " in " + labelOf(snapshot);
        return streamOf(QList<Conversation>{make<Conversation>(text(uid))});
    }
    Stream<Done> setLastReadForward(const Conversation& conversation, const QUuid& itemId) override
    {
        log << "read " + labelOf(conversation) + " up to " + itemId.toString(QUuid::WithoutBraces).left(8);
        return streamOf(QList<Done>{Done{}});
    }

    CreateGroup newCreateGroup(const QString& name) override
    {
        log << "CreateGroup " + name;
        return make<CreateGroup>("CreateGroup");
    }
    void addMember(const CreateGroup&, const Contact& contact, GroupPermission permission) override
    {
        log << "addMember " + labelOf(contact) + " " + EnumTraits<GroupPermission>::names[size_t(permission)];
    }
    Stream<CreateGroupResult> send(const CreateGroup&) override
    {
        log << "send CreateGroup";
        return streamOf(QList<CreateGroupResult>{{std::nullopt, GroupResult::pending}, {uidOf(99), GroupResult::success}});
    }
    ChangeName newChangeName(const Uid& group, const QString& name) override
    {
        log << "ChangeName " + text(group) + " " + name;
        return make<ChangeName>("ChangeName");
    }
    Stream<GroupResult> send(const ChangeName&) override { return sendGroupCommand("ChangeName"); }
    ChangeProfilePicture newChangeProfilePicture(const Uid& group) override
    {
        log << "ChangeProfilePicture " + text(group);
        return make<ChangeProfilePicture>("ChangeProfilePicture");
    }
    void setPicture(const ChangeProfilePicture&, const AttachmentReady& picture) override
    {
        log << "setPicture " + labelOf(picture);
    }
    Stream<GroupResult> send(const ChangeProfilePicture&) override { return sendGroupCommand("ChangeProfilePicture"); }
    EditMembers newEditMembers(const Uid& group) override
    {
        log << "EditMembers " + text(group);
        return make<EditMembers>("EditMembers");
    }
    void addOrChange(const EditMembers&, const Contact& contact, GroupPermission permission) override
    {
        log << "addOrChange " + labelOf(contact) + " " + EnumTraits<GroupPermission>::names[size_t(permission)];
    }
    void remove(const EditMembers&, const Contact& contact) override { log << "remove " + labelOf(contact); }
    Stream<GroupResult> send(const EditMembers&) override { return sendGroupCommand("EditMembers"); }
    LeaveGroup newLeaveGroup(const Uid& group) override
    {
        log << "LeaveGroup " + text(group);
        return make<LeaveGroup>("LeaveGroup");
    }
    Stream<GroupResult> send(const LeaveGroup&) override { return sendGroupCommand("LeaveGroup"); }

    // A handle that no core object stands behind, named `label`.
    template <CoreHandleType H>
    H make(const QString& label)
    {
        const uint64_t address = ++m_lastAddress;
        m_labels.insert(address, label);
        return H(std::make_shared<HandleState>(H::kind, address, 0, nullptr));
    }
    template <CoreHandleType H>
    QString labelOf(const H& handle) const
    {
        return m_labels.value(handle.address());
    }

private:
    template <typename T>
    static Stream<T> streamOf(const QList<T>& items)
    {
        auto state = StreamState<T>::create();
        for (const T& item : items)
            state->addItem(item);
        state->close();
        return Stream<T>(state);
    }

    Stream<GroupResult> sendGroupCommand(const QString& command)
    {
        log << "send " + command;
        auto state = StreamState<GroupResult>::create();
        sent.insert(command, state);
        m_commandStreams << state;
        if (failingSends.contains(command)) {
            state->addError(std::make_exception_ptr(std::runtime_error("group manager failed")));
            return Stream<GroupResult>(state);
        }
        for (GroupResult result : answers.value(command, {GroupResult::pending, GroupResult::success}))
            state->addItem(result);
        // Otherwise the stream stays open, as a command's stream may after
        // its outcome.
        if (endingSends.contains(command))
            state->close();
        return Stream<GroupResult>(state);
    }

    QList<std::shared_ptr<StreamState<GroupResult>>> m_commandStreams;
    uint64_t m_lastAddress = 0x1000;
    QHash<uint64_t, QString> m_labels;
};

} // namespace mervanta::test
