/*
 * Turns editor commands into changes of a mail body and keeps selection, style and undo history in
 * step with it. A command works out a change against the present body and hands it to applyLocal,
 * which first loads whatever is still pending, then applies the change through m_sync and moves
 * the selection. Edits that m_sync reports are recorded in the history and passed on as signals,
 * except while an undo or redo step runs. Long bodies are loaded over several frames, and changes
 * from elsewhere adapt the history instead of entering it.
 */
#include "app/mail/editor/states/mail_editor_state.h"

#include "app/core/clock.h"
#include "app/core/log_service.h"
#include "app/mail/editor/engine/mail_decoded_images.h"
#include "app/mail/editor/engine/mail_image_edits.h"
#include "app/mail/editor/engine/mail_link_target.h"
#include "app/mail/editor/engine/mail_text_assist_tracker.h"
#include "app/mail/engine/mail_formatting_marks.h"
#include "app/mail/engine/mail_typography.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJSValue>
#include <QQuickItem>
#include <QQuickWindow>
#include <QQuickTextDocument>
#include <QScopedValueRollback>

#include <algorithm>
#include <limits>

namespace mervanta {

namespace mail_editor_state_detail {

// An invalid or null variant becomes JSON null, the value by which a change takes an attribute
// off.
QJsonValue jsonValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QJsonValue(QJsonValue::Null);
    return QJsonValue::fromVariant(value);
}

// The "\n" positions of the lines that [start, end] touches.
QList<qsizetype> lineEnds(const QString& text, qsizetype start, qsizetype end)
{
    QList<qsizetype> ends;
    qsizetype at = text.indexOf(u'\n', start);
    while (at >= 0) {
        ends.append(at);
        if (at >= end)
            break;
        at = text.indexOf(u'\n', at + 1);
    }
    return ends;
}

// A body as QML passes it: a MailDelta as it is, else the JSON form (a
// script array arrives as a list of maps).
MailDelta bodyOf(const QVariant& value)
{
    // Whatever cannot be read as a body becomes an empty one, so the caller replaces the old text
    // rather than keeping it.
    if (value.metaType() == QMetaType::fromType<MailDelta>())
        return value.value<MailDelta>();
    if (value.metaType() == QMetaType::fromType<QJsonArray>())
        return MailDelta::fromJson(value.toJsonArray()).value_or(MailDelta());
    const QVariant plain =
        value.metaType() == QMetaType::fromType<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
    return MailDelta::fromJson(QJsonArray::fromVariantList(plain.toList())).value_or(MailDelta());
}

} // namespace mail_editor_state_detail

MailEditorState::MailEditorState(QObject* parent)
    : QObject(parent)
{
    mailInstallFontSubstitutions();
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    connect(&m_sync, &MailTextDocumentSync::edited, this,
            [this](const MailDelta& change, qsizetype length, const MailDelta& inverse) {
                // While applyStep runs, the edit must not be recorded as a new one; applyStep puts
                // the inverse on the other stack itself.
                if (!m_steppingHistory) {
                    m_history.record(change, inverse, Clock::instance().sinceBootMs());
                    emit historyChanged();
                }
                emit edited(change.toJson(), int(length));
                emit bodyChanged();
            });
    // The toolbar's values are read from the body, the selection and the style, so a change of any
    // of them refreshes it.
    for (auto signal : {&MailEditorState::bodyChanged, &MailEditorState::selectionChanged,
                        &MailEditorState::styleChanged})
        connect(this, signal, this, &MailEditorState::toolbarChanged);
    connect(&MailFormattingMarks::instance(), &MailFormattingMarks::valueChanged, this,
            &MailEditorState::formattingMarksChanged);
}

MailEditorState::~MailEditorState()
{
    // Lets go of the document while the members still exist: the handler connected to m_sync uses
    // m_history, and connections to this object end only in the QObject destructor, after the
    // members are gone.
    m_sync.attach(nullptr);
}

