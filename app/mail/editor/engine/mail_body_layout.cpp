/*
 * Lays out a text document block by block: `m_entries` holds one height per block, and
 * `updateTops` sums them into `m_tops` when `m_topsDirty` says they are stale. `layBlock` does the
 * real line breaking; `show` and `measureAhead` call it to record heights, while `hitTest` and
 * `caretRect` borrow a layout and give it back. `m_kept` lists the block numbers whose layouts
 * must survive between calls to `show`. An edit arrives through `documentChanged`, which renumbers
 * these tables and returns the touched blocks to estimates, so `show` must run again before those
 * are laid out.
 */
#include "app/mail/editor/engine/mail_body_layout.h"

#include <QFontMetricsF>
#include <QElapsedTimer>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>

// The block's text layout is made by QTextBlock::layout() and then kept by
// the document until the block goes; giving it back when a line leaves the
// shown band needs the document's block data.
#include <private/qtextdocument_p.h>

#include <algorithm>
#include <cmath>

namespace mervanta {

namespace mail_body_layout_detail {

// Turns a leading or trailing alignment into a physical side. In right-to-left text the XOR swaps
// the two bits, so AlignLeft becomes AlignRight; centred, justified and absolute alignments pass
// unchanged.
Qt::Alignment visualAlignment(Qt::LayoutDirection direction, Qt::Alignment alignment)
{
    if (!(alignment & Qt::AlignHorizontal_Mask))
        alignment |= Qt::AlignLeft;
    if (!(alignment & Qt::AlignAbsolute) && (alignment & (Qt::AlignLeft | Qt::AlignRight))
        && direction == Qt::RightToLeft)
        alignment ^= (Qt::AlignLeft | Qt::AlignRight);
    return alignment;
}

} // namespace mail_body_layout_detail

// The base class already knows the document here, so `estimate` can read its font and width. The
// entries are filled before setDocumentLayout, since installing a layout makes the document call
// `documentChanged` for its whole text. The document deletes its previous layout at that point.
MailBodyLayout::MailBodyLayout(QTextDocument* document)
    : QAbstractTextDocumentLayout(document)
{
    m_entries.resize(std::max(1, document->blockCount()));
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        m_entries[block.blockNumber()].height = estimate(block);
    document->setDocumentLayout(this);
}

// Reads the pointer straight from the block's data, because QTextBlock::layout() would create a
// layout for the asking. Null means that the block is invalid or holds none; a layout found here
// may still have no lines.
QTextLayout* MailBodyLayout::existingLayout(const QTextBlock& block)
{
    const QTextDocumentPrivate* document = QTextDocumentPrivate::get(block);
    if (!document || !block.isValid())
        return nullptr;
    return document->blockMap().fragment(block.fragmentIndex())->layout;
}

// Deletes the layout and clears the pointer, so that the next QTextBlock::layout() makes a fresh
// one instead of returning freed memory. A block without a layout is fine, but a QTextLayout
// pointer or QTextLine taken from the block earlier must not be used afterwards.
void MailBodyLayout::release(const QTextBlock& block) const
{
    const QTextDocumentPrivate* document = QTextDocumentPrivate::get(block);
    if (!document || !block.isValid())
        return;
    const QTextBlockData* data = document->blockMap().fragment(block.fragmentIndex());
    delete data->layout;
    data->layout = nullptr;
}

double MailBodyLayout::estimate(const QTextBlock& block) const
{
    // The default font supplies the first figures; from then on `layBlock` replaces them with
    // measured ones, so later estimates follow the text actually laid out.
    if (m_lineHeight <= 0) {
        const QFontMetricsF metrics(document()->defaultFont());
        m_lineHeight = std::ceil(metrics.height());
        m_charWidth = std::max(1.0, metrics.averageCharWidth());
    }
    const QTextBlockFormat format = block.blockFormat();
    const double width = std::max(32.0, document()->textWidth() - format.leftMargin() - format.rightMargin());
    const double perLine = std::max(1.0, std::floor(width / m_charWidth));
    // A block's length counts its separator, hence the −1; an empty block still takes one line.
    // With 400 wide and 8 per character, 50 characters fit a line, so 120 characters make 3 lines,
    // or 60 high at a line height of 20 before margins.
    const double lines = std::max(1.0, std::ceil(double(block.length() - 1) / perLine));
    return format.topMargin() + format.bottomMargin() + lines * lineAdvance(block, m_lineHeight);
}

// Applies the block's line height rule to a natural height: 150 % proportional turns 20 into 30,
// while a fixed height ignores the 20. `estimate` and `layBlock` both go through here, so that
// guesses and measurements follow the same rule.
double MailBodyLayout::lineAdvance(const QTextBlock& block, double lineHeight) const
{
    const QTextBlockFormat format = block.blockFormat();
    if (format.lineHeightType() == QTextBlockFormat::SingleHeight)
        return lineHeight;
    return format.lineHeight(lineHeight, 1.0);
}

// Breaks the block into lines at the current text width and returns the height with both vertical
// margins. Line positions are relative to the block's top, so the result stays valid when blocks
// above change; `placeBlock` moves the whole layout later.
double MailBodyLayout::layBlock(const QTextBlock& block, bool record) const
{
    using namespace mail_body_layout_detail;
    QTextDocument* doc = document();
    const QTextBlockFormat format = block.blockFormat();
    const Qt::LayoutDirection direction = block.textDirection();
    QTextOption option = doc->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(direction);
    option.setAlignment(visualAlignment(direction, format.alignment()));

    const double margin = doc->documentMargin();
    const double indent = format.indent() * doc->indentWidth();
    // The indent goes on the side where reading starts: left, or right for right-to-left text.
    const double left = margin + format.leftMargin() + (direction == Qt::RightToLeft ? 0 : indent);
    const double right = margin + format.rightMargin() + (direction == Qt::RightToLeft ? indent : 0);
    // Without a text width the line gets a huge one, so that in practice nothing wraps; the lower
    // bound of 1 keeps margins wider than the document from giving a negative width.
    const double width = std::max(1.0, (doc->textWidth() > 0 ? doc->textWidth() : 1e6) - left - right);

    QTextLayout* layout = block.layout();
    layout->setTextOption(option);
    layout->beginLayout();
    double y = 0;
    bool first = true;
    int characters = 0;
    double widest = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        const double textIndent = first ? format.textIndent() : 0;
        line.setLineWidth(std::max(1.0, width - textIndent));
        // In right-to-left text the first line's indent comes from its reduced width alone, which
        // leaves the gap at the right; moving its left edge too would count the indent twice.
        line.setPosition(QPointF(left + (direction == Qt::RightToLeft ? 0 : textIndent), format.topMargin() + y));
        const double raw = std::ceil(line.ascent() + line.descent() + std::max(0.0, line.leading()));
        y += lineAdvance(block, raw);
        characters += line.textLength();
        widest = std::max(widest, line.naturalTextWidth());
        // The raw height is stored, not the advance, because `estimate` applies `lineAdvance`
        // itself and would otherwise scale it twice.
        if (first && raw > 0)
            m_lineHeight = raw;
        first = false;
    }
    layout->endLayout();
    // Approximates the total text width as the widest line times the line count: 3 lines, the
    // widest 400, with 150 characters give 8 per character. Very short blocks are left out, as a
    // few letters say little about the average.
    if (characters > 8 && widest > 0)
        m_charWidth = std::max(1.0, widest * layout->lineCount() / characters);

