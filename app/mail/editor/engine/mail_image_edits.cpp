/*
 * Turns resizing, moving and removing an embed into changes against a document, without applying
 * them. Each change is written in positions of the document as passed in, where an embed takes up
 * one position just as a character does. The functions that build a change check through embedAt
 * that the offset holds an embed, and give none otherwise.
 */
#include "app/mail/editor/engine/mail_image_edits.h"

#include "app/mail/editor/engine/mail_text_assist_tracker.h"
#include "app/mail/editor/engine/mail_text_document.h"

#include <algorithm>
#include <cmath>

namespace mervanta {

namespace mail_image_edits_detail {

std::optional<MailDeltaOp> embedAt(const MailDelta& document, qsizetype offset)
{
    const MailDelta piece = mailDeltaSlice(document, offset, offset + 1);
    if (piece.ops().size() != 1 || !piece.ops().constFirst().isEmbed())
        return std::nullopt;
    return piece.ops().constFirst();
}

// The attributes of the line that holds `position`: those of the next "\n".
QJsonObject lineAttributesAt(const MailDelta& document, qsizetype position)
{
    qsizetype at = 0;
    for (const MailDeltaOp& op : document.ops()) {
        const qsizetype length = op.length();
        // Embeds hold no line end but still count towards the position. In ops after the one that
        // holds `position` the search starts at 0, so a line end further on is found.
        if (!op.isEmbed() && at + length > position) {
            const qsizetype newline = op.text.indexOf(u'\n', std::max<qsizetype>(0, position - at));
            if (newline >= 0)
                return op.attributes;
        }
        at += length;
    }
    return {};
}

} // namespace mail_image_edits_detail

double mailImageResizePreview(double startWidth, double delta, double largest, bool rightToLeft)
{
    // std::clamp needs a lower bound that is not above the upper one, which a `largest` under 32
    // would break.
    const double top = std::max(mailImageMinimumWidth, largest);
    return std::clamp(startWidth + (rightToLeft ? -delta : delta), mailImageMinimumWidth, top);
}

std::optional<MailDelta> mailImageResize(const MailDelta& document, qsizetype offset, double startWidth,
                                         double preview)
{
    if (std::lround(preview) == std::lround(startWidth) || !mail_image_edits_detail::embedAt(document, offset))
        return std::nullopt;
    MailDelta change;
    change.retain(offset);
    change.retain(1, {{QStringLiteral("width"), QString::number(std::lround(preview))}});
    return change;
}

std::optional<MailDocumentEdit> mailImageMove(const MailDelta& document, qsizetype offset, qsizetype target)
{
    using namespace mail_image_edits_detail;
    const std::optional<MailDeltaOp> embed = embedAt(document, offset);
    if (!embed)
        return std::nullopt;
    const QString text = mailDocumentText(document);
    const qsizetype length = text.size();
    const bool aloneOnLine = (offset == 0 || text.at(offset - 1) == u'\n') && offset + 1 < length
                             && text.at(offset + 1) == u'\n';
    // An embed alone on its line takes the line end along, so no empty line stays behind; the
    // document's last line end is left in place.
    const qsizetype span = aloneOnLine && offset + 2 < length ? 2 : 1;
    target = std::clamp<qsizetype>(target, 0, length - 1);
    if (target >= offset && target <= offset + span)
        return std::nullopt;

    const bool breakBefore = target >= 1 && text.at(target - 1) != u'\n';
    const bool breakAfter = text.at(target) != u'\n';
    const QJsonObject line = lineAttributesAt(document, target);

    MailDelta placement;
    // Line attributes sit on the line end, so the break that splits a line gets a copy of them and
    // the part before the drop keeps its format.
    if (breakBefore)
        placement.insert(QStringLiteral("\n"), line);
    placement.insertEmbed(embed->embed, embed->attributes);
    if (breakAfter)
        placement.insert(QStringLiteral("\n"));

    MailDelta change;
    if (target < offset) {
        change.retain(target);
        for (const MailDeltaOp& op : placement.ops())
            change.push(op);
        change.retain(offset - target);
        change.remove(span);
    } else {
        change.retain(offset);
        change.remove(span);
        change.retain(target - offset - span);
        for (const MailDeltaOp& op : placement.ops())
            change.push(op);
        // The removed characters lay before the drop point, so the caret moves back by them. In
        // "ab\nX\ncd\n" with the embed X at 3 dropped at 6, span is 2, the text becomes
        // "ab\nc\nX\nd\n" and the caret is 6 - 2 + 1 + 1 = 6.
        target -= span;
    }
    return MailDocumentEdit{change, target + 1 + (breakBefore ? 1 : 0)};
}

std::optional<MailDelta> mailEmbedRemoval(const MailDelta& document, qsizetype offset)
{
    if (!mail_image_edits_detail::embedAt(document, offset))
        return std::nullopt;
    // The line end stays, even when that leaves an empty line.
    return MailDelta().retain(offset).remove(1);
}

} // namespace mervanta
