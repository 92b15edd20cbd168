#pragma once

// The rows of the message list: one per listed conversation (a draft row in
// Drafts), each expanded thread followed by its mails, newest first. The
// rows' texts are made only when the view asks for them, so a folder of
// 100,000 conversations costs the view no more than the rows on screen, and
// a mail's preview starts the store's fetch of its content only when its
// row is shown. A new list is applied as the rows that changed (kept,
// inserted and removed rows found by their keys), so the view keeps its
// place and its delegates.

#include "app/mail/engine/mail_models.h"
#include "app/mail/models/mail_list_rows.h"

#include <QAbstractListModel>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace mervanta {

class MailDirectory;

class MailMessageListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The message list's state makes its model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        // "conversation", "threadMail" or "draft".
        KindRole = Qt::UserRole + 1,
        // The row key (a thread mail row: its thread's).
        KeyRole,
        // The mail of a thread mail row; empty for the others.
        MailIdRole,
        NamesRole,
        NamesTooltipRole,
        DraftTagRole,
        SubjectRole,
        PreviewRole,
        TimeRole,
        UnreadRole,
        AttachmentsRole,
        // 0: no leading slot (a single mail's row), 1: an empty slot, 2: the
        // expand button (a thread of several mails).
        SlotRole,
        ExpandedRole,
        SelectedRole,
        HighlightedRole,
        // {address, displayName, pictureSource} for the avatar.
        PersonRole,
    };

    // What the rows read of the mail engine; every member is set by the
    // owner before rows are applied.
    struct Source {
        const MailDirectory* directory = nullptr;
        MailListTexts texts;
        // The cached content of a mail; may start its fetch, never waits.
        std::function<std::optional<MailContent>(const QUuid&)> content;
        std::function<bool(const MailConversation&)> hasAttachments;
        std::function<bool(const MailConversation&)> hasDraft;
        // The short time text of a mail's date.
        std::function<QString(const QDateTime&)> time;
    };

    // What marks the rows: the selection, the expanded threads, the open
    // row and the mail opened from its thread row.
    struct Marks {
        QSet<QString> selection;
        QSet<QString> expanded;
        std::optional<QString> openKey;
        std::optional<QUuid> focused;
        bool highlight = true;
        friend bool operator==(const Marks&, const Marks&) = default;
    };

    explicit MailMessageListModel(QObject* parent = nullptr);

    void setSource(Source source) { m_source = std::move(source); }
    void setTexts(MailListTexts texts) { m_source.texts = std::move(texts); }
    // The listed conversations; `drafts` makes draft rows.
    void setRows(QList<MailConversation> rows, bool drafts);
    void setMarks(Marks marks);
    // The content or the directory changed: every row reads its texts again.
    void refreshTexts();
    // The contents of these mails changed: the rows that show one of them
    // read their texts again.
    void refreshMails(const QSet<QUuid>& ids);

    const QList<MailConversation>& conversations() const { return m_rows; }
    const Marks& marks() const { return m_marks; }
    int count() const { return int(m_entries.size()); }
    // The conversation of a row (a thread mail row's thread); null outside.
    const MailConversation* conversationAt(int row) const;
    // The mail of a thread mail row; null for the others.
    const MailMessage* mailAt(int row) const;
    Q_INVOKABLE QString keyAt(int row) const;
    // The row of a key's conversation row, or -1.
    Q_INVOKABLE int rowOf(const QString& key) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    struct Entry {
        int conversation = 0;
        // -1 for the conversation's own row.
        int message = -1;
    };

    std::vector<Entry> entriesFor(const QList<MailConversation>& rows, const QSet<QString>& expanded) const;
    QString identity(const QList<MailConversation>& rows, const Entry& entry) const;
    // Moves from the current rows to `rows` and `entries` by the least
    // removal and insertion around the common start and end.
    void apply(QList<MailConversation> rows, std::vector<Entry> entries);
    QVariant conversationData(const MailConversation& row, int role) const;
    QVariant threadMailData(const MailConversation& row, const MailMessage& mail, int role) const;
    QVariant personData(const MailPerson& person) const;
    bool highlighted(const MailConversation& row, const MailMessage* mail) const;

    Source m_source;
    QList<MailConversation> m_rows;
    std::vector<Entry> m_entries;
    // The rows that show each mail, made at the first refresh after the
    // rows changed: a refresh then costs the mails read, not the list.
    // (mail id, list row) for every mail a row shows, sorted by id.
    std::vector<std::pair<QUuid, int>> m_rowsOfMail;
    bool m_rowsOfMailKnown = false;
    bool m_drafts = false;
    Marks m_marks;
};

} // namespace mervanta