    const double height = format.topMargin() + y + format.bottomMargin();
    const int number = block.blockNumber();
    // A temporary layout must not touch the heights: the tops would shift in the middle of a query
    // without the size signals that `show` and `measureAhead` send.
    if (record && number >= 0 && number < int(m_entries.size())) {
        Entry& entry = m_entries[number];
        if (!entry.measured || entry.height != height)
            m_topsDirty = true;
        entry.height = height;
        entry.measured = true;
    }
    return height;
}

void MailBodyLayout::placeBlock(const QTextBlock& block) const
{
    const int number = block.blockNumber();
    QTextLayout* layout = existingLayout(block);
    if (!layout || number < 0 || number >= int(m_entries.size()))
        return;
    updateTops();
    // The layout sits at its block's top left, the margins in its lines,
    // as the scene graph's text nodes place a block's glyphs.
    layout->setPosition(QPointF(0, m_tops[number]));
}

// A layout without lines counts as missing, since asking a block for its layout creates an empty
// one. The block is placed at once because callers read the layout's position. On false the layout
// was already there and must be left alone.
bool MailBodyLayout::layForTheMoment(const QTextBlock& block) const
{
    const QTextLayout* existing = existingLayout(block);
    if (existing && existing->lineCount() > 0)
        return false;
    layBlock(block, false);
    placeBlock(block);
    return true;
}

