#include "tests/support/host/host_process.h"
#include "tests/support/host/screen_colours.h"
#include "tests/support/host/screen_words.h"
#include "tests/support/host/two_user_windows.h"
#include "tests/support/host/wide_layout.h"
#include "tests/support/host/x_display.h"

#include <QBuffer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtTest>

#include <functional>
#include <optional>

using namespace wide_layout;

namespace {

// The chat, and the viewers it opens, fill the main pane.
constexpr int kPaneLeft = kSidePanelWidth;

// A viewer's top row, 16 in from the pane's top left corner: buttons 44
// wide, 15 apart (Back, Open externally, Print for a PDF, Export, Share).
QPoint viewerButton(int index)
{
    return {kPaneLeft + 16 + 22 + index * (44 + 15), 16 + 22};
}

// The picture: magenta in blocks of 16 pixels of varying shade (JPEG keeps
// them).
QImage magentaBlocks(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(11);
    for (int by = 0; by < height; by += 16) {
        for (int bx = 0; bx < width; bx += 16) {
            const QRgb shade = qRgb(190 + random.bounded(60), random.bounded(40), 190 + random.bounded(60));
            for (int y = by; y < std::min(by + 16, height); ++y) {
                for (int x = bx; x < std::min(bx + 16, width); ++x)
                    image.setPixel(x, y, shade);
            }
        }
    }
    return image;
}

// The document: one A4 page, white with a large cyan rectangle on it (an
// uncompressed PDF written out here, with its cross-reference table).
bool isCyan(const QColor& colour)
{
    return colour.red() < 80 && colour.green() > 150 && colour.blue() > 150;
}
QByteArray cyanPdf()
{
    const QByteArray content = "0 0.8 0.8 rg 60 80 475 680 re f\n";
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// The red of the document icon in a file bubble.
bool isIconRed(const QColor& colour)
{
    return colour.red() > 170 && colour.green() < 80 && colour.blue() < 80;
}

// The report: three A4 pages, each white under a title band across its
// top, green on the first page, blue on the second and yellow on the third
// (drawn by Qt's PDF writer, compressed as PDF files usually are; no text,
// which would need the fonts of a GUI application).
bool isTitleGreen(const QColor& colour)
{
    return colour.red() < 80 && colour.green() > 120 && colour.blue() < 80;
}
bool isTitleYellow(const QColor& colour)
{
    return colour.red() > 200 && colour.green() > 180 && colour.blue() < 80;
}
QByteArray threePagePdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setTitle(QStringLiteral("Quarterly report"));
    QPainter painter(&writer);
    const QList<QColor> titles = {QColor(0, 160, 0), QColor(0, 60, 200), QColor(250, 220, 0)};
    for (qsizetype page = 0; page < titles.size(); ++page) {
        if (page > 0)
            writer.newPage();
        painter.fillRect(QRect(0, 0, writer.width(), writer.height() / 12), titles[page]);
    }
    painter.end();
    return bytes;
}

// The top band of the main pane, under the viewer's row of buttons: where
// a page shown from its top has its title.
QRect topBand(const QSize& window)
{
    const QRect pane = mainPane(window);
    return {pane.left(), 60, pane.width(), pane.height() / 4};
}

// The PDF viewer shows the first page: the pane holds the page's white
// and much of its cyan (the page fills the pane's width, so the viewer's
// black shows only below it).
bool pdfShown(const QImage& frame)
{
    if (frame.isNull())
        return false;
    const QRect pane = mainPane(frame.size());
    const int white =
        pixelsIn(frame, pane, [](const QColor& c) { return c.red() > 240 && c.green() > 240 && c.blue() > 240; }).count;
    return pixelsIn(frame, pane, isCyan).count > 20000 && white > 2000;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// A PDF and a JPEG sent from one window reach the other and open in its
// viewers, as new users would do it: both programs run, each in a window of
// its own display; Ann drops both files on her chat with Ben (a small X
// client drags them over the X drag-and-drop protocol) and presses Send;
// in Ben's window a tap on the picture opens the image viewer showing it and
// a tap on the document opens the PDF viewer showing its first page; Export
// in each viewer writes a copy equal to the file Ann sent, byte for byte;
// after its export Escape closes the export's success sheet over the image
// viewer and leaves the viewer, which the next Escape closes; the PDF viewer
// closes with its Back button. A document of several pages opens at the
// top of its first page and scrolls to its last.
class TestHostMediaE2e : public TwoUserTest {
    Q_OBJECT

    // Ann drops `files` on her chat (shown in `ann`; a small X client drags
    // them over the X drag-and-drop protocol); they wait staged until she
    // presses Send (the panel's orange button), pressed again only while the
    // send is not logged; then all of them are sent.
    void sendFiles(const QProcessEnvironment& annEnv, Window& ann, HostProcess& annApp, const QStringList& files)
    {
        const QString dropped =
            dropOnChat(QStringLiteral(MERVANTA_XDND_DRAG_SOURCE), annEnv, ann, shot("ann-chat"), files);
        QVERIFY2(dropped.isEmpty(), qPrintable(dropped));
        QVERIFY2(!annApp.waitForEvent(QStringLiteral("drop_perform|chat|")).isEmpty(), annApp.output().constData());
        const EventMark sending(annApp);
        QVERIFY2(pressStagedSend(ann, shot("ann-staged"),
                                 [&] { return !sending.waitFor({"file_list_send|file_list_popup|"}, 5000).isEmpty(); }),
                 annApp.output().constData());
        QVERIFY2(!sending.waitFor({"attachment_sent|", "\"count\":" + QString::number(files.size())}, 60000).isEmpty(),
                 qPrintable(sending.since()));
    }

    // Export in the viewer that shows (its button at `index` of the top
    // row), pressed again only while `event` is not logged; then Confirm
    // under the export warning, until the copy in Ben's Downloads folder
    // equals `original`.
    void exportFromViewer(Window& ben, HostProcess& benApp, int index, const QString& event, const QString& copy,
                          const QByteArray& original)
    {
        const EventMark exporting(benApp);
        QVERIFY2(exporting.repeatUntil([&] { return ben.click(viewerButton(index)); }, {event}, 3, 10000),
                 qPrintable(exporting.since()));
        // The warning's Confirm: the orange button right of Cancel. A click
        // that landed while the sheet was still coming in is made again
        // while no copy is written.
        QElapsedTimer waited;
        waited.start();
        while (fileBytes(copy) != original && waited.elapsed() < scaledWait(60000)) {
            const std::optional<Word> cancel =
                lowestWord(ben, shot("ben-warning"), QStringLiteral("cancel"), WordMatch::contains, QRect());
            if (cancel) {
                const QRect beside(cancel->box.right(), cancel->box.top() - 15, 300, cancel->box.height() + 30);
                if (const std::optional<QPoint> confirm = filledRowsCentre(QImage(shot("ben-warning")), beside, isPrimary, 20))
                    ben.click(*confirm);
            }
            for (int i = 0; i < 20 && fileBytes(copy) != original; ++i)
                QTest::qWait(100);
        }
        QVERIFY2(fileBytes(copy) == original, qPrintable(copy + QStringLiteral(" is not the file sent\n") + exporting.since()));
    }

    // The success sheet an export leaves over the viewer: light across the
    // window's bottom, where the viewer shows black below the picture.
    static bool exportSheetShown(const QImage& frame)
    {
        return !frame.isNull() && frame.pixelColor(mainPaneCentre(frame.size()).x(), frame.height() - 20).lightness() > 200;
    }

    // Escape closes the export's success sheet over the viewer (pressed
    // again only while the sheet shows), and only it: the viewer stays.
    void closeExportSheet(Window& ben, HostProcess& benApp)
    {
        QVERIFY(eventually([&] { return exportSheetShown(ben.grab(shot("ben-export-sheet"))); }, scaledWait(30000)));
        const EventMark closing(benApp);
        bool closed = false;
        for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
            QVERIFY(ben.key(QStringLiteral("Escape")));
            QElapsedTimer waited;
            waited.start();
            while (!closed && waited.elapsed() < scaledWait(5000)) {
                closed = !exportSheetShown(ben.grab(shot("ben-sheet-closed")));
                if (!closed)
                    QTest::qWait(100);
            }
        }
        QVERIFY2(closed, "the export's success sheet is still open");
        QVERIFY2(closing.waitFor({"screen_pop|"}, 0).isEmpty(), qPrintable(closing.since()));
        QVERIFY(viewerShown(ben.grab(shot("ben-sheet-closed"))));
    }

    // Back in the viewer's top row, or Escape (`byEscape`), closes the
    // viewer of `kind`, also after an export whose confirmation had the keys
    // (pressed again only while no close is logged), and the chat shows
    // again.
    void closeViewer(Window& ben, HostProcess& benApp, const QString& kind, bool byEscape,
                     const std::function<bool(const QImage&)>& shown)
    {
        const EventMark closing(benApp);
        QVERIFY2(closing.repeatUntil(
                     [&] { return byEscape ? ben.key(QStringLiteral("Escape")) : ben.click(viewerButton(0)); },
                     {"screen_pop|", "\"from\":\"media/" + kind + "\""}, 3, 10000),
                 qPrintable(closing.since()));
        QVERIFY(eventually(
            [&] {
                const QImage frame = ben.grab(shot("ben-closed"));
                return !frame.isNull() && !shown(frame);
            },
            scaledWait(30000)));
    }

private slots:
    void documentAndPictureOpenAndExport()
    {
        // The files, in a folder of another program.
        QVERIFY(QDir().mkpath(root.path("elsewhere")));
        const QString document = root.path("elsewhere/quarterly.pdf");
        const QByteArray documentBytes = cyanPdf();
        QVERIFY(writeFile(document, documentBytes));
        const QString picture = root.path("elsewhere/beach.jpg");
        QVERIFY(magentaBlocks(240, 160).save(picture, "JPG", 95));
        const QByteArray pictureBytes = fileBytes(picture);
        QVERIFY(pictureBytes.startsWith("\xff\xd8"));

        // Ben's exports go to the default folder, Downloads in his home.
        TwoUserWindows users(root, root.environment(QStringLiteral("xcb")), annDisplay, benDisplay);
        const QString benHome = users.ownHome("ben");
        MERVANTA_START_TWO_USERS(users);

        // Both open their chat with the other.
        QVERIFY2(openFirstChat(ann, annApp), annApp.output().constData());
        QVERIFY2(openFirstChat(ben, benApp), benApp.output().constData());

        // Ann drops both files on her chat; they wait staged until she
        // presses Send.
        sendFiles(users.annEnv, ann, annApp, {document, picture});
        if (QTest::currentTestFailed())
            return;

        // Ben's window: the picture's thumbnail among the incoming rows and
        // the document's bubble above it, found by its name.
        Found thumbnail;
        QVERIFY(eventually(
            [&] {
                const QImage frame = ben.grab(shot("ben-chat"));
                if (frame.isNull())
                    return false;
                thumbnail = pixelsIn(frame, mainPane(frame.size()), isMagenta);
                return thumbnail.count > 20000;
            },
            scaledWait(90000)));
        // The document's bubble, right above the picture: its red PDF icon
        // (the theme's orange holds more green).
        Found documentIcon;
        QVERIFY(eventually(
            [&] {
                const QImage frame = ben.grab(shot("ben-document"));
                if (frame.isNull())
                    return false;
                const QRect above(kPaneLeft, 100, 400, std::max(0, thumbnail.centre.y() - 100));
                documentIcon = pixelsIn(frame, above, isIconRed);
                return documentIcon.count > 30;
            },
            scaledWait(60000)));

        // A tap on the picture opens the image viewer, which shows it.
        const EventMark openingPicture(benApp);
        QVERIFY2(openingPicture.repeatUntil([&] { return ben.click(thumbnail.centre); }, {"image_viewed"}, 3, 15000),
                 qPrintable(openingPicture.since()));
        QVERIFY2(!openingPicture.waitFor({"screen_push|media/image|"}, 0).isEmpty(), qPrintable(openingPicture.since()));
        Found shownPicture;
        QVERIFY(eventually(
            [&] {
                const QImage frame = ben.grab(shot("ben-image-viewer"));
                if (!viewerShown(frame))
                    return false;
                shownPicture = pixelsIn(frame, mainPane(frame.size()), isMagenta);
                return shownPicture.count > 20000;
            },
            scaledWait(30000)));
        exportFromViewer(ben, benApp, 2, QStringLiteral("image_exported"), benHome + QStringLiteral("/Downloads/beach.jpg"),
                         pictureBytes);
        if (QTest::currentTestFailed())
            return;
        closeExportSheet(ben, benApp);
        if (QTest::currentTestFailed())
            return;
        closeViewer(ben, benApp, QStringLiteral("image"), true, viewerShown);
        if (QTest::currentTestFailed())
            return;

        // A tap on the document opens the PDF viewer, which shows its first
        // page (white with the cyan rectangle).
        const EventMark openingDocument(benApp);
        QVERIFY2(openingDocument.repeatUntil([&] { return ben.click(documentIcon.centre); }, {"pdf_viewed"}, 3,
                                             15000),
                 qPrintable(openingDocument.since()));
        QVERIFY2(!openingDocument.waitFor({"screen_push|media/pdf|"}, 0).isEmpty(), qPrintable(openingDocument.since()));
        QVERIFY(eventually([&] { return pdfShown(ben.grab(shot("ben-pdf-viewer"))); }, scaledWait(30000)));
        exportFromViewer(ben, benApp, 3, QStringLiteral("pdf_exported"), benHome + QStringLiteral("/Downloads/quarterly.pdf"),
                         documentBytes);
        if (QTest::currentTestFailed())
            return;
        closeViewer(ben, benApp, QStringLiteral("pdf"), false, pdfShown);
        if (QTest::currentTestFailed())
            return;

        QVERIFY2(!annApp.output().contains("QML"), annApp.output().constData());
        QVERIFY2(!benApp.output().contains("QML"), benApp.output().constData());
    }

    // A document of three pages opens at the top of its first page: Ben
    // sees the first page's title band right under the viewer's buttons,
    // and the mouse wheel takes him down to the third page's title.
    void threePageDocumentOpensAtItsTop()
    {
        QVERIFY(QDir().mkpath(root.path("elsewhere")));
        const QString document = root.path("elsewhere/report.pdf");
        QVERIFY(writeFile(document, threePagePdf()));

        // A pair of its own: the first test's accounts and service stay apart.
        TwoUserWindows users(root, root.environment(QStringLiteral("xcb")), annDisplay, benDisplay,
                             QStringLiteral("report"));
        MERVANTA_START_TWO_USERS(users);
        QVERIFY2(openFirstChat(ann, annApp), annApp.output().constData());
        QVERIFY2(openFirstChat(ben, benApp), benApp.output().constData());
        sendFiles(users.annEnv, ann, annApp, {document});
        if (QTest::currentTestFailed())
            return;

        // The document's bubble in Ben's chat, by its red icon.
        Found documentIcon;
        QVERIFY(eventually(
            [&] {
                const QImage frame = ben.grab(shot("ben-report"));
                if (frame.isNull())
                    return false;
                documentIcon = pixelsIn(frame, mainPane(frame.size()), isIconRed);
                return documentIcon.count > 30;
            },
            scaledWait(90000)));

        const EventMark opening(benApp);
        QVERIFY2(opening.repeatUntil([&] { return ben.click(documentIcon.centre); }, {"pdf_viewed"}, 3, 15000),
                 qPrintable(opening.since()));
        // The first page from its top: its green title in the pane's top
        // band, nothing of the third page's yellow.
        QImage first;
        const bool atTop = eventually(
            [&] {
                first = ben.grab(shot("ben-report-first"));
                return !first.isNull() && pixelsIn(first, topBand(first.size()), isTitleGreen).count > 20000;
            },
            scaledWait(30000));
        QVERIFY2(atTop, qPrintable(QStringLiteral("no green title at the top; see ") + shot("ben-report-first")));
        QCOMPARE(pixelsIn(first, mainPane(first.size()), isTitleYellow).count, 0);

        // The wheel over the page scrolls down to the third page's title.
        const QPoint over = mainPaneCentre(first.size());
        bool third = false;
        for (int turn = 0; turn < 60 && !third; ++turn) {
            QVERIFY(ben.tool({"mousemove", "--window", ben.id, QString::number(over.x()), QString::number(over.y()),
                              "click", "--repeat", "3", "5"})
                        .has_value());
            QTest::qWait(150);
            const QImage frame = ben.grab(shot("ben-report-scrolled"));
            third = !frame.isNull() && pixelsIn(frame, mainPane(frame.size()), isTitleYellow).count > 20000;
        }
        QVERIFY2(third, qPrintable(QStringLiteral("the third page never showed; see ") + shot("ben-report-scrolled")));

        QVERIFY2(!annApp.output().contains("QML"), annApp.output().constData());
        QVERIFY2(!benApp.output().contains("QML"), benApp.output().constData());
    }
};

QTEST_GUILESS_MAIN(TestHostMediaE2e)
#include "tst_host_media_e2e.moc"
#include "tests/support/host/moc_two_user_windows.cpp"
