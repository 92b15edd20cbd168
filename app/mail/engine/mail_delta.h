#pragma once

// Rich-text delta documents: a document is a list of inserts (text, or an
// embed map such as {"image": src} or {"divider": "hr"}) with optional
// attributes; a change is a list of retains, inserts and deletes. Lengths
// count UTF-16 code units, and an embed counts 1. Deltas compose, transform
// against concurrent deltas, move cursor positions, and diff two documents
// (Myers over UTF-16 units). The JSON form is the editor's:
// {"insert": text|map, "attributes": map}, {"retain": n, "attributes": map},
// {"delete": n}.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace mervanta {

struct MailDeltaOp {
    enum class Kind { insert, retain, remove };

    Kind kind = Kind::insert;
    // The inserted text; empty for an embed.
    QString text;
    // The inserted embed; empty for a text insert.
    QJsonObject embed;
    // Length of a retain or delete.
    qsizetype count = 0;
    QJsonObject attributes;

    bool isInsert() const { return kind == Kind::insert; }
    bool isEmbed() const { return kind == Kind::insert && !embed.isEmpty(); }
    qsizetype length() const
    {
        if (kind != Kind::insert)
            return count;
        return embed.isEmpty() ? text.size() : 1;
    }

    friend bool operator==(const MailDeltaOp&, const MailDeltaOp&) = default;
};

} // namespace mervanta

// Its members are handles to shared data: a list of operations grows by
// moving its memory, not by copying and destroying every operation.
Q_DECLARE_TYPEINFO(mervanta::MailDeltaOp, Q_RELOCATABLE_TYPE);

namespace mervanta {

class MailDelta {
public:
    MailDelta() = default;

    // The operations, normalised: no empty operation, equal neighbours merged,
    // an insert never directly after a delete.
    const QList<MailDeltaOp>& ops() const { return m_ops; }

    MailDelta& insert(const QString& text, const QJsonObject& attributes = {});
    MailDelta& insertEmbed(const QJsonObject& embed, const QJsonObject& attributes = {});
    MailDelta& retain(qsizetype length, const QJsonObject& attributes = {});
    MailDelta& remove(qsizetype length);
    MailDelta& push(const MailDeltaOp& op);
    // Drops a final retain without attributes (it changes nothing).
    MailDelta& chop();
    // For a document: its characters [from, to) replaced by the inserts of
    // `replacement`, equal neighbours merged at both seams. Equal to
    // composing retain(from), replacement, delete(to − from), without
    // copying the operations outside the replaced range.
    MailDelta& splice(qsizetype from, qsizetype to, const MailDelta& replacement);
    // For a document: `change` applied in place. Gives what compose gives,
    // but rebuilds only the operations between the change's first and last
    // touched character (a keystroke in a long body copies none of the
    // rest). `change` must not reach past the document's end.
    MailDelta& apply(const MailDelta& change);

    // Sum of the operations' lengths.
    qsizetype length() const;
    // Length of the document this change applies to (retains and deletes).
    qsizetype baseLength() const;
    // Whether every operation is an insert.
    bool isDocument() const;

    // This change followed by `other`. `other` may reach past this delta's
    // end (the rest is retained).
    MailDelta compose(const MailDelta& other) const;
    // `other` rewritten to apply after this delta; with `priority` this delta
    // happened first (its inserts stay before `other`'s at equal positions).
    MailDelta transform(const MailDelta& other, bool priority) const;
    // Where `index` moves when this delta applies.
    qsizetype transformPosition(qsizetype index, bool priority = false) const;
    // The change from this document to `other` (both documents).
    MailDelta diff(const MailDelta& other) const;
    // The change that takes this one back, given the document `base` it
    // applied to: its inserts deleted, the deleted characters inserted
    // again, the attributes it set restored.
    MailDelta invert(const MailDelta& base) const;

    // Reads the JSON form; none when an element is not a well-formed
    // operation (unknown keys are ignored).
    static std::optional<MailDelta> fromJson(const QJsonArray& json);
    QJsonArray toJson() const;

    friend bool operator==(const MailDelta&, const MailDelta&) = default;

private:
    QList<MailDeltaOp> m_ops;
};

// Attribute helpers of the delta model: composing (b over a; null values in
// b remove, and are kept only with keepNull), the difference a → b, the
// transform of b against a, and what takes attributes set over base back.
QJsonObject mailComposeAttributes(const QJsonObject& a, const QJsonObject& b, bool keepNull);
QJsonObject mailDiffAttributes(const QJsonObject& a, const QJsonObject& b);
QJsonObject mailTransformAttributes(const QJsonObject& a, const QJsonObject& b, bool priority);
QJsonObject mailInvertAttributes(const QJsonObject& attributes, const QJsonObject& base);

// The body (a document in JSON form) with the change applied, in JSON form;
// none when the change does not fit the body (it reaches past the body's
// end, or either list is malformed).
std::optional<QJsonArray> mailComposeDelta(const QJsonArray& body, const QJsonArray& delta);

} // namespace mervanta
