#pragma once

// The state of one mail rich-text editor (the composer's body, the
// signature editor, the read-only body view): it drives the QTextDocument of
// a QML TextEdit from the delta document, reports local edits as deltas,
// applies remote ones, and carries out what the toolbar, the emoji panel,
// pasting and the image embeds ask for. Links open only for web and mail
// addresses; images show only from data URIs. Undo and redo take back only
// this editor's own edits: changes from another window are kept.

#include "app/mail/editor/engine/mail_edit_history.h"
#include "app/mail/editor/engine/mail_embed_objects.h"
#include "app/mail/editor/engine/mail_inline_images.h"
#include "app/mail/editor/engine/mail_text_document.h"
#include "app/mail/editor/engine/mail_text_document_sync.h"

#include <QColor>
#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace mervanta {

class MailEditorState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument* textDocument READ textDocument WRITE setTextDocument NOTIFY textDocumentChanged)
    Q_PROPERTY(QJsonArray body READ bodyJson NOTIFY bodyChanged)
    Q_PROPERTY(int length READ length NOTIFY bodyChanged)
    Q_PROPERTY(QVariantMap format READ formatMap WRITE setFormatMap NOTIFY styleChanged)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY styleChanged)
    Q_PROPERTY(QColor secondaryColor READ secondaryColor WRITE setSecondaryColor NOTIFY styleChanged)
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY styleChanged)
    Q_PROPERTY(QString remoteImageText READ remoteImageText WRITE setRemoteImageText NOTIFY styleChanged)
    Q_PROPERTY(QString unavailableImageText READ unavailableImageText WRITE setUnavailableImageText
                   NOTIFY styleChanged)
    Q_PROPERTY(QVariantList embeds READ embeds NOTIFY bodyChanged)
    Q_PROPERTY(QString fontLabel READ fontLabel NOTIFY toolbarChanged)
    Q_PROPERTY(QString sizeLabel READ sizeLabel NOTIFY toolbarChanged)
    Q_PROPERTY(bool formattingMarks READ formattingMarks WRITE setFormattingMarks NOTIFY formattingMarksChanged)
    Q_PROPERTY(int selectionStart READ selectionStart WRITE setSelectionStart NOTIFY selectionChanged)
    Q_PROPERTY(int selectionEnd READ selectionEnd WRITE setSelectionEnd NOTIFY selectionChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY historyChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY historyChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    explicit MailEditorState(QObject* parent = nullptr);
    ~MailEditorState() override;

    QQuickTextDocument* textDocument() const { return m_textDocument; }
    void setTextDocument(QQuickTextDocument* document);
    // For tests and editors without a view: a plain text document.
    void attachDocument(QTextDocument* document);
    // A document shown by an item of its own (not a text item): the item's
    // window tells when a long body can load (`loadWhenLaidOut`).
    void attachView(QTextDocument* document, QQuickItem* view);
    // The document this editor drives (null before one is attached).
    QTextDocument* document() const { return m_sync.document(); }

    QJsonArray bodyJson() const { return m_sync.body().toJson(); }
    const MailDelta& body() const { return m_sync.body(); }
    int length() const { return int(m_sync.length()); }
    QVariantMap formatMap() const;
    void setFormatMap(const QVariantMap& format);
    const MailFormat& format() const { return m_style.format; }
    void setFormat(const MailFormat& format);
    QColor textColor() const { return m_style.text; }
    void setTextColor(const QColor& colour);
    QColor secondaryColor() const { return m_style.secondary; }
    void setSecondaryColor(const QColor& colour);
    QColor linkColor() const { return m_style.link; }
    void setLinkColor(const QColor& colour);
    QString remoteImageText() const { return m_remoteImageText; }
    void setRemoteImageText(const QString& text);
    QString unavailableImageText() const { return m_unavailableImageText; }
    void setUnavailableImageText(const QString& text);
    int selectionStart() const { return m_selectionStart; }
    void setSelectionStart(int position);
    int selectionEnd() const { return m_selectionEnd; }
    void setSelectionEnd(int position);

    Q_INVOKABLE void load(const QJsonArray& body);
    void load(const MailDelta& body);
    // Loads a long body once the layouts around the text item have given
    // it its width (after the coming frame's polish, drawn in that frame),
    // so that it is laid out once, not at a passing width first, and then
    // in pieces of whole lines, a few milliseconds' worth a frame, so that
    // a long body shows its start at once and the window keeps drawing
    // while the rest comes (`loading` meanwhile). A short body, or one
    // whose item is on no showing window, is loaded at once. The body is
    // its JSON form or a MailDelta in a QVariant (which QML passes on
    // without converting it).
    Q_INVOKABLE void loadWhenLaidOut(const QVariant& body);
    // Whether the rest of a body loading in pieces is still to come.
    bool loading() const { return !m_pieces.atEnd(); }
    // A change made elsewhere: applied without being reported, the
    // selection moved through it.
    Q_INVOKABLE void applyRemote(const QJsonArray& change);
    void applyRemote(const MailDelta& change);
    // A change made here (reported by `edited`, one undo step of its own),
    // then the caret at `caret` (−1: the selection moved through the change).
    void applyLocal(const MailDelta& change, qsizetype caret = -1);

    // Takes back this editor's last edit step (typing in quick succession
    // is one step) or does it again; each is reported as a local edit, the
    // caret after what changed. Changes from elsewhere are never undone.
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }
    // While an undo or redo is applied: its edit is the user's own, but
    // nothing should react to it as to typing.
    bool steppingHistory() const { return m_steppingHistory; }

    // Toolbar: sets or, with a null value, removes an attribute on the
    // selection; line attributes go to the selected lines.
    Q_INVOKABLE void setAttribute(const QString& key, const QVariant& value);
    // Enter on an empty list item, or Backspace at the start of one, ends
    // the list there: the line keeps its text and loses its list attribute
    // (a quoted item stays quoted). True when the key was taken.
    Q_INVOKABLE bool leaveList(int key);
    // The attribute at the selection's start (undefined when absent).
    Q_INVOKABLE QVariant attribute(const QString& key) const;
    // The inline attributes of the selection removed.
    Q_INVOKABLE void clearFormatting();
    // The font and size menus' values: "Clear" and "0" remove.
    Q_INVOKABLE void chooseFont(const QString& value);
    Q_INVOKABLE void chooseSize(const QString& value);
    // The size button's label: the entry of the selection's size, else the
    // format's size in points ("12 pt" for 16 px).
    QString sizeLabel() const;
    // The font button's label: the selection's family when it is one of the
    // ten, else the format's.
    QString fontLabel() const;
    // The font and size menus' entries: {label, value}, the reset entry last.
    Q_INVOKABLE QVariantList fontMenu(const QString& resetLabel) const;
    Q_INVOKABLE QVariantList sizeMenu(const QString& resetLabel) const;
    // The process-wide switch that shows formatting marks in every editor.
    bool formattingMarks() const;
    void setFormattingMarks(bool on);
    Q_INVOKABLE void insertEmoji(const QString& emoji);
    // Inserts a picture at the selection; false (and nothing inserted) when
    // the draft would pass the limit on image data.
    bool insertImage(const MailImageRecord& image);

    // The image embeds: remove, resize (on release), move by drop.
    Q_INVOKABLE void removeEmbed(int position);
    Q_INVOKABLE void resizeImage(int position, double startWidth, double preview);
    Q_INVOKABLE bool moveImage(int position, int target);
    Q_INVOKABLE double resizePreview(double startWidth, double delta, double largest, bool rightToLeft) const;
    // What the embed character at `position` shows: "image", "blocked",
    // "unavailable", "divider" or "" (no embed).
    Q_INVOKABLE QString embedKind(int position);
    // The document's embeds in order: {position, kind, width, source}
    // (width 0 when unsized; source the data URI of an inline image, else
    // empty), for the items laid over them.
    QVariantList embeds();

    // Opens a link's text when it is a web or mail address; anything else
    // opens nothing and is logged. True when it was opened.
    Q_INVOKABLE bool openLink(const QString& text);
    std::function<bool(const QUrl&)> openUrl;

    // The paste hook: the editor calls it instead of its own paste. The
    // owner's image handler goes first (a picture from the clipboard);
    // otherwise the clipboard's plain text replaces the selection. Rich
    // text is never pasted as it is.
    Q_INVOKABLE void paste();
    std::function<QCoro::Task<bool>()> pasteImage;
    void pasteText(const QString& text);

