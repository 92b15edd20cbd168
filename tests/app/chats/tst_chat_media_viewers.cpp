// The picture, video and PDF viewers' shared state: the keys that close a
// viewer, the log events of each kind and their order against the opener's
// actions, the picture decoded from the bytes, and the external open handed
// to the attachment flows with the file's name and bytes.

#include "app/chats/media/states/media_viewer_state.h"
#include "app/chats/media/models/pdf_page_model.h"
#include "app/chats/media/engine/pdf_printing.h"
#include "app/services/attachment_actions.h"
#include "tests/support/await_task.h"
#include "tests/support/event_recorder.h"
#include "tests/support/test_registry.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QtTest>

#include <stdexcept>

using namespace mervanta;
using ViewerKind = MediaViewerState::Kind;


namespace chat_media_viewers_test {

QByteArray pngOf(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// A document of `pages` A4 pages, each with a coloured block on white.
QByteArray pdfOf(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        painter.fillRect(QRect(100, 100, 300, 200), page % 2 == 0 ? Qt::darkBlue : Qt::darkRed);
    }
    painter.end();
    return bytes;
}

// A print dialog that answers as told and remembers what it was asked.
class ScriptedPrintDialog : public PrintDialogPort {
public:
    QCoro::Task<std::optional<PrintChoice>> choose(QString documentName) override
    {
        asked << documentName;
        // A copy: QCoro moves from an lvalue handed to co_return.
        co_return std::optional<PrintChoice>(answer);
    }
    std::optional<PrintChoice> answer;
    QStringList asked;
};

// A print backend that records each job.
class RecordingPrintBackend : public PrintBackend {
public:
    struct Job {
        QByteArray pdf;
        PrintChoice choice;
        QString name;
    };
    QCoro::Task<void> print(QByteArray pdf, PrintChoice choice, QString jobName) override
    {
        jobs.append(Job{pdf, choice, jobName});
        co_return;
    }
    QList<Job> jobs;
};

} // namespace chat_media_viewers_test

using chat_media_viewers_test::pdfOf;
using chat_media_viewers_test::pngOf;
using chat_media_viewers_test::RecordingPrintBackend;
using chat_media_viewers_test::ScriptedPrintDialog;

class ChatMediaViewersTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        AttachmentActions::setFlows({});
        PdfPrinting::install(nullptr, nullptr);
    }

    void escapeClosesOnceAndOtherKeysDoNothing_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("closes");
        QTest::newRow("escape") << QList<int>{Qt::Key_Escape} << 1;
        QTest::newRow("down, repeat and up") << QList<int>{Qt::Key_Escape, Qt::Key_Escape, Qt::Key_Escape} << 1;
        QTest::newRow("other keys") << QList<int>{Qt::Key_Space, Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Q} << 0;
        QTest::newRow("letters, then escape") << QList<int>{Qt::Key_A, Qt::Key_Left, Qt::Key_Escape} << 1;
    }
    void escapeClosesOnceAndOtherKeysDoNothing()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, closes);
        for (ViewerKind kind : {ViewerKind::Image, ViewerKind::Video, ViewerKind::Pdf}) {
            MediaViewerState viewer;
            viewer.setKind(kind);
            QSignalSpy closed(&viewer, &MediaViewerState::closed);
            for (int key : keys)
                QCOMPARE(viewer.handleKey(key), key == Qt::Key_Escape);
            QCOMPARE(closed.size(), closes);
        }
    }

    // A released key (the second of each pair) after a pressed one (the
    // first; 0: none): only the release of an Escape pressed on the page
    // closes it; the release of an Escape pressed elsewhere (in a dialog over
    // the viewer) is taken and leaves the viewer open.
    void escapeReleasedClosesOnlyAfterItsPress_data()
    {
        QTest::addColumn<int>("pressed");
        QTest::addColumn<int>("released");
        QTest::addColumn<int>("closes");
        QTest::newRow("escape pressed elsewhere") << 0 << int(Qt::Key_Escape) << 0;
        QTest::newRow("letter, then escape released") << int(Qt::Key_A) << int(Qt::Key_Escape) << 0;
        QTest::newRow("escape pressed and released") << int(Qt::Key_Escape) << int(Qt::Key_Escape) << 1;
        QTest::newRow("letter released") << 0 << int(Qt::Key_A) << 0;
    }
    void escapeReleasedClosesOnlyAfterItsPress()
    {
        QFETCH(int, pressed);
        QFETCH(int, released);
        QFETCH(int, closes);
        for (ViewerKind kind : {ViewerKind::Image, ViewerKind::Video, ViewerKind::Pdf}) {
            MediaViewerState viewer;
            viewer.setKind(kind);
            QSignalSpy closed(&viewer, &MediaViewerState::closed);
            if (pressed != 0)
                viewer.handleKey(pressed);
            QCOMPARE(viewer.handleKeyRelease(released), released == Qt::Key_Escape);
            QCOMPARE(closed.size(), closes);
        }
    }

    // Creation, export and share log their event in the category media
    // with the viewer's screen; the export and share events come before
    // the opener's action starts, also when it then fails or is cancelled.
    void eventsOfEachViewer_data()
    {
        QTest::addColumn<ViewerKind>("kind");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("picture") << ViewerKind::Image << "image_viewer" << "image";
        QTest::newRow("video") << ViewerKind::Video << "video_viewer" << "video";
        QTest::newRow("pdf") << ViewerKind::Pdf << "pdf_viewer" << "pdf";
    }
    void eventsOfEachViewer()
    {
        QFETCH(ViewerKind, kind);
        QFETCH(QString, screen);
        QFETCH(QString, prefix);
        test::EventRecorder log;
        QStringList seenByActions;
        enum class Outcome { completes, cancelled, fails };
        Outcome outcome = Outcome::completes;
        auto action = [&](const QString& name) {
            return [&, name]() -> QCoro::Task<void> {
                seenByActions << name + QLatin1Char('@') + log.names().join(QLatin1Char(','));
                if (outcome == Outcome::fails)
                    throw std::runtime_error("the export failed");
                co_return;
            };
        };
        MediaViewerState viewer;
        viewer.setKind(kind);
        viewer.setExtra(MediaViewerExtra{"bytes", QStringLiteral("f.bin"), action("export"), action("share")});
        viewer.classBegin();
        viewer.componentComplete();
        QCOMPARE(log.names(), QStringList{prefix + "_viewed"});

        const QString exported = prefix + "_exported";
        const QString shared = prefix + "_shared";
        for (Outcome next : {Outcome::completes, Outcome::cancelled, Outcome::fails}) {
            outcome = next;
            log.events.clear();
            seenByActions.clear();
            bool failed = false;
            try {
                test::awaitTask(viewer.runLogged(exported, viewer.extra().onExport));
            } catch (const std::runtime_error&) {
                failed = true;
            }
            try {
                test::awaitTask(viewer.runLogged(shared, viewer.extra().onShare));
            } catch (const std::runtime_error&) {
                failed = true;
            }
            QCOMPARE(failed, next == Outcome::fails);
            QCOMPARE(log.names(), (QStringList{exported, shared}));
            QCOMPARE(seenByActions, (QStringList{"export@" + exported, "share@" + exported + "," + shared}));
            for (const auto& event : log.events) {
                QCOMPARE(event.category, LogCategory::media);
                QCOMPARE(event.screen, std::optional<QString>(screen));
                QVERIFY(event.details.entries().empty());
            }
        }

        // The buttons' own entry points log the same, without waiting.
        outcome = Outcome::completes;
        log.events.clear();
        seenByActions.clear();
        viewer.exportFile();
        viewer.share();
        QTRY_COMPARE(seenByActions.size(), 2);
        QCOMPARE(log.names(), (QStringList{exported, shared}));
    }

    // The picture comes from the bytes, whole; bytes that are no picture
    // give none, and only the picture viewer decodes.
    void pictureDecodedFromTheBytes()
    {
        MediaViewerState viewer;
        QSignalSpy changed(&viewer, &MediaViewerState::pictureChanged);
        viewer.setExtra(MediaViewerExtra{pngOf(30, 20), QStringLiteral("p.png"), {}, {}});
        QCOMPARE(viewer.pictureWidth(), 30);
        QCOMPARE(viewer.pictureHeight(), 20);
        QVERIFY(viewer.pictureSource().toString().startsWith(QStringLiteral("image://rgba/")));
        QVERIFY(!changed.isEmpty());

        viewer.setKind(ViewerKind::Pdf);
        QVERIFY(viewer.pictureSource().isEmpty());
        viewer.setKind(ViewerKind::Image);
        viewer.setExtra(MediaViewerExtra{QByteArray("%PDF-1.4 not a picture"), QStringLiteral("p.png"), {}, {}});
        QVERIFY(viewer.pictureSource().isEmpty());
        QCOMPARE(viewer.pictureWidth(), 0);
    }

    void zoomStaysInItsRange()
    {
        QCOMPARE(MediaViewerState::clampZoom(0.2), MediaViewerState::minZoom());
        QCOMPARE(MediaViewerState::clampZoom(3.0), 3.0);
        QCOMPARE(MediaViewerState::clampZoom(100.0), MediaViewerState::maxZoom());
    }

    // Open externally hands the flow the file's own name and bytes.
    void openExternallyGoesThroughTheAttachmentFlow()
    {
        QStringList opened;
        AttachmentActions::Flows flows;
        flows.openExternally = [&](QString name, QByteArray bytes) -> QCoro::Task<void> {
            opened << name + QLatin1Char('=') + QString::fromLatin1(bytes);
            co_return;
        };
        AttachmentActions::setFlows(flows);
        MediaViewerState viewer;
        viewer.setKind(ViewerKind::Pdf);
        viewer.setExtra(MediaViewerExtra{"%PDF-1.4", QStringLiteral("../../x.pdf"), {}, {}});
        viewer.openExternally();
        QTRY_COMPARE(opened, QStringList{"../../x.pdf=%PDF-1.4"});
    }

    // The pages come from the bytes: as many rows as pages, each as wide as
    // the view times the zoom with the page's proportions, drawn on white
    // with what the page holds; bytes that are no document give no page.
    void pdfPagesFromTheBytes()
    {
        PdfPageModel pages;
        pages.load(pdfOf(3));
        QVERIFY(!pages.failed());
        QCOMPARE(pages.rowCount(), 3);
        pages.setViewWidth(210);
        const QModelIndex first = pages.index(0);
        QCOMPARE(pages.data(first, PdfPageModel::pageWidthRole).toDouble(), 210.0);
        QVERIFY(qAbs(pages.data(first, PdfPageModel::pageHeightRole).toDouble() - 297.0) < 1.0);
        QVERIFY(pages.data(first, PdfPageModel::pageSourceRole).toUrl().toString().startsWith("image://rgba/"));
        const QImage drawn = pages.pageImage(0);
        QCOMPARE(drawn.width(), 210);
        QCOMPARE(drawn.pixelColor(2, 2), QColor(Qt::white));
        QCOMPARE(drawn.pixelColor(drawn.width() * 250 / 595, drawn.height() * 200 / 842), QColor(Qt::darkBlue));

        QSignalSpy redrawn(&pages, &PdfPageModel::dataChanged);
        pages.setZoom(2);
        QCOMPARE(redrawn.size(), 1);
        QCOMPARE(pages.data(first, PdfPageModel::pageWidthRole).toDouble(), 420.0);
        QCOMPARE(pages.pageImage(1).width(), 420);
        pages.setZoom(100);
        QCOMPARE(pages.zoom(), PdfPageModel::maxZoom);

        pages.load(QByteArray("not a document"));
        QVERIFY(pages.failed());
        QCOMPARE(pages.rowCount(), 0);
    }

    // Print logs "pdf_printed", asks the dialog for the document by its
    // name, and hands the backend the bytes unchanged whatever paper was
    // chosen, the file name as the job's; a cancelled dialog prints nothing.
    void printingHandsOverTheUnchangedBytes_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::newRow("A4") << "A4";
        QTest::newRow("Letter") << "Letter";
    }
    void printingHandsOverTheUnchangedBytes()
    {
        QFETCH(QString, paper);
        ScriptedPrintDialog dialog;
        RecordingPrintBackend backend;
        PdfPrinting::install(&dialog, &backend);
        test::EventRecorder log;
        const QByteArray document = pdfOf(2);
        MediaViewerState viewer;
        viewer.setKind(ViewerKind::Pdf);
        viewer.setExtra(MediaViewerExtra{document, QStringLiteral("Report 2026.pdf"), {}, {}});

        dialog.answer = PrintChoice{QStringLiteral("office"), 2, paper};
        test::awaitTask(viewer.printDocument());
        QCOMPARE(log.names(), QStringList{"pdf_printed"});
        QCOMPARE(dialog.asked, QStringList{"Report 2026.pdf"});
        QCOMPARE(backend.jobs.size(), 1);
        QCOMPARE(backend.jobs.first().pdf, document);
        QCOMPARE(backend.jobs.first().name, QStringLiteral("Report 2026.pdf"));
        QCOMPARE(backend.jobs.first().choice, (PrintChoice{QStringLiteral("office"), 2, paper}));

        dialog.answer.reset();
        test::awaitTask(viewer.printDocument());
        QCOMPARE(log.names(), (QStringList{"pdf_printed", "pdf_printed"}));
        QCOMPARE(backend.jobs.size(), 1);
    }

    // lp gets one argument list, the peer's file name as one argument
    // whatever it holds, and the document on its standard input; a refused
    // job fails with the client's words.
    void lpGetsAnArgumentListAndTheBytes()
    {
        QTemporaryDir folder;
        const QString lp = folder.filePath(QStringLiteral("lp"));
        QFile script(lp);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args\"\n"
                     "cat > \"$(dirname \"$0\")/data\"\n"
                     "[ \"$2\" = broken ] && { echo 'lp: The printer does not exist.'; exit 1; }\n"
                     "exit 0\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        const QByteArray document = pdfOf(1);
        const QString hostile = QStringLiteral("x\"; touch pwned; echo \"$(id) -o media=Legal.pdf");
        LpPrintBackend backend(lp);
        test::awaitTask(backend.print(document, PrintChoice{QStringLiteral("office"), 3, QStringLiteral("Letter")},
                                      hostile));
        const auto read = [&folder](const char* name) {
            QFile file(folder.filePath(QString::fromLatin1(name)));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QCOMPARE(QString::fromUtf8(read("args")).split('\n', Qt::SkipEmptyParts),
                 (QStringList{"-d", "office", "-n", "3", "-t", hostile, "-o", "media=Letter"}));
        QCOMPARE(read("data"), document);
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("pwned"))));
        QVERIFY(!QFile::exists(QStringLiteral("pwned")));

        try {
            test::awaitTask(backend.print(document, PrintChoice{QStringLiteral("broken"), 1, {}}, "a.pdf"));
            QFAIL("a refused job was reported as printed");
        } catch (const PrintError& refused) {
            QVERIFY2(refused.message().contains("The printer does not exist."), qPrintable(refused.message()));
        }
    }
};

MERVANTA_TEST_MAIN(ChatMediaViewersTest)
#include "tst_chat_media_viewers.moc"