void MailEditorState::setTextDocument(QQuickTextDocument* document)
{
    if (m_textDocument == document)
        return;
    m_textDocument = document;
    // The text item draws only the blocks inside the view that shows it
    // (a long body is mostly off screen), as it does by itself for long
    // texts set whole.
    if (auto* item = document ? qobject_cast<QQuickItem*>(document->parent()) : nullptr)
        item->setFlag(QQuickItem::ItemObservesViewport);
    attachDocument(document ? document->textDocument() : nullptr);
    emit textDocumentChanged();
}

// For a view that hands over its text document directly. The view is kept because loadWhenLaidOut
// needs its window to time the frames.
void MailEditorState::attachView(QTextDocument* document, QQuickItem* view)
{
    m_view = view;
    attachDocument(document);
    emit textDocumentChanged();
}

// Common end of both ways to attach; null detaches. The selection goes back to the start because
// positions in the former document mean nothing in this one.
void MailEditorState::attachDocument(QTextDocument* document)
{
    // The editor keeps its own history, which changes from elsewhere do not
    // enter; the text document's own would undo them.
    if (document)
        document->setUndoRedoEnabled(false);
    m_embeds.install(document);
    m_sync.attach(document);
    emit bodyChanged();
    caretToStart();
}

void MailEditorState::caretToStart()
{
    // Filling the text document carries the view's caret along to its end;
    // a body starts with the caret at its head, above anything quoted.
    m_selectionStart = m_selectionEnd = 0;
    // Both signals go out even if the selection was already at 0, since the view's own caret may
    // have moved: the first reports the value, the second asks the view to take it.
    emit selectionChanged();
    emit selectionRequested(0, 0);
}

QVariantMap MailEditorState::formatMap() const
{
    return mailFormatJson(m_style.format).toVariantMap();
}

void MailEditorState::setFormatMap(const QVariantMap& format)
{
    setFormat(mailFormatFromJson(QJsonObject::fromVariantMap(format)));
}

void MailEditorState::setFormat(const MailFormat& format)
{
    if (m_style.format == format)
        return;
    m_style.format = format;
    styleUpdated();
}

void MailEditorState::setTextColor(const QColor& colour)
{
    if (m_style.text == colour)
        return;
    m_style.text = colour;
    styleUpdated();
}

void MailEditorState::setSecondaryColor(const QColor& colour)
{
    if (m_style.secondary == colour)
        return;
    m_style.secondary = colour;
    styleUpdated();
}

void MailEditorState::setLinkColor(const QColor& colour)
{
    if (m_style.link == colour)
        return;
    m_style.link = colour;
    styleUpdated();
}

void MailEditorState::setRemoteImageText(const QString& text)
{
    if (m_remoteImageText == text)
        return;
    m_remoteImageText = text;
    styleUpdated();
}

void MailEditorState::setUnavailableImageText(const QString& text)
{
    if (m_unavailableImageText == text)
        return;
    m_unavailableImageText = text;
    styleUpdated();
}

// Hands on the whole style, whichever part changed. The setters return early on an equal value so
// that setting the same one again does not restyle the document.
void MailEditorState::styleUpdated()
{
    m_embeds.setTexts(m_remoteImageText, m_unavailableImageText);
    m_embeds.setColours(m_style.secondary, m_style.secondary);
    m_sync.setStyle(m_style);
    emit styleChanged();
}

// The two ends arrive one at a time, so the start can be past the end for a moment; that is why
// the commands take the smaller and larger of the two. No selectionRequested is emitted here, as
// that would send the view's own selection back to it.
void MailEditorState::setSelectionStart(int position)
{
    if (m_selectionStart == position)
        return;
    m_selectionStart = position;
    emit selectionChanged();
}

void MailEditorState::setSelectionEnd(int position)
{
    if (m_selectionEnd == position)
        return;
    m_selectionEnd = position;
    emit selectionChanged();
}

// An array that is not a valid body loads as an empty one.
void MailEditorState::load(const QJsonArray& body)
{
    load(MailDelta::fromJson(body).value_or(MailDelta()));
}

