#pragma once

// The painters in front of a mail editor's text: formatting marks (while
// the process-wide switch is on), quote bars and list markers. Each follows
// the editor's document and repaints when its layout changes; `origin` is
// where the document's top-left corner lies in the item (the editor's
// padding).

#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QTextBlock;
class QTextDocument;

namespace mervanta {

class MailEditorState;

class MailEditorOverlay : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(mervanta::MailEditorState* editor READ editor WRITE setEditor NOTIFY editorChanged)
    Q_PROPERTY(QPointF origin READ origin WRITE setOrigin NOTIFY originChanged)
    QML_ANONYMOUS

public:
    explicit MailEditorOverlay(QQuickItem* parent = nullptr);

    MailEditorState* editor() const { return m_editor; }
    void setEditor(MailEditorState* editor);
    QPointF origin() const { return m_origin; }
    void setOrigin(QPointF origin);

signals:
    void editorChanged();
    void originChanged();

protected:
    QTextDocument* document() const;
    // Whether a paint now would draw anything. Without anything to draw
    // the overlay has no node, so no pixmap as large as the whole text is
    // made (a long mail without quotes or lists costs nothing here).
    virtual bool drawsSomething() const { return true; }
    // Whether a line carries what this overlay draws. An overlay that found
    // no such line in the whole document looks again only at the lines
    // that change (a long body loading in pieces is not scanned whole each
    // frame); overlays that draw on any line keep the default.
    virtual bool marksLine(const QTextBlock&) const { return true; }
    bool mayMark() const { return m_mayMark; }
    void foundNoMarks() const { m_mayMark = false; }
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

private:
    void follow();
    void contentsChanged(int position, int removed, int added);

    QPointer<MailEditorState> m_editor;
    QPointer<QTextDocument> m_followed;
    QPointF m_origin;
    mutable bool m_mayMark = true;
};

// "·" for each space and "¶" for each line end, in the secondary colour, at
// 0.75 of the line's height, while formatting marks are switched on.
class MailMarksOverlay : public mervanta::MailEditorOverlay {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showing READ showing NOTIFY showingChanged)

public:
    explicit MailMarksOverlay(QQuickItem* parent = nullptr);
    bool showing() const;
    void paint(QPainter* painter) override;

protected:
    bool drawsSomething() const override;
    // How many glyphs the last paint drew.
    Q_INVOKABLE int paintedMarks() const { return m_painted; }

signals:
    void showingChanged();

private:
    int m_painted = 0;
};

// A bar at the edge of each quoted line.
class MailQuoteBarsOverlay : public mervanta::MailEditorOverlay {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor colour MEMBER m_colour NOTIFY styleChanged)
    Q_PROPERTY(double barWidth MEMBER m_barWidth NOTIFY styleChanged)
    Q_PROPERTY(bool rightToLeft MEMBER m_rightToLeft NOTIFY styleChanged)

public:
    explicit MailQuoteBarsOverlay(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

protected:
    bool drawsSomething() const override;
    bool marksLine(const QTextBlock& block) const override;

signals:
    void styleChanged();

private:
    QColor m_colour = Qt::lightGray;
    double m_barWidth = 4;
    bool m_rightToLeft = false;
};

// The markers of list lines in the mail's bullet and numbering styles.
class MailListMarkersOverlay : public mervanta::MailEditorOverlay {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit MailListMarkersOverlay(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
    // The markers as they are drawn now: {text, x, y, quoted}.
    Q_INVOKABLE QVariantList markers() const;

protected:
    bool drawsSomething() const override;
    bool marksLine(const QTextBlock& block) const override;
};

} // namespace mervanta
