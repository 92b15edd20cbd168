/*
 * Every object here works on one shared Core, which the test also holds, so what the test sets
 * there steers the next call and what the code under test did can be read back from it. Contact,
 * folder and mail list streams are parked in Core with no item added, and the test feeds them
 * through the kept state. Mail, folder and file commands go through Core::command(), which records
 * a text and picks success, failure or silence by it. Most of them change the mails and files
 * before that choice, so a refused command can still have taken effect; remove() is the exception.
 */
#pragma once

// A mail core in memory for the mail store's tests: it keeps every live list
// stream so that a test answers, fails or lets it hang, records every
// command in call order, answers commands at once unless told to fail or to
// hang, and keeps each mail's contents file as parts in memory.

#include "api/async/stream_state.h"
#include "api/errors/mervanta_error.h"
#include "app/mail/engine/mail_core_access.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

namespace mervanta::test {

class FakeMailAccess final : public MailCoreAccess {
public:
    template <typename T>
    static Stream<T> answer(T value)
    {
        auto state = StreamState<T>::create();
        state->addItem(std::move(value));
        state->close();
        return Stream<T>(state);
    }
    // The error travels inside the stream, so the caller meets it while reading; requireSession()
    // instead throws at the call itself.
    template <typename T>
    static Stream<T> failure(const QString& message)
    {
        auto state = StreamState<T>::create();
        state->addError(std::make_exception_ptr(MervantaError(message)));
        return Stream<T>(state);
    }

    // A part is addressed by its position in the mail's list, and position 0 is the body.
    struct Part {
        QString name;
        QString type;
        QByteArray bytes;
    };

    struct Core {
        bool signedIn = true;
        // The user's own contact; none lets the stream hang.
        std::optional<MailDirectoryMe> me;
        // Without `me`, the last ownContact answer, which never comes until a
        // test closes it.
        std::shared_ptr<StreamState<MailDirectoryMe>> heldMe;
        // One state for each contactList() call, in call order; the group filter goes to
        // groupStreams, any other filter here.
        QList<std::shared_ptr<StreamState<MailContactSnapshot>>> contactStreams;
        QList<std::shared_ptr<StreamState<MailContactSnapshot>>> groupStreams;
        QList<std::shared_ptr<StreamState<QList<EmailFolderEntry>>>> folderStreams;
        // Users known to contactByUid; a lookup of anyone else fails. While
        // lookupsHang is set, lookups wait in `lookups` for the test.
        QHash<Uid, MailDirectoryContact> users;
        bool lookupsHang = false;
        // lookupsHang is tested before `users`, so even an unknown uid waits here instead of
        // failing.
        QList<std::pair<Uid, std::shared_ptr<StreamState<MailDirectoryContact>>>> lookups;
        // Member lists of groups by the group's uid; the list of a group
        // that is not here never comes.
        QHash<Uid, QList<Uid>> members;
        // Live lists, in the order opened.
        // Lists of values are written as the core writes them.
        QList<std::pair<EmailFolder, std::shared_ptr<StreamState<EmailRecords>>>> mailLists;
        // Opening the same folder twice adds two entries, each with its own stream.
        QList<std::pair<EmailFolder, std::shared_ptr<StreamState<EmailThreadRecords>>>> threadLists;
        // The mails getEmailById and getThreadById answer from.
        QHash<QUuid, Email> mails;
        // Every command, e.g. "setFolder <id>", in call order.
        QStringList calls;
        // A command whose text is here fails with a core error; one in
        // `hanging` never answers.
        QSet<QString> failing;
        // Both sets match the whole command text, such as "remove <id>", not a prefix. A text in
        // both sets fails, since `failing` is looked at first.
        QSet<QString> hanging;
        // renameFolder answers false (a folder of the new name exists).
        bool renameRefused = false;
        // Header edits in call order, including those whose answer was then refused or held; an
        // edit of a mail that is no longer a draft is not added.
        QList<EmailFields> fields;
        QHash<QUuid, QList<Part>> files;
        int nextId = 1;