void MailEditorState::loadWhenLaidOut(const QVariant& body)
{
    // Laying a body of this many characters out twice costs about a frame.
    constexpr qsizetype longBody = 20000;
    // A newer load replaces one still under way; otherwise the old connection would go on feeding
    // pieces beside the new one.
    QObject::disconnect(m_pendingLoad);
    const MailDelta delta = mail_editor_state_detail::bodyOf(body);
    QQuickItem* item = m_view ? m_view.data()
                              : m_textDocument ? qobject_cast<QQuickItem*>(m_textDocument->parent()) : nullptr;
    QQuickWindow* window = item ? item->window() : nullptr;
    // A window that is not exposed renders no frames, so pieces waiting for them would never
    // arrive; such a body is loaded at once, like a short one.
    if (delta.length() < longBody || !window || !window->isExposed()) {
        load(delta);
        return;
    }
    const bool wasLoading = loading();
    m_pieces = MailLineReader(delta);
    // Makes the first batch replace the old text; the later ones are appended.
    m_firstPiece = true;
    // The first frame shows a few screens' worth.
    m_piecesPerFrame = 6000;
    // Each frame's edit costs a pass over the whole document (the text
    // item's line count and font caches, the painters): a very long body
    // comes in at most about 200 frames, each then a little over its share.
    m_leastPerFrame = std::min<qsizetype>(32000, delta.length() / 200);
    if (!wasLoading)
        emit loadingChanged();
    // Emitted after the frame's polish has sized every item, before its
    // scene is synchronised: what was loaded is drawn in that same frame.
    m_pendingLoad = connect(window, &QQuickWindow::afterAnimating, this, [this, window] {
        loadPieces(false);
        if (loading())
            window->update();
    });
    window->update();
}

// Loads one frame's batch, or with `all` the whole rest at once, for callers that need the
// complete body before they apply a change. It does nothing when no load is under way.
void MailEditorState::loadPieces(bool all)
{
    // A frame's share of time: the rest of the frame draws what came.
    constexpr qint64 frameShareNs = 8'000'000;
    if (!loading())
        return;
    // This frame's lines go in as one edit: the text item and the painters
    // in front of it follow each edit over the whole document.
    const MailDelta batch = m_pieces.next(all ? std::numeric_limits<qsizetype>::max() : m_piecesPerFrame);
    const qsizetype characters = batch.length();
    QElapsedTimer spent;
    spent.start();
    const bool first = m_firstPiece;
    m_firstPiece = false;
    if (first)
        m_sync.load(batch);
    else
        m_sync.append(batch);
    // The next frame takes as many characters as this rate fits into its
    // share (the cost of a character grows a little with the document).
    const qint64 elapsed = std::max<qint64>(1, spent.nsecsElapsed());
    if (!all)
        m_piecesPerFrame = std::clamp<qsizetype>(qsizetype(double(characters) * frameShareNs / elapsed),
                                                 std::max<qsizetype>(1000, m_leastPerFrame), 1000000);
    if (!loading())
        QObject::disconnect(m_pendingLoad);
    // Only the first batch replaces a body, so only then are the old steps dropped and the caret
    // sent to the start. Doing it for later batches would throw away a selection made while the
    // rest loads.
    if (first) {
        m_history.clear();
        emit historyChanged();
    }
    emit bodyChanged();
    if (first)
        caretToStart();
    if (!loading())
        emit loadingChanged();
}

// Replaces the body in one go and ends a load in pieces. The loading state is read before the
// reader is emptied, as afterwards it could not tell whether loadingChanged is due. The history is
// cleared because its steps count positions in the former body.
void MailEditorState::load(const MailDelta& body)
{
    QObject::disconnect(m_pendingLoad);
    const bool wasLoading = loading();
    m_pieces = MailLineReader();
    m_sync.load(body);
    if (wasLoading)
        emit loadingChanged();
    m_history.clear();
    emit historyChanged();
    emit bodyChanged();
    caretToStart();
}

// A change that does not parse is dropped and leaves body, history and selection as they were.
void MailEditorState::applyRemote(const QJsonArray& change)
{
    if (const std::optional<MailDelta> delta = MailDelta::fromJson(change))
        applyRemote(*delta);
}

