#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <optional>

// Text recognition for the end-to-end runs: one tesseract engine per test
// process, loaded with its English data the first time a test reads and
// kept for the rest of the run, so that each reading costs the recognition
// alone and not a fresh start of tesseract with its language data.
// Everything is read as tesseract's command reads a BMP of the same pixels:
// the same engine, data and resolution, so the words and their boxes are the
// ones the command gives.

// A word read off a screenshot, with its box.
struct Word {
    QString text;
    QRect box;
};

namespace screen_reader {

// The words in `image` (a grayscale picture, read as it is) with their boxes
// in the image's pixels, in tesseract's order; nothing when it could not be
// read (no English data, or an image tesseract refuses). `pageMode` is
// tesseract's page segmentation mode (11 sparse text, 6 one block, 7 one
// line).
std::optional<QList<Word>> words(const QImage& image, int pageMode);

// The text of `image` (a grayscale picture) as tesseract writes it, lines
// ending in a line feed; nothing when it could not be read.
std::optional<QString> text(const QImage& image, int pageMode);

} // namespace screen_reader
