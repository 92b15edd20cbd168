/*
 * Computes rectangles for a recipient row and for the wrapped items inside its field, and the size
 * limits of the suggestion list, from the sizes passed in and without keeping state. Both layout
 * functions measure and place from left to right, then pass each rectangle through mirrored, so
 * the direction never affects the measuring. In a row, the shape of the actions and the height of
 * the field depend on each other, which is settled by at most two measurements of the field.
 */
#include "app/mail/recipients/engine/mail_recipient_layout.h"

#include <algorithm>

namespace mervanta {

namespace mail_recipient_layout_detail {

// Reflects a rectangle within the given width and keeps its size and vertical place. In a width of
// 100, a rectangle at 10 that is 30 wide moves to 60.
QRectF mirrored(const QRectF& rect, qreal width, bool rightToLeft)
{
    if (!rightToLeft)
        return rect;
    return QRectF(width - rect.x() - rect.width(), rect.y(), rect.width(), rect.height());
}

} // namespace mail_recipient_layout_detail

MailRecipientRowLayout layoutMailRecipientRow(const MailRecipientRowInput& input)
{
    using mail_recipient_layout_detail::mirrored;
    const qreal width = std::max<qreal>(0, input.width);
    // A missing callback counts as height 0, and a negative answer is raised to 0.
    const auto fieldHeight = [&input](qreal fieldWidth) {
        return input.fieldHeight ? std::max<qreal>(0, input.fieldHeight(fieldWidth)) : 0;
    };

    QList<QSizeF> actions;
    actions.reserve(input.actions.size());
    qreal widest = 0;
    qreal columnHeight = 0;
    qreal lineWidth = 0;
    qreal tallest = 0;
    // Gathers the measures of both shapes in one pass: a column needs widest by columnHeight, a
    // single line needs lineWidth by tallest.
    for (const QSizeF& natural : input.actions) {
        const QSizeF size(std::clamp<qreal>(natural.width(), 0, width),
                          std::clamp<qreal>(natural.height(), 0, kMailRecipientActionMaxHeight));
        actions.append(size);
        widest = std::max(widest, size.width());
        columnHeight += size.height();
        lineWidth += size.width();
        tallest = std::max(tallest, size.height());
    }

    const QSizeF label = input.label;
    // The column is tried first, as it takes the least width from the field. Two actions of 40 by
    // 40 stack once the field is at least 80 high.
    qreal fieldWidth = std::max<qreal>(0, width - label.width() - widest);
    qreal fieldH = fieldHeight(fieldWidth);
    const bool stacked = actions.size() >= 2 && fieldH >= columnHeight;
    // A line of several actions leaves the field less width, so its height is asked for again. The
    // shape is not reconsidered, even if the narrower field now reaches the column's height, so it
    // cannot flip back and forth.
    if (!stacked && lineWidth != widest) {
        fieldWidth = std::max<qreal>(0, width - label.width() - lineWidth);
        fieldH = fieldHeight(fieldWidth);
    }

    const qreal actionsHeight = stacked ? columnHeight : tallest;
    qreal height = std::max({label.height(), fieldH, actionsHeight});
    // The minimum is applied last and wins over a smaller maximum.
    height = std::max(input.minHeight, std::min(input.maxHeight, height));

    MailRecipientRowLayout layout;
    layout.size = QSizeF(width, height);
    layout.stacked = stacked;
    layout.label = mirrored(QRectF(QPointF(0, 0), label), width, input.rightToLeft);
    layout.field = mirrored(QRectF(label.width(), 0, fieldWidth, fieldH), width, input.rightToLeft);
    layout.actions.resize(actions.size());
    if (stacked) {
        qreal y = (height - columnHeight) / 2;
        for (qsizetype i = 0; i < actions.size(); ++i) {
            const QSizeF& size = actions.at(i);
            // Narrower actions are centred within the width of the widest one.
            const QRectF rect(width - widest + (widest - size.width()) / 2, y, size.width(), size.height());
            layout.actions[i] = mirrored(rect, width, input.rightToLeft);
            y += size.height();
        }
    } else {
        qreal x = width - lineWidth;
        const auto place = [&](qsizetype i) {
            const QSizeF& size = actions.at(i);
            const QRectF rect(x, (height - size.height()) / 2, size.width(), size.height());
            layout.actions[i] = mirrored(rect, width, input.rightToLeft);
            x += size.width();
        };
        // Three actions appear in the order 1, 2, 0, with the first at the end edge. Each
        // rectangle is still stored under its own index, so the caller's order holds.
        for (qsizetype i = 1; i < actions.size(); ++i)
            place(i);
        if (!actions.isEmpty())
            place(0);
    }
    return layout;
}

MailRecipientFlowLayout layoutMailRecipientFlow(const QList<QSizeF>& items, qreal width, bool rightToLeft)
{
    using mail_recipient_layout_detail::mirrored;
    width = std::max<qreal>(0, width);
    MailRecipientFlowLayout layout;
    if (items.isEmpty())
        return layout;
    const qreal chipLimit = std::min(width, kMailRecipientChipMaxWidth);
    const qsizetype last = items.size() - 1;

    QList<QSizeF> sizes;
    sizes.reserve(items.size());
    for (qsizetype i = 0; i < last; ++i)
        sizes.append(QSizeF(std::clamp<qreal>(items.at(i).width(), 0, chipLimit), items.at(i).height()));
    // The input's own width is not read, only its height.
    const qreal inputWidth = last == 0 ? width : std::min(width, kMailRecipientInputMaxWidth);
    sizes.append(QSizeF(inputWidth, items.at(last).height()));

    // Lines first, then each item centred across its line.
    layout.items.resize(sizes.size());
    qreal y = 0;
    qsizetype start = 0;
    while (start < sizes.size()) {
        qsizetype end = start;
        qreal x = 0;
        qreal lineHeight = 0;
        while (end < sizes.size()) {
            const qreal w = sizes.at(end).width();
            // The first item of a line is taken without this test, so every line holds at least
            // one item and the outer loop ends. In a width of 300, chips of 140 and 150 share a
            // line (296 with the gap), while two of 150 need 306 and wrap.
            if (end > start && x + kMailRecipientSpacing + w > width)
                break;
            x += (end > start ? kMailRecipientSpacing : 0) + w;
            lineHeight = std::max(lineHeight, sizes.at(end).height());
            ++end;
        }
        qreal at = 0;
        for (qsizetype i = start; i < end; ++i) {
            const QSizeF& size = sizes.at(i);
            const QRectF rect(at, y + (lineHeight - size.height()) / 2, size.width(), size.height());
            layout.items[i] = mirrored(rect, width, rightToLeft);
            at += size.width() + kMailRecipientSpacing;
        }
        y += lineHeight;
        start = end;
        // The gap is added only between lines, so the height has none after the last.
        if (start < sizes.size())
            y += kMailRecipientSpacing;
    }
    layout.height = y;
    return layout;
}

qreal mailSuggestionListWidth(std::optional<qreal> fieldWidth, std::optional<qreal> spanToRowEnd)
{
    if (!fieldWidth)
        return kMailSuggestionMaxWidth;
    if (!spanToRowEnd)
        return *fieldWidth;
    // A field 200 wide with a span of 500 gets a list of 360, and a field 400 wide keeps 400.
    return std::max(*fieldWidth, std::min(*spanToRowEnd, kMailSuggestionMaxWidth));
}

qreal mailSuggestionListHeight(qreal contentHeight, qreal available)
{
    // Negative room below the field gives a height of 0.
    return std::max<qreal>(0, std::min({contentHeight, available, kMailSuggestionMaxHeight}));
}

} // namespace mervanta