bool MailBodyLayout::isKept(int number) const
{
    return std::find(m_kept.begin(), m_kept.end(), number) != m_kept.end();
}

// `m_tops` has one element more than `m_entries`, so that m_tops[n + 1] is the bottom of block n,
// also for the last block. With a margin of 4 and heights 20 and 40 it holds 4, 24, 64.
void MailBodyLayout::updateTops() const
{
    if (!m_topsDirty)
        return;
    m_tops.resize(m_entries.size() + 1);
    double y = document()->documentMargin();
    for (size_t i = 0; i < m_entries.size(); ++i) {
        m_tops[i] = y;
        y += m_entries[i].height;
    }
    m_tops[m_entries.size()] = y;
    m_topsDirty = false;
}

int MailBodyLayout::blockAt(double y) const
{
    updateTops();
    // Finds the last top at or above `y`, leaving the closing bottom out of the search. With tops
    // 4, 24 and bottom 64, y = 30 gives block 1 and y = 24 does too; y = 0 would give −1 and is
    // clamped to 0, and a point below the text gives the last block.
    const auto it = std::upper_bound(m_tops.begin(), m_tops.end() - 1, y);
    return std::clamp(int(it - m_tops.begin()) - 1, 0, int(m_entries.size()) - 1);
}

void MailBodyLayout::place() const
{
    for (int number : m_kept)
        placeBlock(document()->findBlockByNumber(number));
}

QSizeF MailBodyLayout::documentSize() const
{
    updateTops();
    const double width = std::max(0.0, document()->textWidth());
    // The tops already start after the upper document margin, so only the lower one is added.
    return {width, m_tops.back() + document()->documentMargin()};
}

QRectF MailBodyLayout::frameBoundingRect(QTextFrame*) const
{
    return {QPointF(0, 0), documentSize()};
}

QRectF MailBodyLayout::blockBoundingRect(const QTextBlock& block) const
{
    const int number = block.blockNumber();
    if (number < 0 || number >= int(m_entries.size()))
        return {};
    updateTops();
    return QRectF(0, m_tops[number], std::max(0.0, document()->textWidth()), m_entries[number].height);
}

// Works from block counts rather than the number of removed characters. If block 3 of 10 is split
// into three, `first` is 3, `last` 5 and `delta` 2: kept block 2 stays, 3 is dropped and 4 becomes
// 6. The entries move the same way, so measured heights outside the change survive.
void MailBodyLayout::documentChanged(int from, int, int charsAdded)
{
    QTextDocument* doc = document();
    const int count = doc->blockCount();
    const QTextBlock firstBlock = doc->findBlock(from);
    const int first = firstBlock.isValid() ? firstBlock.blockNumber() : 0;
    const QTextBlock lastBlock = doc->findBlock(from + charsAdded);
    // The end of the change can lie past the last block, as when the whole document is reported;
    // the last block is then meant.
    const int last = lastBlock.isValid() ? lastBlock.blockNumber() : count - 1;
    const int delta = count - int(m_entries.size());
    // Kept layouts after the change move with their blocks; those inside
    // it are given back (the blocks that went took theirs with them).
    std::vector<int> kept;
    for (int number : m_kept) {
        if (number < first)
            kept.push_back(number);
        else if (number > last - delta)
            kept.push_back(number + delta);
    }
    m_kept = std::move(kept);
    if (delta > 0)
        m_entries.insert(m_entries.begin() + std::min<int>(first + 1, int(m_entries.size())), size_t(delta), Entry());
    else if (delta < 0)
        m_entries.erase(m_entries.begin() + first + 1, m_entries.begin() + first + 1 - delta);
    m_entries.resize(count);
    QTextBlock block = doc->findBlockByNumber(first);
    for (int number = first; number <= last && block.isValid(); ++number, block = block.next()) {
        // The text changed, so both the old lines and the old height are void; the entry falls
        // back to an unmeasured estimate.
        release(block);
        m_entries[number] = {estimate(block), false};
    }
    // Goes back so that `measureAhead` meets the changed blocks again; those still measured are
    // skipped on its way.
    m_nextToMeasure = std::min(m_nextToMeasure, first);
    m_topsDirty = true;
    place();
    emit documentSizeChanged(documentSize());
    emit update();
}