signals:
    void textDocumentChanged();
    void bodyChanged();
    void styleChanged();
    void selectionChanged();
    void toolbarChanged();
    void formattingMarksChanged();
    void historyChanged();
    void loadingChanged();
    // A local edit: the change in JSON form and the document's new length.
    void edited(const QJsonArray& change, int length);
    // The view should show this selection.
    void selectionRequested(int start, int end);
    // A change made elsewhere was applied.
    void remoteApplied(const mervanta::MailDelta& change);
    // A link was refused (not http, https or mailto).
    void linkRefused(const QString& text);

private:
    void styleUpdated();
    void caretToStart();
    // The next pieces of a body loading in pieces, as many as fit in a
    // frame's share of time; all of them with `all`.
    void loadPieces(bool all);
    void applyStep(bool undoing);
    QCoro::Task<void> runPaste();

    QPointer<QQuickTextDocument> m_textDocument;
    QPointer<QQuickItem> m_view;
    MailTextDocumentSync m_sync;
    MailEditHistory m_history;
    bool m_steppingHistory = false;
    MailEmbedObjects m_embeds;
    MailTextStyle m_style;
    QString m_remoteImageText = QStringLiteral("Remote image blocked");
    QString m_unavailableImageText = QStringLiteral("Image unavailable");
    int m_selectionStart = 0;
    int m_selectionEnd = 0;
    QMetaObject::Connection m_pendingLoad;
    // What is still to come of a body loading in pieces.
    MailLineReader m_pieces;
    bool m_firstPiece = false;
    // The characters the coming frame takes.
    qsizetype m_piecesPerFrame = 0;
    qsizetype m_leastPerFrame = 0;
};

} // namespace mervanta