        // The counter fills the last twelve digits in decimal, so ids are predictable: the first
        // ends in 000000000001, the tenth in 000000000010.
        QUuid newId()
        {
            return QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(nextId++, 12, 10, QLatin1Char('0')));
        }
        // Records the command and answers it as told.
        template <typename T>
        Stream<T> command(const QString& text, T value)
        {
            // Recorded before the outcome is chosen, so refused and hanging commands count as
            // calls too.
            calls.append(text);
            if (failing.contains(text))
                return failure<T>(QStringLiteral("core refused ") + text);
            // This state is kept nowhere in Core, so a test cannot answer the command later,
            // unlike a lookup held in `lookups`.
            if (hanging.contains(text))
                return Stream<T>(StreamState<T>::create());
            return answer(std::move(value));
        }
        // Matches by prefix, so the trailing space matters: "appendPart" also counts
        // "appendPartBytes ..." calls, while "appendPart " does not.
        int count(const QString& prefix) const
        {
            int n = 0;
            for (const QString& call : calls)
                n += call.startsWith(prefix) ? 1 : 0;
            return n;
        }
    };

    // A handle that holds only the mail's id and a share of Core. It looks the parts up again on
    // every call, so two handles of one mail see each other's changes, and a handle stays usable
    // after the FakeMailAccess is gone.
    class File final : public MailCoreFile {
    public:
        File(std::shared_ptr<Core> core, QUuid id) : m_core(std::move(core)), m_id(id) {}
        Stream<QList<EmailPart>> parts() override
        {
            QList<EmailPart> parts;
            for (const Part& part : m_core->files.value(m_id))
                parts.append(EmailPart{part.name, part.type, part.bytes.size()});
            return m_core->command(QStringLiteral("parts ") + text(), parts);
        }
        Stream<ReadAll> readPart(uint64_t index) override
        {
            const QList<Part> parts = m_core->files.value(m_id);
            // An index past the end is answered with an error value, not a failed stream: with two
            // parts, 0 and 1 are read and 2 gives the error. The index is not in the command text,
            // so failing "readPart <id>" hits every part of that mail.
            if (index >= uint64_t(parts.size()))
                return m_core->command(QStringLiteral("readPart ") + text(),
                                       ReadAll{ReadAll::Error{AttachmentReadError{}}});
            return m_core->command(QStringLiteral("readPart ") + text(), ReadAll{ReadAll::Ok{parts[index].bytes}});
        }
        Stream<PartResult> replacePart0Bytes(const QByteArray& bytes) override
        {
            QList<Part>& parts = m_core->files[m_id];
            // The write to parts[0] needs an element, so a mail without parts first gets an empty
            // body. Later parts keep their positions.
            if (parts.isEmpty())
                parts.append(Part{QStringLiteral("body.html"), QStringLiteral("text/html"), {}});
            parts[0].bytes = bytes;
            return m_core->command(QStringLiteral("replacePart0 ") + text(), PartResult{PartResult::Ok{}});
        }
        Stream<PartResult> appendPart(const QString& path) override
        {
            // The file at `path` is not read: "/tmp/a/notes.txt" becomes an empty part named
            // "notes.txt", while the recorded command keeps the full path.
            m_core->files[m_id].append(Part{path.section(QLatin1Char('/'), -1), QStringLiteral("text/plain"), {}});
            return m_core->command(QStringLiteral("appendPart ") + path, PartResult{PartResult::Ok{}});
        }
        Stream<PartResult> appendPartBytes(const QString& name, const QString& type, const QByteArray& bytes) override
        {
            m_core->files[m_id].append(Part{name, type, bytes});
            return m_core->command(QStringLiteral("appendPartBytes ") + name, PartResult{PartResult::Ok{}});
        }
        Stream<PartResult> removePart(uint64_t index) override
        {
            QList<Part>& parts = m_core->files[m_id];
            // The body at 0 cannot be removed. With three parts, 1 and 2 are accepted, and after
            // removing 1 the former 2 is at 1, so indexes a caller still holds may have shifted.
            if (index == 0 || index >= uint64_t(parts.size()))
                return m_core->command(QStringLiteral("removePart ") + text(),
                                       PartResult{PartResult::Error{QStringLiteral("notFound"), QString()}});
            parts.removeAt(qsizetype(index));
            return m_core->command(QStringLiteral("removePart ") + text(), PartResult{PartResult::Ok{}});
        }
        // Nothing is written to `path`; a test sees the export only in `calls`.
        Stream<PartResult> exportPart(uint64_t, const QString& path) override
        {
            return m_core->command(QStringLiteral("exportPart ") + path, PartResult{PartResult::Ok{}});
        }