void MailEditorState::applyRemote(const MailDelta& change)
{
    // A change counts positions in the whole body.
    loadPieces(true);
    // Worked out before the edit and stored after it, since the edit can carry the view's caret
    // along and so overwrite the selection.
    const int start = int(change.transformPosition(m_selectionStart, true));
    const int end = int(change.transformPosition(m_selectionEnd, true));
    m_sync.applyRemote(change);
    // The kept steps were made for the body without this change; they are adapted to it so that a
    // later undo takes back only local edits.
    m_history.transform(change);
    emit historyChanged();
    emit remoteApplied(change);
    m_selectionStart = start;
    m_selectionEnd = end;
    emit bodyChanged();
    emit selectionChanged();
    emit selectionRequested(start, end);
}

// A negative caret keeps the selection and maps both ends through the change; any other value
// collapses the selection to that position.
void MailEditorState::applyLocal(const MailDelta& change, qsizetype caret)
{
    loadPieces(true);
    int start = int(caret);
    int end = int(caret);
    if (caret < 0) {
        start = int(change.transformPosition(m_selectionStart));
        end = int(change.transformPosition(m_selectionEnd));
    }
    // A change made by a command is a step of its own, never merged with
    // the typing around it.
    m_history.cutOff();
    m_sync.applyLocal(change);
    m_history.cutOff();
    // The caret cannot go behind the body's final line end: with a length of 10, a caret of 12
    // becomes 9. An empty body gives 0.
    const int last = std::max(0, length() - 1);
    m_selectionStart = std::clamp(start, 0, last);
    m_selectionEnd = std::clamp(end, m_selectionStart, last);
    emit selectionChanged();
    emit selectionRequested(m_selectionStart, m_selectionEnd);
}

void MailEditorState::undo()
{
    applyStep(true);
}

void MailEditorState::redo()
{
    applyStep(false);
}

void MailEditorState::applyStep(bool undoing)
{
    const std::optional<MailDelta> step = undoing ? m_history.takeUndo() : m_history.takeRedo();
    if (!step)
        return;
    // The inverse has to be taken from the body before the step is applied, because text that the
    // step deletes can only be read there.
    const MailDelta back = step->invert(body());
    // The caret goes after the last text the step inserted or deleted.
    qsizetype caret = 0;
    for (const MailDeltaOp& op : step->ops()) {
        if (op.kind != MailDeltaOp::Kind::remove)
            caret += op.length();
    }
    {
        // Covers only the apply, so that edits made afterwards are recorded again.
        QScopedValueRollback stepping(m_steppingHistory, true);
        applyLocal(*step, caret);
    }
    if (undoing)
        m_history.pushRedo(back);
    else
        m_history.pushUndo(back);
    emit historyChanged();
}

// Sets an attribute on the selection; an invalid value removes it. Line attributes are stored on a
// line's "\n", so a bare caret is enough to mark its whole line, while an inline attribute then
// covers no characters.
void MailEditorState::setAttribute(const QString& key, const QVariant& value)
{
    using namespace mail_editor_state_detail;
    const auto [start, end] = mailClampedSelection(length(), std::min(m_selectionStart, m_selectionEnd),
                                                   std::max(m_selectionStart, m_selectionEnd));
    const QJsonObject attributes{{key, jsonValue(value)}};
    MailDelta change;
    if (mailIsLineAttribute(key)) {
        qsizetype at = 0;
        // With line ends 2 and 5 this keeps 2, marks 1, keeps 2 and marks 1: each step counts from
        // just after the previous line end.
        for (qsizetype lineEnd : lineEnds(mailDocumentText(body()), start, end)) {
            change.retain(lineEnd - at);
            change.retain(1, attributes);
            at = lineEnd + 1;
        }
    } else {
        // Runs take inline attributes; the line ends between them keep theirs.
        const QString text = mailDocumentText(body());
        change.retain(start);
        // In "ab\ncd\n" a selection from 1 to 5 marks "b", passes over the line end and marks
        // "cd". The retain after the loop covers the piece behind the last line end.
        qsizetype at = start;
        for (qsizetype i = start; i < end; ++i) {
            if (text.at(i) != u'\n')
                continue;
            change.retain(i - at, attributes);
            change.retain(1);
            at = i + 1;
        }
        change.retain(end - at, attributes);
    }
    change.chop();
    if (!change.ops().isEmpty())
        applyLocal(change);
}

