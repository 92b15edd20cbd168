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

// The words tesseract reads in `area` of `image` (all of it when empty),
// with their boxes in the image's coordinates. The part is enlarged three
// times first: interface text is small for it.
inline QList<Word> readWords(const QImage& image, const QString& scratch, QRect area = {})
{
    constexpr int scale = 3;
    if (area.isNull())
        area = image.rect();
    area = area.intersected(image.rect());
    QImage part = image.copy(area).convertToFormat(QImage::Format_Grayscale8);
    part.setColorSpace(QColorSpace());
    const QImage large = part.scaled(part.size() * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!large.save(scratch))
        return {};
    QProcess ocr;
    // One thread: the machine's cores are shared with other test runs.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    ocr.setProcessEnvironment(env);
    ocr.start(QStringLiteral("tesseract"), {scratch, QStringLiteral("stdout"), QStringLiteral("--psm"),
                                            QStringLiteral("11"), QStringLiteral("tsv")});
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
        const QRect box(area.x() + fields[6].toInt() / scale, area.y() + fields[7].toInt() / scale,
                        fields[8].toInt() / scale, fields[9].toInt() / scale);
        words.append({fields[11].trimmed(), box});
    }
    return words;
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