bool MailBodyLayout::show(double top, double bottom)
{
    updateTops();
    const int from = blockAt(top);
    bool changed = false;
    std::vector<int> kept;
    // Laying a line out may change its height, and so where the following
    // lines are: walk down until past the bottom.
    QTextBlock block = document()->findBlockByNumber(from);
    for (int number = from; block.isValid(); ++number, block = block.next()) {
        updateTops();
        if (m_tops[number] > bottom || m_tops[number + 1] < top)
            break;
        const QTextLayout* layout = existingLayout(block);
        // A block may have lines and still be unmeasured, when a query laid it out without
        // recording, so both conditions are checked.
        if (!layout || layout->lineCount() == 0 || !m_entries[number].measured) {
            const double before = m_entries[number].height;
            const bool wasMeasured = m_entries[number].measured;
            layBlock(block, true);
            // A first measurement counts as a change even if the estimate was exact.
            changed = changed || !wasMeasured || before != m_entries[number].height;
        }
        kept.push_back(number);
    }
    // Block numbers are unique in both lists, so equal sizes with no old number missing mean the
    // same set of blocks.
    bool moved = kept.size() != m_kept.size();
    for (int number : m_kept) {
        if (std::find(kept.begin(), kept.end(), number) == kept.end()) {
            release(document()->findBlockByNumber(number));
            moved = true;
        }
    }
    m_kept = std::move(kept);
    // Lines laid out again sit at their tops, and heights that changed
    // move the lines below them.
    place();
    if (changed)
        emit documentSizeChanged(documentSize());
    if (changed || moved)
        emit update();
    return changed;
}

bool MailBodyLayout::measureAhead(qint64 budgetNs)
{
    QElapsedTimer spent;
    spent.start();
    bool changed = false;
    // A line above the shown ones that changed its height moves them.
    bool moved = false;
    const int firstKept = m_kept.empty() ? int(m_entries.size()) : *std::min_element(m_kept.begin(), m_kept.end());
    QTextBlock block = document()->findBlockByNumber(m_nextToMeasure);
    // The clock is read between blocks, so one long block can overrun the budget. The test of
    // `changed` lets one unmeasured block through even with a budget of 0, so repeated calls come
    // to an end.
    while (block.isValid() && (spent.nsecsElapsed() < budgetNs || !changed)) {
        const int number = block.blockNumber();
        if (!m_entries[number].measured) {
            const double before = m_entries[number].height;
            layBlock(block, true);
            changed = true;
            // Only a new height above the first kept block shifts what is shown; further down, the
            // document size is all that changes. With nothing kept, any new height counts as a
            // move.
            moved = moved || (number < firstKept && before != m_entries[number].height);
            if (!isKept(number))
                release(block);
        }
        block = block.next();
        m_nextToMeasure = number + 1;
    }
    if (changed) {
        place();
        emit documentSizeChanged(documentSize());
    }
    if (moved)
        emit update();
    return !allMeasured();
}

// Holds because no block before `m_nextToMeasure` is unmeasured: `measureAhead` advances it past
// measured blocks and `documentChanged` pulls it back. Blocks measured by `show` do not advance
// it, so this can stay false until `measureAhead` has walked over them.
bool MailBodyLayout::allMeasured() const
{
    return m_nextToMeasure >= int(m_entries.size());
}

// Lays nothing out: it filters what the last `show` kept, so a band reaching beyond that one
// yields fewer blocks.
QList<QTextBlock> MailBodyLayout::shownBlocks(double top, double bottom) const
{
    QList<QTextBlock> blocks;
    std::vector<int> numbers = m_kept;
    std::sort(numbers.begin(), numbers.end());
    updateTops();
    for (int number : numbers) {
        if (m_tops[number + 1] < top || m_tops[number] > bottom)
            continue;
        const QTextBlock block = document()->findBlockByNumber(number);
        const QTextLayout* layout = existingLayout(block);
        if (layout && layout->lineCount() > 0)
            blocks.append(block);
    }
    return blocks;
}