    private:
        QString text() const { return m_id.toString(QUuid::WithoutBraces); }
        std::shared_ptr<Core> m_core;
        QUuid m_id;
    };

    explicit FakeMailAccess(std::shared_ptr<Core> core) : m_core(std::move(core)) {}

    // The same form of the id that File puts in its texts, so a test can build entries for
    // `failing` and `hanging` with it.
    static QString idText(const QUuid& id) { return id.toString(QUuid::WithoutBraces); }

    bool signedIn() const override { return m_core->signedIn; }

    Stream<MailDirectoryMe> ownContact() override
    {
        requireSession();
        if (!m_core->me) {
            m_core->heldMe = StreamState<MailDirectoryMe>::create();
            return Stream<MailDirectoryMe>(m_core->heldMe);
        }
        return answer(*m_core->me);
    }
    Stream<MailContactSnapshot> contactList(ContactFilter filter) override
    {
        requireSession();
        auto state = StreamState<MailContactSnapshot>::create();
        (filter == ContactFilter::group ? m_core->groupStreams : m_core->contactStreams).append(state);
        return Stream<MailContactSnapshot>(state);
    }
    Stream<MailDirectoryContact> contactByUid(const Uid& uid) override
    {
        requireSession();
        // Recorded directly instead of through command(), so `failing` and `hanging` have no
        // effect on lookups; `users` and lookupsHang decide.
        m_core->calls.append(QStringLiteral("contactByUid ") + idText(uid.value()));
        if (m_core->lookupsHang) {
            auto state = StreamState<MailDirectoryContact>::create();
            m_core->lookups.append({uid, state});
            return Stream<MailDirectoryContact>(state);
        }
        if (!m_core->users.contains(uid))
            return failure<MailDirectoryContact>(QStringLiteral("no such user"));
        return answer(m_core->users.value(uid));
    }
    Stream<QList<Uid>> groupMembers(const MailDirectoryContact& group) override
    {
        requireSession();
        m_core->calls.append(QStringLiteral("groupMembers ") + idText(group.uid.value()));
        // A group stored with an empty list is answered with that empty list; only a group with no
        // entry waits.
        if (!m_core->members.contains(group.uid))
            return Stream<QList<Uid>>(StreamState<QList<Uid>>::create());
        return answer(m_core->members.value(group.uid));
    }
    Stream<QList<EmailFolderEntry>> folders() override
    {
        requireSession();
        auto state = StreamState<QList<EmailFolderEntry>>::create();
        m_core->folderStreams.append(state);
        return Stream<QList<EmailFolderEntry>>(state);
    }
    Stream<EmailRecords> emailList(const EmailFolder& folder) override
    {
        requireSession();
        auto state = StreamState<EmailRecords>::create();
        m_core->mailLists.append({folder, state});
        return Stream<EmailRecords>(state);
    }
    Stream<EmailThreadRecords> threadList(const EmailFolder& folder) override
    {
        requireSession();
        auto state = StreamState<EmailThreadRecords>::create();
        m_core->threadLists.append({folder, state});
        return Stream<EmailThreadRecords>(state);
    }
    Stream<std::optional<Email>> emailById(const QUuid& id) override
    {
        const auto it = m_core->mails.constFind(id);
        // An unknown id is a successful answer holding nothing, not a failure.
        return m_core->command(QStringLiteral("getEmailById ") + idText(id),
                               it == m_core->mails.constEnd() ? std::optional<Email>() : std::optional<Email>(*it));
    }
    Stream<EmailThread> threadById(const QUuid& thread) override
    {
        EmailThread found{thread, {}, {}};
        // Walks a hash, so the order of the thread's mails is unspecified; a thread without mails
        // is answered with an empty list.
        for (const Email& mail : m_core->mails) {
            if (mail.threadId == thread)
                found.emails.append(mail);
        }
        return m_core->command(QStringLiteral("getThreadById ") + idText(thread), found);
    }
    Stream<Done> addFolder(const QString& name) override
    {
        // Only the command is recorded. A test that wants the new folder to show must push a list
        // into folderStreams itself.
        return m_core->command(QStringLiteral("addFolder ") + name, Done{});
    }
    Stream<Done> removeFolder(const QString& name) override
    {
        return m_core->command(QStringLiteral("removeFolder ") + name, Done{});
    }
    Stream<bool> renameFolder(const QString& oldName, const QString& newName) override
    {
        // A refusal is the value false in a normal answer; a core error needs the text
        // "renameFolder <old> <new>" in `failing`.
        return m_core->command(QStringLiteral("renameFolder ") + oldName + QLatin1Char(' ') + newName,
                               !m_core->renameRefused);
    }
    Stream<QUuid> create(const std::optional<QUuid>& thread, const QString& subject) override
    {
        const QUuid id = m_core->newId();
        Email mail;
        mail.id = id;
        // The argument of value_or is evaluated even when a thread is given, so every create()
        // uses two ids: on a fresh Core the first mail gets 1 and the second 3.
        mail.threadId = thread.value_or(m_core->newId());
        mail.subject = subject;
        mail.draft = true;
        mail.folder = EmailFolder{EmailFolder::Draft{}};
        m_core->mails.insert(id, mail);
        m_core->files.insert(id, {Part{QStringLiteral("body.html"), QStringLiteral("text/html"), {}}});
        // The text carries no id, so "create" in `failing` refuses every creation, though the mail
        // and its contents are already stored.
        return m_core->command(QStringLiteral("create"), id);
    }
    Stream<Done> editFields(const QUuid& id, const EmailFields& fields) override
    {
        // Like the core: only a draft's header changes.
        if (m_core->mails.contains(id) && !m_core->mails[id].draft) {
            m_core->calls.append(QStringLiteral("editFields ") + idText(id));
            return failure<Done>(QStringLiteral("only a draft changes"));
        }
        m_core->fields.append(fields);
        // The check keeps operator[] from inserting an empty mail for an unknown id. Only the
        // subject reaches the stored mail; the other fields are seen in `fields`.
        if (m_core->mails.contains(id))
            m_core->mails[id].subject = fields.subject;
        return m_core->command(QStringLiteral("editFields ") + idText(id), Done{});
    }
    Stream<Done> remove(const QUuid& id) override
    {
        Stream<Done> result = m_core->command(QStringLiteral("remove ") + idText(id), Done{});
        // A refused removal keeps the mail, but a hanging one still deletes it. The contents in
        // `files` stay in either case.
        if (!m_core->failing.contains(QStringLiteral("remove ") + idText(id)))
            m_core->mails.remove(id);
        return result;
    }
    Stream<Done> sendDraft(const QUuid& id) override
    {
        // Delivered even when the answer is lost (hanging) or refused late.
        if (m_core->mails.contains(id)) {
            // From here on editFields() refuses this mail, since it is no longer a draft.
            m_core->mails[id].draft = false;
            m_core->mails[id].folder = EmailFolder{EmailFolder::Sent{}};
        }
        return m_core->command(QStringLiteral("sendDraft ") + idText(id), Done{});
    }
    Stream<Done> setFolder(const QUuid& id, const std::optional<EmailFolderTag>&) override
    {
        // Neither the stored mail's folder nor the requested tag is kept; the text tells only
        // which mail was moved.
        return m_core->command(QStringLiteral("setFolder ") + idText(id), Done{});
    }
    Stream<Done> setRead(const QUuid& id, bool read) override
    {
        // The flag picks the command's name, so a test tells "setRead <id>" from "setUnread <id>"
        // in `calls`.
        return m_core->command(QString::fromLatin1(read ? "setRead " : "setUnread ") + idText(id), Done{});
    }
    Stream<std::shared_ptr<MailCoreFile>> accessContents(const QUuid& id) override
    {
        // Stays null for an id without an entry in `files`, such as a mail the test put only into
        // `mails`, and that null is the answer.
        std::shared_ptr<MailCoreFile> file;
        if (m_core->files.contains(id))
            file = std::make_shared<File>(m_core, id);
        return m_core->command(QStringLiteral("accessContents ") + idText(id), file);
    }

private:
    // Called first by the contact, folder list and mail list methods, so without a session they
    // throw before recording a call or parking a stream. The commands from emailById() on do not
    // check it.
    void requireSession() const
    {
        if (!m_core->signedIn)
            throw MervantaError(QStringLiteral("Null check operator used on a null value"));
    }

    std::shared_ptr<Core> m_core;
};

} // namespace mervanta::test
