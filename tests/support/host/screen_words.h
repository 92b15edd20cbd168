#pragma once

#include "tests/support/host/screen_reader.h"

#include <QColorSpace>
#include <QImage>
#include <QRect>
#include <QString>

#include <optional>

// Reading a window's text as a person reads it: the words tesseract finds in
// a screenshot, with their places (Word, in screen_reader.h).

// What tesseract read in parts of screenshots, for the last few parts: a
// part equal to one of them, pixel for pixel, reads the same again (tesseract
// runs on one thread and gives the same words for the same picture). Tests
// read the window over and over until something shows or stands still, and
// a window that waits does not change between readings: those readings cost
// a comparison instead of a recognition of a fraction of a second.
struct ReadPart {
    QImage part;
    int pageMode;
    QList<Word> words; // boxes in the part's coordinates
};
inline QList<ReadPart>& readParts()
{
    static QList<ReadPart> parts;
    return parts;
}

// The words tesseract reads in `area` of `image` (all of it when empty),
// with their boxes in the image's coordinates. The part is enlarged three
// times first: interface text is small for it.
// `pageMode` is tesseract's page segmentation: 11, sparse text, suits
// scattered labels; 6, one block of text, also reads text inside a drawn
// frame, which sparse reading loses.
inline QList<Word> readWords(const QImage& image, QRect area = {}, int pageMode = 11)
{
    constexpr int scale = 3;
    constexpr qsizetype kept = 12;
    if (area.isNull())
        area = image.rect();
    area = area.intersected(image.rect());
    QImage part = image.copy(area).convertToFormat(QImage::Format_Grayscale8);
    part.setColorSpace(QColorSpace());
    const auto inImage = [&](QList<Word> words) {
        for (Word& word : words)
            word.box.translate(area.topLeft());
        return words;
    };
    QList<ReadPart>& parts = readParts();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i].pageMode == pageMode && parts[i].part == part) {
            parts.move(i, 0);
            return inImage(parts.first().words);
        }
    }
    const QImage large = part.scaled(part.size() * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const std::optional<QList<Word>> read = screen_reader::words(large, pageMode);
    // Only a complete reading is kept: a failed one is made again next time.
    if (!read)
        return {};
    QList<Word> words = *read;
    for (Word& word : words)
        word.box = QRect(word.box.x() / scale, word.box.y() / scale, word.box.width() / scale,
                         word.box.height() / scale);
    parts.prepend({part, pageMode, words});
    if (parts.size() > kept)
        parts.removeLast();
    return inImage(words);
}

inline QString wordsText(const QList<Word>& words)
{
    QStringList all;
    for (const Word& word : words)
        all << word.text;
    return all.join(QLatin1Char(' '));
}

// The first word equal to `text`, in any letter case (buttons show their
// labels in capitals).
inline std::optional<Word> findWord(const QList<Word>& words, const QString& text)
{
    for (const Word& word : words) {
        if (word.text.compare(text, Qt::CaseInsensitive) == 0)
            return word;
    }
    return std::nullopt;
}
