#include "app/mail/editor/engine/mail_text_document_sync.h"

#include <QAbstractTextDocumentLayout>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextDocument>

namespace mervanta {

MailTextDocumentSync::MailTextDocumentSync(QObject* parent)
    : QObject(parent)
{
}

void MailTextDocumentSync::attach(QTextDocument* document)
{
    if (m_document == document)
        return;
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    if (!m_document)
        return;
    // A text document reports changes only once it has a layout.
    m_document->documentLayout();
    connect(m_document, &QTextDocument::contentsChange, this, &MailTextDocumentSync::contentsChanged);
    load(m_body);
}

void MailTextDocumentSync::load(const MailDelta& body)
{
    if (!m_document) {
        m_body = body;
        return;
    }
    QScopedValueRollback quiet(m_quiet, true);
    m_body = mailLoadTextDocument(*m_document, body, m_style);
}

void MailTextDocumentSync::append(const MailDelta& lines)
{
    QScopedValueRollback quiet(m_quiet, true);
    MailDelta appended;
    if (m_document) {
        appended = mailAppendToTextDocument(*m_document, lines, m_style);
    } else {
        QTextDocument scratch;
        appended = mailLoadTextDocument(scratch, lines, m_style);
    }
    for (const MailDeltaOp& op : appended.ops())
        m_body.push(op);
}

qsizetype MailTextDocumentSync::length() const
{
    return m_document ? m_document->characterCount() : m_body.length();
}

void MailTextDocumentSync::setStyle(const MailTextStyle& style)
{
    m_style = style;
    if (!m_document)
        return;
    QScopedValueRollback quiet(m_quiet, true);
    const bool undo = m_document->isUndoRedoEnabled();
    m_document->setUndoRedoEnabled(false);
    mailRestyleTextDocument(*m_document, m_style);
    m_document->setUndoRedoEnabled(undo);
}

void MailTextDocumentSync::applyRemote(const MailDelta& change)
{
    m_body = m_body.compose(change);
    if (!m_document)
        return;
    QScopedValueRollback quiet(m_quiet, true);
    mailApplyToTextDocument(*m_document, change, m_style);
}

void MailTextDocumentSync::applyLocal(const MailDelta& change)
{
    if (!m_document) {
        const MailDelta inverse = change.invert(m_body);
        m_body = m_body.compose(change);
        emit edited(change, m_body.length(), inverse);
        return;
    }
    mailApplyToTextDocument(*m_document, change, m_style);
}

void MailTextDocumentSync::contentsChanged(int position, int, int added)
{
    if (m_quiet || !m_document)
        return;
    // The edited range reaches to the end of the line it ends in: joining
    // two lines changes the attributes of the line end that remains, which
    // lies after the range Qt reports. What follows is unchanged in both.
    const qsizetype length = m_document->characterCount();
    const qsizetype start = std::clamp<qsizetype>(position, 0, std::min(length, m_body.length()));
    qsizetype newEnd = std::clamp<qsizetype>(qsizetype(position) + added, start, length);
    const QTextBlock last = m_document->findBlock(int(std::min(newEnd, length - 1)));
    if (last.isValid())
        newEnd = std::max<qsizetype>(newEnd, last.position() + last.length());
    newEnd = std::min(newEnd, length);
    const qsizetype oldEnd = std::max(start, m_body.length() - (length - newEnd));

    const MailDelta before = mailDeltaSlice(m_body, start, oldEnd);
    const MailDelta after = mailReadTextDocument(*m_document, start, newEnd);
    MailDelta change;
    change.retain(start);
    MailDelta inverse = change;
    const MailDelta difference = before.diff(after);
    for (const MailDeltaOp& op : difference.ops())
        change.push(op);
    change.chop();
    if (change.ops().isEmpty())
        return;
    const MailDelta back = difference.invert(before);
    for (const MailDeltaOp& op : back.ops())
        inverse.push(op);
    inverse.chop();
    // Only the edited range of the body is replaced: a keystroke costs the
    // same in a long body as in a short one, apart from finding the range.
    m_body.splice(start, oldEnd, after);
    emit edited(change, length, inverse);
}

} // namespace mervanta

#include "moc_mail_text_document_sync.cpp"
