#pragma once

// Editing the inline images of a mail document: resizing with the corner
// handle, moving by drag and drop within the same document, and removing.

#include "app/mail/editor/engine/mail_inline_images.h"

#include <optional>

namespace mervanta {

inline constexpr double mailImageMinimumWidth = 32;

// The preview width while the handle is dragged `delta` pixels (negated in
// a right-to-left editor), between 32 and the larger of 32 and `largest`.
double mailImageResizePreview(double startWidth, double delta, double largest, bool rightToLeft);
// The change that stores a resize when the handle is released: the
// embed at `offset` gets "width" = round(preview) as text; none when the
// rounded width is the rounded start width or `offset` holds no embed.
std::optional<MailDelta> mailImageResize(const MailDelta& document, qsizetype offset, double startWidth,
                                         double preview);

// The change that moves the embed at `offset` to the text position
// `target`, and the caret after it, right behind the moved image. An embed
// alone on its line moves with its line end; the line before the drop point
// keeps its attributes and the embed its own ("width"). None when the drop
// changes nothing (onto the image itself or right behind it) or `offset`
// holds no embed.
std::optional<MailDocumentEdit> mailImageMove(const MailDelta& document, qsizetype offset, qsizetype target);

// The change that removes the embed at `offset` (none when there is none).
std::optional<MailDelta> mailEmbedRemoval(const MailDelta& document, qsizetype offset);

} // namespace mervanta
