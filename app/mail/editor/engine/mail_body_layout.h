#pragma once

// The layout of a read-only mail body's text document that lays out only
// the lines it is asked to show. It keeps each line's (block's) height:
// measured where the line was laid out, estimated from its length
// elsewhere; the tops follow from the heights. `show` lays out the lines
// that reach into a band (the shown area and a margin) and releases every
// other line's text layout; `measureAhead` measures the lines not yet
// measured from the top, a small budget at a time, and releases them
// again, so the heights above the shown area are exact before the reader
// scrolls there. Hit tests and caret rectangles on a line that is not laid
// out lay it out for the moment. Drawing is the view's: `draw` draws
// nothing. The document's cursors, selection, plain text and inline
// object handlers work as with any layout.

#include <QAbstractTextDocumentLayout>
#include <QList>
#include <QTextBlock>

#include <vector>

class QTextLayout;

namespace mervanta {

class MailBodyLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT

public:
    // Installs itself as `document`'s layout.
    explicit MailBodyLayout(QTextDocument* document);

    void draw(QPainter*, const PaintContext&) override {}
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    // Lays out the lines that reach into [top, bottom] and releases the
    // text layouts of all others. True when a height changed.
    bool show(double top, double bottom);
    // Measures lines not yet measured, from the first, for about `budgetNs`
    // (at least one line). True while lines remain unmeasured.
    bool measureAhead(qint64 budgetNs);
    // The laid out lines that reach into [top, bottom], in order.
    QList<QTextBlock> shownBlocks(double top, double bottom) const;
    // The link under a point ("" where there is none). Unlike anchorAt it
    // leaves no text layout behind on a line not laid out.
    QString linkAt(const QPointF& point) const;
    // The rectangle of the caret before `position`, as high as its line.
    QRectF caretRect(int position) const;
    // The first line's rectangle of `block` (estimated from its height and
    // margins where the block is not laid out).
    QRectF firstLineRect(const QTextBlock& block) const;
    // Gives back the text layout of the line at `position` unless it is
    // shown (a text cursor placed on a line makes one).
    void releaseUnlessShown(int position) const;
    // How many lines hold a text layout now.
    int laidOutBlocks() const;
    // Whether every line's height is measured.
    bool allMeasured() const;

    // The text layout a block holds, without making one.
    static QTextLayout* existingLayout(const QTextBlock& block);

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    struct Entry {
        double height = 0;
        bool measured = false;
    };

    double estimate(const QTextBlock& block) const;
    // Lays `block` out and returns its height (placing it is the
    // caller's: measuring many lines should not sum their tops each
    // time); with `record`
    // the height becomes the block's measured one (a layout for a moment,
    // for a hit test, leaves the heights to the next `show`).
    double layBlock(const QTextBlock& block, bool record) const;
    void release(const QTextBlock& block) const;
    // Moves the text layout `block` holds to the block's top.
    void placeBlock(const QTextBlock& block) const;
    // Lays `block` out, at its top, when it holds no lines; true when it
    // did (the caller gives the layout back when done).
    bool layForTheMoment(const QTextBlock& block) const;
    bool isKept(int number) const;
    void updateTops() const;
    int blockAt(double y) const;
    // The kept layouts moved to their blocks' tops after heights changed.
    void place() const;
    double lineAdvance(const QTextBlock& block, double lineHeight) const;

    mutable std::vector<Entry> m_entries;
    mutable std::vector<double> m_tops;
    mutable bool m_topsDirty = true;
    // The block numbers that keep a text layout (the shown band).
    std::vector<int> m_kept;
    int m_nextToMeasure = 0;
    // Running figures for estimates: a line's height and a character's
    // width, as last measured.
    mutable double m_lineHeight = 0;
    mutable double m_charWidth = 0;
};

} // namespace mervanta
