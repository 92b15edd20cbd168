#include "tests/support/host/screen_reader.h"

#include <QLatin1String>
#include <QStringList>
#include <QtGlobal>

#include <tesseract/baseapi.h>

#include <memory>

namespace screen_reader {
namespace {

// The resolution, in pixels per inch, that tesseract's command finds in a
// BMP of `image` saved by Qt: Qt writes the image's dots per metre (72 dpi
// when it has none) and Leptonica turns them into whole pixels per inch.
// Tesseract lays a page out by its resolution (a credible one is used as
// it is, another replaced by an estimate from the text's height), so the
// same figure gives the same words and boxes as the command.
int resolution(const QImage& image)
{
    const int perMetre = image.dotsPerMeterY() != 0 ? image.dotsPerMeterY() : 2834;
    return static_cast<int>(static_cast<float>(perMetre) / 39.37f + 0.5f);
}

// The engine, made the first time it is needed and ended at the process's
// exit (before tesseract's own caches, made during its start, which would
// otherwise report the dictionaries it still holds). Null when the English
// data could not be loaded.
tesseract::TessBaseAPI* engine()
{
    static const std::unique_ptr<tesseract::TessBaseAPI> made = []() -> std::unique_ptr<tesseract::TessBaseAPI> {
        auto api = std::make_unique<tesseract::TessBaseAPI>();
        // The default data folder and engine mode, as the command uses them.
        if (api->Init(nullptr, "eng") != 0) {
            qWarning("tesseract could not load its English data (eng.traineddata): nothing is read");
            return nullptr;
        }
        // OpenMP took its thread limit from the environment when the library
        // loaded; the tests' environment has it (see tests/host).
        if (qEnvironmentVariable("OMP_THREAD_LIMIT") != QLatin1String("1"))
            qWarning("OMP_THREAD_LIMIT is not 1: tesseract reads on several threads");
        // Its notes on each page (resolution estimates, statistics) went to
        // the command's error output, which nobody read.
        api->SetVariable("debug_file", "/dev/null");
        return api;
    }();
    return made.get();
}

// Recognises `image` in the engine with `pageMode`; false when it failed.
bool recognise(tesseract::TessBaseAPI& api, const QImage& image, int pageMode)
{
    if (image.isNull() || image.format() != QImage::Format_Grayscale8)
        return false;
    api.SetPageSegMode(static_cast<tesseract::PageSegMode>(pageMode));
    // One byte a pixel; the image's lines are padded to 4 bytes.
    api.SetImage(image.constBits(), image.width(), image.height(), 1, static_cast<int>(image.bytesPerLine()));
    api.SetSourceResolution(resolution(image));
    return api.Recognize(nullptr) == 0;
}

} // namespace

std::optional<QList<Word>> words(const QImage& image, int pageMode)
{
    tesseract::TessBaseAPI* api = engine();
    if (api == nullptr || !recognise(*api, image, pageMode))
        return std::nullopt;
    // The words as the command's tab-separated output gives them: a row per
    // item of the page, the word rows with their text in the twelfth field.
    const std::unique_ptr<char[]> tsv(api->GetTSVText(0));
    api->Clear();
    if (!tsv)
        return std::nullopt;
    QList<Word> read;
    const QStringList lines = QString::fromUtf8(tsv.get()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() < 12 || fields[11].trimmed().isEmpty())
            continue;
        read.append({fields[11].trimmed(),
                     QRect(fields[6].toInt(), fields[7].toInt(), fields[8].toInt(), fields[9].toInt())});
    }
    return read;
}

std::optional<QString> text(const QImage& image, int pageMode)
{
    tesseract::TessBaseAPI* api = engine();
    if (api == nullptr || !recognise(*api, image, pageMode))
        return std::nullopt;
    const std::unique_ptr<char[]> utf8(api->GetUTF8Text());
    api->Clear();
    if (!utf8)
        return std::nullopt;
    return QString::fromUtf8(utf8.get());
}

} // namespace screen_reader
