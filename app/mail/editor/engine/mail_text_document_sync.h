#pragma once

// Keeps a mail delta document and the QTextDocument an editor shows in step:
// every local edit of the text document (typing, deleting, pasting,
// formatting, undo and redo) becomes a delta, computed from the edited
// range alone, never by comparing whole documents; a remote delta applies
// to the text document in one edit block without being reported back.

#include "app/mail/editor/engine/mail_text_document.h"

#include <QObject>
#include <QPointer>

class QTextDocument;

namespace mervanta {

class MailTextDocumentSync : public QObject {
    Q_OBJECT

public:
    explicit MailTextDocumentSync(QObject* parent = nullptr);

    // Follows `document` (null stops) and loads the current body into it.
    void attach(QTextDocument* document);
    QTextDocument* document() const { return m_document; }

    // Loads a new body (not undoable, not reported as an edit).
    void load(const MailDelta& body);
    // Whole lines added after the body's last line (see
    // mailAppendToTextDocument), reported as no change.
    void append(const MailDelta& lines);
    const MailDelta& body() const { return m_body; }
    // The document's length as the editor counts it (equals the body's).
    qsizetype length() const;

    const MailTextStyle& style() const { return m_style; }
    void setStyle(const MailTextStyle& style);

    // Applies a change made elsewhere; it is not reported by `edited`.
    void applyRemote(const MailDelta& change);
    // Applies a change as a local edit (reported by `edited`, undoable).
    void applyLocal(const MailDelta& change);

signals:
    // A local edit: the change to the previous body, the new length, and
    // the change that takes the edit back.
    void edited(const mervanta::MailDelta& change, qsizetype length, const mervanta::MailDelta& inverse);

private:
    void contentsChanged(int position, int removed, int added);

    QPointer<QTextDocument> m_document;
    MailDelta m_body = MailDelta().insert(QStringLiteral("\n"));
    MailTextStyle m_style;
    bool m_quiet = false;
};

} // namespace mervanta
