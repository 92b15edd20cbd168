#pragma once

#include <QColorSpace>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>

#include <optional>

// Reading a window's text as a person reads it: the words tesseract finds in
// a screenshot, with their places.

struct Word {
    QString text;
    QRect box;
};

// What tesseract read in parts of screenshots, for the last few parts: a
// part equal to one of them, pixel for pixel, reads the same again (tesseract
// runs on one thread and gives the same words for the same picture). Tests
// read the window over and over until something shows or stands still, and
// a window that waits does not change between readings: those readings cost
// a comparison instead of a run of about a second of tesseract.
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
// times first: interface text is small for it. `scratch` gets the enlarged
// part when tesseract reads it (not when the same part was read before),
// always as a BMP whatever its name: Qt writes a BMP in a tenth of the time
// of a PNG (about 25 ms against 250), and tesseract reads the same words
// from either (not from a PGM, which carries no resolution).
// `pageMode` is tesseract's page segmentation: 11, sparse text, suits
// scattered labels; 6, one block of text, also reads text inside a drawn
// frame, which sparse reading loses.
inline QList<Word> readWords(const QImage& image, const QString& scratch, QRect area = {}, int pageMode = 11)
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
    if (!large.save(scratch, "BMP"))
        return {};
    QProcess ocr;
    // One thread: the machine's cores are shared with other test runs.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    ocr.setProcessEnvironment(env);
    ocr.start(QStringLiteral("tesseract"), {scratch, QStringLiteral("stdout"), QStringLiteral("--psm"),
                                            QString::number(pageMode), QStringLiteral("tsv")});
    if (!ocr.waitForFinished(120000)) {
        ocr.kill();
        ocr.waitForFinished(5000);
        return {};
    }
    QList<Word> words;
    const QStringList lines = QString::fromUtf8(ocr.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString& line : lines.mid(1)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() < 12 || fields[11].trimmed().isEmpty())
            continue;
        const QRect box(fields[6].toInt() / scale, fields[7].toInt() / scale, fields[8].toInt() / scale,
                        fields[9].toInt() / scale);
        words.append({fields[11].trimmed(), box});
    }
    // Only a complete reading is kept: a failed run is made again next time.
    if (ocr.exitStatus() == QProcess::NormalExit && ocr.exitCode() == 0) {
        parts.prepend({part, pageMode, words});
        if (parts.size() > kept)
            parts.removeLast();
    }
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