// Takes the list attribute off the caret's line and returns true if the key did that. The caret
// must stand at the head of the line with nothing selected. Backspace works on any list line,
// Enter only on an empty one: in "a\nb\n" at position 2, Backspace ends the second item, while
// Enter returns false because the line holds "b".
bool MailEditorState::leaveList(int key)
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if ((!enter && key != Qt::Key_Backspace) || m_selectionStart != m_selectionEnd)
        return false;
    const QString text = mailDocumentText(body());
    const qsizetype at = m_selectionStart;
    if (at < 0 || at >= text.size() || (at > 0 && text.at(at - 1) != u'\n'))
        return false;
    const qsizetype lineEnd = text.indexOf(u'\n', at);
    if (lineEnd < 0 || (enter && lineEnd != at))
        return false;
    const QJsonObject line = mailAttributesAt(body(), lineEnd);
    if (!line.contains(QLatin1String("list")))
        return false;
    QJsonObject change{{QStringLiteral("list"), QJsonValue::Null}};
    // A quoted list item is marked "mail-quote"; a quoted plain line is a
    // blockquote.
    if (line.contains(QLatin1String("mail-quote"))) {
        change.insert(QStringLiteral("mail-quote"), QJsonValue::Null);
        change.insert(QStringLiteral("blockquote"), true);
    }
    MailDelta delta;
    delta.retain(lineEnd);
    delta.retain(1, change);
    // Only attributes change, so the caret stays where it is.
    applyLocal(delta, at);
    return true;
}

// The value at the selection's start; differing values further on are not looked at. An invalid
// variant means that the attribute is not set.
QVariant MailEditorState::attribute(const QString& key) const
{
    const qsizetype start = std::min(m_selectionStart, m_selectionEnd);
    if (mailIsLineAttribute(key)) {
        const QString text = mailDocumentText(body());
        const qsizetype lineEnd = text.indexOf(u'\n', std::clamp<qsizetype>(start, 0, text.size()));
        if (lineEnd < 0)
            return {};
        const QJsonValue value = mailAttributesAt(body(), lineEnd).value(key);
        return value.isUndefined() ? QVariant() : value.toVariant();
    }
    // A bare caret reads the character before it, as that is the text being continued: at 5 it
    // reads 4. A selection, or a caret at 0, reads the character at its start.
    const qsizetype at = start > 0 && m_selectionStart == m_selectionEnd ? start - 1 : start;
    const QJsonValue value = mailAttributesAt(body(), at).value(key);
    return value.isUndefined() ? QVariant() : value.toVariant();
}

// Collects the names of all inline attributes found in the selection and removes each of them
// throughout it. If one word is bold and another italic, both names are cleared from both words.
void MailEditorState::clearFormatting()
{
    const auto [start, end] = mailClampedSelection(length(), std::min(m_selectionStart, m_selectionEnd),
                                                   std::max(m_selectionStart, m_selectionEnd));
    QJsonObject removed;
    const MailDelta selected = mailDeltaSlice(body(), start, end);
    for (const MailDeltaOp& op : selected.ops()) {
        // A run with a line end can carry line attributes such as a list, which must not get among
        // the names to remove.
        if (op.isEmbed() || op.text.contains(u'\n'))
            continue;
        for (auto it = op.attributes.constBegin(); it != op.attributes.constEnd(); ++it)
            removed.insert(it.key(), QJsonValue::Null);
    }
    if (removed.isEmpty())
        return;
    // Line ends inside the selection keep their line's attributes.
    MailDelta change;
    change.retain(start);
    qsizetype at = start;
    const QString text = mailDocumentText(body());
    for (qsizetype i = start; i < end; ++i) {
        if (text.at(i) != u'\n')
            continue;
        change.retain(i - at, removed);
        change.retain(1);
        at = i + 1;
    }
    change.retain(end - at, removed);
    change.chop();
    applyLocal(change);
}

void MailEditorState::chooseFont(const QString& value)
{
    // "Clear" is the menu's reset entry, not a family; it removes the attribute so that the mail's
    // own font applies.
    setAttribute(QStringLiteral("font"), value == QLatin1String("Clear") ? QVariant() : QVariant(value));
}

