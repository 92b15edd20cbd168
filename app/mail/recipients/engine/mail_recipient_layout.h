#pragma once

// The geometry of the composer's recipient rows as pure functions: the row
// (label, address field, actions inline or stacked, mirrored right to
// left), the wrap of chips and input inside the field, and the size of the
// suggestion list under a field. The row and flow items only feed these
// with their children's sizes and place the children where they say.

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <limits>
#include <optional>

namespace mervanta {

// Every action is laid out at most this high.
inline constexpr qreal kMailRecipientActionMaxHeight = 40;
// The suggestion list's largest width and height.
inline constexpr qreal kMailSuggestionMaxWidth = 360;
inline constexpr qreal kMailSuggestionMaxHeight = 280;
// Chips and the input inside a field.
inline constexpr qreal kMailRecipientSpacing = 6;
inline constexpr qreal kMailRecipientChipMaxWidth = 340;
inline constexpr qreal kMailRecipientInputMaxWidth = 240;

struct MailRecipientRowInput {
    // The row's width and the height range it may take.
    qreal width = 0;
    qreal minHeight = 0;
    qreal maxHeight = std::numeric_limits<qreal>::infinity();
    QSizeF label;
    // The first action, then the further ones; their natural sizes.
    QList<QSizeF> actions;
    // The field's height at a given width.
    std::function<qreal(qreal)> fieldHeight;
    bool rightToLeft = false;
};

struct MailRecipientRowLayout {
    QSizeF size;
    QRectF label;
    QRectF field;
    // In the order of `MailRecipientRowInput::actions`.
    QList<QRectF> actions;
    bool stacked = false;
};

// Lays a row out: the field after the label at the top, the actions at the
// end edge, in a centred column (first action on top) once there are two
// or more and the field is as high as the column, else on one line with
// the first action last. Right to left mirrors every horizontal position.
MailRecipientRowLayout layoutMailRecipientRow(const MailRecipientRowInput& input);

struct MailRecipientFlowLayout {
    QList<QRectF> items;
    qreal height = 0;
};

// The chips and the input (the last item) of a field of `width`, wrapped
// with `kMailRecipientSpacing` between them, each line's items centred
// across the line. A chip is at most min(width, 340) wide; the input takes
// the whole width when it stands alone, else at most 240.
MailRecipientFlowLayout layoutMailRecipientFlow(const QList<QSizeF>& items, qreal width, bool rightToLeft = false);

// The suggestion list's width: the field's when the field is not inside a
// row, 360 when the field is not laid out, else the span from the field's
// start edge to the row's end edge, at most 360 but never below the
// field's width.
qreal mailSuggestionListWidth(std::optional<qreal> fieldWidth, std::optional<qreal> spanToRowEnd);

// The list's height: its entries' height, at most the room below the field
// and at most 280.
qreal mailSuggestionListHeight(qreal contentHeight, qreal available);

} // namespace mervanta
