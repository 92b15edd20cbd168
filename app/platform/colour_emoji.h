#pragma once

#include <QString>
#include <QStringList>

namespace mervanta {

// The platform's font of colour emoji.
QString colourEmojiFamily();

// Makes text in any of `families` draw a character that family lacks with
// the colour emoji font before any other font. Qt 6.4 otherwise takes the
// first installed font that has the character, and common text fonts carry
// monochrome faces of many emoji (DejaVu Sans has the faces and the heart),
// so a row of reactions mixed colour and outline glyphs. A name that stands
// for another family is left alone. Call it once the application object
// exists and before the first text is laid out.
void preferColourEmoji(const QStringList& families);

} // namespace mervanta