// Counts layouts without lines too, and walks the whole document to do so.
int MailBodyLayout::laidOutBlocks() const
{
    int count = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (existingLayout(block))
            ++count;
    }
    return count;
}

// An exact hit returns −1 outside the text, while a fuzzy one takes the nearest block and line.
// The line's cursor is relative to its block, so the block's position is added: 5 in a block
// starting at 100 gives 105.
int MailBodyLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const
{
    updateTops();
    if (accuracy == Qt::ExactHit && (point.y() < m_tops.front() || point.y() >= m_tops.back()))
        return -1;
    const QTextBlock block = document()->findBlockByNumber(blockAt(point.y()));
    if (!block.isValid())
        return -1;
    const bool passing = layForTheMoment(block);
    const QTextLayout* layout = block.layout();
    const QPointF at = point - layout->position();
    int result = -1;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const bool last = i + 1 == layout->lineCount();
        const double bottom = last ? m_tops[block.blockNumber() + 1] - layout->position().y()
                                   : layout->lineAt(i + 1).y();
        // A line reaches down to the next one's top, so the extra space of a larger line height
        // belongs to the line above it; the last line takes whatever is left.
        if (at.y() >= bottom && !last)
            continue;
        if (accuracy == Qt::ExactHit) {
            // The text's span on its line, wherever alignment and direction
            // put it.
            const double start = line.cursorToX(line.textStart());
            const double end = line.cursorToX(line.textStart() + line.textLength());
            // In right-to-left text the start lies to the right of the end, hence the minimum and
            // maximum.
            if (at.y() < line.y() || at.y() > line.y() + line.height() || at.x() < std::min(start, end)
                || at.x() > std::max(start, end))
                break;
            result = block.position() + line.xToCursor(at.x(), QTextLine::CursorOnCharacter);
        } else {
            result = block.position() + line.xToCursor(at.x());
        }
        break;
    }
    // Must come after the last use of `layout` and its lines, which this deletes.
    if (passing)
        release(block);
    return result;
}

void MailBodyLayout::releaseUnlessShown(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    if (block.isValid() && !isKept(block.blockNumber()))
        release(block);
}

// An exact hit names the character under the point, so the fragment containing it decides; for
// plain text its href is empty. `hitTest` has given back any temporary layout by then, and the
// fragments come from the document itself.
QString MailBodyLayout::linkAt(const QPointF& point) const
{
    const int position = hitTest(point, Qt::ExactHit);
    if (position < 0)
        return {};
    const QTextBlock block = document()->findBlock(position);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.contains(position))
            return fragment.charFormat().anchorHref();
    }
    return {};
}

QRectF MailBodyLayout::caretRect(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return {};
    const bool passing = layForTheMoment(block);
    const QTextLayout* layout = block.layout();
    // The offset may equal the text's length, which is the caret after the last character. The
    // rectangle is copied out before the release, since the line reads from the layout.
    const int offset = position - block.position();
    const QTextLine line = layout->lineForTextPosition(offset);
    QRectF rect;
    if (line.isValid()) {
        const QPointF origin = layout->position();
        rect = QRectF(origin.x() + line.cursorToX(offset), origin.y() + line.y(), 1, line.height());
    }
    if (passing)
        release(block);
    return rect;
}

QRectF MailBodyLayout::firstLineRect(const QTextBlock& block) const
{
    const QTextLayout* layout = existingLayout(block);
    if (layout && layout->lineCount() > 0) {
        const QTextLine line = layout->lineAt(0);
        const QPointF origin = layout->position();
        return QRectF(origin.x() + line.x(), origin.y() + line.y(), line.width(), line.height());
    }
    const QRectF box = blockBoundingRect(block);
    const QTextBlockFormat format = block.blockFormat();
    const double margin = document()->documentMargin();
    const double left = margin + format.leftMargin();
    // Keeps the width from going negative when the margins exceed the text width. At 400 wide,
    // with a document margin of 4 and a left margin of 20, the line runs from 24 to 396.
    const double right = std::max(left, box.right() - margin - format.rightMargin());
    return QRectF(left, box.top() + format.topMargin(), right - left,
                  std::min(box.height(), m_lineHeight > 0 ? m_lineHeight : box.height()));
}

} // namespace mervanta

#include "moc_mail_body_layout.cpp"