void MailEditorState::chooseSize(const QString& value)
{
    // "0" is the reset entry here, which sizeLabel therefore leaves out of its search.
    setAttribute(QStringLiteral("size"), value == QLatin1String("0") ? QVariant() : QVariant(value));
}

QString MailEditorState::sizeLabel() const
{
    const QVariant size = attribute(QStringLiteral("size"));
    if (size.isValid()) {
        bool ok = false;
        const double pixels = size.toString().toDouble(&ok);
        // Compared as numbers, so "18" and "18.0" find the same entry. A size that is not in the
        // menu, or is not a number, gets the label of the mail's own size.
        for (const MailMenuEntry& entry : mailFontSizes(QString())) {
            if (ok && entry.value != QLatin1String("0") && entry.value.toDouble() == pixels)
                return entry.label;
        }
    }
    return mailFontPointsLabel(mailPixelsToPoints(m_style.format.pixels));
}

QString MailEditorState::fontLabel() const
{
    const QString family = attribute(QStringLiteral("font")).toString();
    return mailFontFamilyNames().contains(family) ? family : m_style.format.font;
}

namespace mail_editor_state_detail {

QVariantList menu(const QList<MailMenuEntry>& entries)
{
    QVariantList list;
    for (const MailMenuEntry& entry : entries)
        list.append(QVariantMap{{QStringLiteral("label"), entry.label}, {QStringLiteral("value"), entry.value}});
    return list;
}

} // namespace mail_editor_state_detail

QVariantList MailEditorState::fontMenu(const QString& resetLabel) const
{
    return mail_editor_state_detail::menu(mailFontFamilies(resetLabel));
}

QVariantList MailEditorState::sizeMenu(const QString& resetLabel) const
{
    return mail_editor_state_detail::menu(mailFontSizes(resetLabel));
}

bool MailEditorState::formattingMarks() const
{
    return MailFormattingMarks::instance().value();
}

// Switches the marks for the whole process; each state hears of it through the connection made in
// its constructor.
void MailEditorState::setFormattingMarks(bool on)
{
    MailFormattingMarks::instance().setValue(on);
}

void MailEditorState::insertEmoji(const QString& emoji)
{
    const MailDocumentEdit edit = mailEmojiInsertion(body(), std::min(m_selectionStart, m_selectionEnd),
                                                     std::max(m_selectionStart, m_selectionEnd), emoji);
    applyLocal(edit.change, edit.caret);
}

bool MailEditorState::insertImage(const MailImageRecord& image)
{
    const std::optional<MailDocumentEdit> edit = mailImageInsertion(
        body(), std::min(m_selectionStart, m_selectionEnd), std::max(m_selectionStart, m_selectionEnd), image);
    // Without an edit the body and the selection stay untouched.
    if (!edit)
        return false;
    applyLocal(edit->change, edit->caret);
    return true;
}

void MailEditorState::removeEmbed(int position)
{
    if (const std::optional<MailDelta> change = mailEmbedRemoval(body(), position))
        applyLocal(*change, position);
}

void MailEditorState::resizeImage(int position, double startWidth, double preview)
{
    if (const std::optional<MailDelta> change = mailImageResize(body(), position, startWidth, preview))
        applyLocal(*change);
}

bool MailEditorState::moveImage(int position, int target)
{
    const std::optional<MailDocumentEdit> edit = mailImageMove(body(), position, target);
    if (!edit)
        return false;
    applyLocal(edit->change, edit->caret);
    return true;
}

double MailEditorState::resizePreview(double startWidth, double delta, double largest, bool rightToLeft) const
{
    return mailImageResizePreview(startWidth, delta, largest, rightToLeft);
}

// The kind of the embed at a position, or an empty string for text, for an unknown embed and for a
// position outside the body.
QString MailEditorState::embedKind(int position)
{
    const MailDelta piece = mailDeltaSlice(body(), position, position + 1);
    if (piece.ops().size() != 1 || !piece.ops().constFirst().isEmbed())
        return {};
    // kindOf reads a character format, so the embed is wrapped in one under the property that
    // holds it in the text document.
    QTextCharFormat format;
    format.setProperty(MailTextProperty::embed, piece.ops().constFirst().embed.toVariantMap());
    switch (m_embeds.kindOf(format)) {
    case MailEmbedObjects::Kind::image:
        return QStringLiteral("image");
    case MailEmbedObjects::Kind::blocked:
        return QStringLiteral("blocked");
    case MailEmbedObjects::Kind::unavailable:
        return QStringLiteral("unavailable");
    case MailEmbedObjects::Kind::divider:
        return QStringLiteral("divider");
    case MailEmbedObjects::Kind::unknown:
        break;
    }
    return {};
}

