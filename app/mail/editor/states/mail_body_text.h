#pragma once

// The text of a read-only mail body: it owns the body's text document
// (filled by its editor state) under a layout that lays out only the lines
// shown in the view around it (the reading pane's scrolled area, else the
// window) and a margin, measures the other lines' heights a little each
// frame from the top, and draws only the lines laid out, as glyph nodes of
// the scene graph. Selecting with the mouse (drag, double click for a
// word), select all and copy reach the whole text, also where it was never
// laid out.

#include <QAccessible>
#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QTextDocument>
#include <QtQml/qqmlregistration.h>

class QQuickTextNode;
class QTextBlock;
class QTextFragment;

namespace mervanta {

class MailBodyLayout;
class MailEditorState;

class MailBodyText : public QQuickItem, public QAccessible::ActivationObserver {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(mervanta::MailEditorState* editorState READ editorState WRITE setEditorState NOTIFY editorStateChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY styleChanged)
    // The selection's background and its text's colour; by default the
    // application palette's, as Qt's text items take them.
    Q_PROPERTY(QColor selectionColor READ selectionColor WRITE setSelectionColor NOTIFY styleChanged)
    Q_PROPERTY(QColor selectedTextColor READ selectedTextColor WRITE setSelectedTextColor NOTIFY styleChanged)
    Q_PROPERTY(int length READ length NOTIFY textChanged)
    // The plain text, made when read (a long body's copy is not kept).
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    // The plain text while an accessibility client listens, else empty.
    Q_PROPERTY(QString accessibleText READ accessibleText NOTIFY textChanged)
    Q_PROPERTY(double contentWidth READ contentWidth NOTIFY contentSizeChanged)
    Q_PROPERTY(double contentHeight READ contentHeight NOTIFY contentSizeChanged)
    Q_PROPERTY(int selectionStart READ selectionStart NOTIFY selectionChanged)
    Q_PROPERTY(int selectionEnd READ selectionEnd NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectionChanged)

public:
    explicit MailBodyText(QQuickItem* parent = nullptr);
    ~MailBodyText() override;

    MailEditorState* editorState() const { return m_state; }
    void setEditorState(MailEditorState* state);
    QColor color() const { return m_color; }
    void setColor(const QColor& colour);
    QColor selectionColor() const { return m_selectionColor; }
    void setSelectionColor(const QColor& colour);
    QColor selectedTextColor() const { return m_selectedTextColor; }
    void setSelectedTextColor(const QColor& colour);
    int length() const;
    QString text() const;
    QString accessibleText() const;
    double contentWidth() const;
    double contentHeight() const;
    int selectionStart() const { return std::min(m_anchor, m_cursor); }
    int selectionEnd() const { return std::max(m_anchor, m_cursor); }
    QString selectedText() const;

    // The link under a point of the item ("" where there is none).
    Q_INVOKABLE QString linkAt(double x, double y) const;
    // The caret's rectangle before `position`, as high as its line.
    Q_INVOKABLE QRectF positionToRectangle(int position) const;
    // The text position nearest to a point.
    Q_INVOKABLE int positionAt(double x, double y) const;
    // The plain text between two positions.
    Q_INVOKABLE QString getText(int start, int end) const;
    Q_INVOKABLE void select(int start, int end);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void deselect();
    // The selection's plain text to the clipboard.
    Q_INVOKABLE void copy();
    // How many lines hold a text layout now (the shown ones and a margin).
    Q_INVOKABLE int laidOutLines() const;
    // Whether every line's height is measured.
    Q_INVOKABLE bool measured() const;

    QTextDocument* document() { return &m_document; }

    // An accessibility client that starts later reads the text too.
    void accessibilityActiveChanged(bool active) override;

signals:
    void editorStateChanged();
    void styleChanged();
    void textChanged();
    void contentSizeChanged();
    void selectionChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void updatePolish() override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Lays out and draws what is shown now; with `measure` also measures
    // lines ahead, and more frames follow while heights remain to be
    // measured.
    void refresh(bool measure);
    void setSelection(int anchor, int cursor);
    void followWindow(QQuickWindow* window);
    // The embeds of a fragment drawn by their handler into pictures.
    void drawObjects(QQuickTextNode* node, const QTextBlock& block, const QTextFragment& fragment, double ratio);

    QTextDocument m_document;
    MailBodyLayout* m_layout = nullptr;
    QPointer<MailEditorState> m_state;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_frames;
    QColor m_color = Qt::black;
    QColor m_selectionColor;
    QColor m_selectedTextColor;
    int m_anchor = 0;
    int m_cursor = 0;
    bool m_selectingWords = false;
    int m_wordStart = 0;
    int m_wordEnd = 0;
    double m_lastHeight = 0;
    bool m_refreshing = false;
};

} // namespace mervanta