QVariantList MailEditorState::embeds()
{
    QVariantList list;
    qsizetype at = 0;
    for (const MailDeltaOp& op : body().ops()) {
        if (op.isEmbed()) {
            bool ok = false;
            // The width may be stored as a number or as a string; going through a string reads
            // both. A missing or unreadable width is reported as 0.
            const double width = op.attributes.value(QLatin1String("width")).toVariant().toString().toDouble(&ok);
            const QString kind = embedKind(int(at));
            const QString source = op.embed.value(QLatin1String("image")).toString();
            list.append(QVariantMap{{QStringLiteral("position"), int(at)},
                                    {QStringLiteral("kind"), kind},
                                    {QStringLiteral("width"), ok ? width : 0.0},
                                    {QStringLiteral("source"),
                                     kind == QLatin1String("image") && mailIsInlineImage(source) ? source : QString()}});
        }
        // Text and embeds both advance the position, which keeps it in step with body positions.
        at += op.length();
    }
    return list;
}

bool MailEditorState::openLink(const QString& text)
{
    const std::optional<QUrl> url = mailLinkTarget(text);
    if (!url) {
        // Only the scheme is logged: the rest of a link may be private.
        const QUrl parsed(text.trimmed());
        try {
            LogService::instance().logEvent(QStringLiteral("mail_link_refused"), LogCategory::userAction,
                                            QStringLiteral("mail_body"),
                                            {{QStringLiteral("scheme"), parsed.scheme()}});
        } catch (...) {
            // The log is best effort; the link stays closed either way.
        }
        emit linkRefused(text);
        return false;
    }
    // openUrl can be replaced, and an empty function counts as not opened.
    return openUrl && openUrl(*url);
}

void MailEditorState::paste()
{
    runPaste();
}

// Offers the paste to pasteImage first and falls back to the clipboard's text if that declines or
// throws. paste() does not wait for the task, so this can still be running after it has returned.
QCoro::Task<void> MailEditorState::runPaste()
{
    QPointer<MailEditorState> self(this);
    if (pasteImage) {
        bool handled = false;
        try {
            handled = co_await pasteImage();
        } catch (...) {
            handled = false;
        }
        // The editor may have been destroyed during the wait, so `self` is checked before any
        // member is used.
        if (!self || handled)
            co_return;
    }
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard)
        pasteText(clipboard->text());
}

void MailEditorState::pasteText(const QString& pasted)
{
    QString text = pasted;
    // Pairs go first; replaced one by one, "\r" and "\n" would turn a single line break into two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QChar& c : text) {
        if (c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
    }
    // With nothing to insert the selection is left alone, not deleted.
    if (text.isEmpty())
        return;
    const auto [start, end] = mailClampedSelection(length(), std::min(m_selectionStart, m_selectionEnd),
                                                   std::max(m_selectionStart, m_selectionEnd));
    // Pasted text takes the formatting of the text right before it.
    const QString before = mailDocumentText(mailDeltaSlice(body(), start - 1, start));
    // A line end's attributes belong to its line and those of an embed, read as U+FFFC, to the
    // embed, so text pasted after either starts plain.
    const bool inherits = start > 0 && before != QLatin1String("\n") && before != QString(QChar(0xFFFC));
    MailDelta change;
    // With 4 to 7 selected, pasting "hey!!" keeps 4, inserts 5 and removes 3, and the caret ends
    // at 9.
    change.retain(start);
    change.insert(text, inherits ? mailAttributesAt(body(), start - 1) : QJsonObject());
    change.remove(end - start);
    applyLocal(change, start + text.size());
}

} // namespace mervanta

#include "moc_mail_editor_state.cpp"
