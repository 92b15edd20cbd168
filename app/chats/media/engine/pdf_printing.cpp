/*
 * Takes a PDF from the print dialog to a finished run of the print program. printPdf() awaits the
 * dialog's choice and then the backend's print(); failures raised here reach the awaiting caller
 * as a PrintError. The two installed pointers are shared by the process and not owned, so they
 * must outlive any job that uses them.
 */
#include "app/chats/media/engine/pdf_printing.h"

#include <QProcess>

#include <qcoro/qcoroprocess.h>

#include <algorithm>
#include <chrono>

namespace mervanta {

namespace {

PrintDialogPort* g_dialog = nullptr;
PrintBackend* g_backend = nullptr;

constexpr std::chrono::seconds kLpStart{10};
constexpr std::chrono::minutes kLpEnd{2};

} // namespace

QStringList LpPrintBackend::argumentsFor(const PrintChoice& choice, const QString& jobName)
{
    QStringList arguments;
    // Without a printer the option is left out and lp uses its default destination.
    if (!choice.printer.isEmpty())
        arguments << QStringLiteral("-d") << choice.printer;
    // A count below 1 becomes 1, so 0 copies still prints once.
    arguments << QStringLiteral("-n") << QString::number(std::max(1, choice.copies));
    // The title is the peer's file name: one argument of its own, whatever
    // it holds.
    arguments << QStringLiteral("-t") << jobName;
    // A paper named A4 becomes the single argument media=A4.
    if (!choice.paper.isEmpty())
        arguments << QStringLiteral("-o") << QStringLiteral("media=") + choice.paper;
    // No file operand: lp reads the document from standard input.
    return arguments;
}

QCoro::Task<void> LpPrintBackend::print(QByteArray pdf, PrintChoice choice, QString jobName)
{
    QProcess process;
    process.setProgram(m_program);
    process.setArguments(argumentsFor(choice, jobName));
    // Merged so that lp's error output is part of what readAll() returns for the message below.
    process.setProcessChannelMode(QProcess::MergedChannels);
    auto coProcess = qCoro(process);
    const bool started = co_await coProcess.start(QIODevice::ReadWrite, kLpStart);
    if (!started)
        throw PrintError(QString::fromLatin1("%1 could not be started: %2").arg(m_program, process.errorString()));
    // QProcess buffers what it is given and feeds it as lp reads.
    const qint64 written = process.write(pdf);
    // Marks the end of the document. With the channel left open, lp would go on waiting for input
    // until the time limit.
    process.closeWriteChannel();
    const bool finished = co_await coProcess.waitForFinished(kLpEnd);
    if (!finished) {
        process.kill();
        throw PrintError(QString::fromLatin1("%1 did not finish").arg(m_program));
    }
    // A short write counts as a refusal even when lp exits with 0, since the job would not hold
    // the whole document.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || written != pdf.size()) {
        throw PrintError(QString::fromLatin1("%1 refused the job: %2")
                             .arg(m_program, QString::fromLocal8Bit(process.readAll()).trimmed()));
    }
}

void PdfPrinting::install(PrintDialogPort* dialog, PrintBackend* backend)
{
    g_dialog = dialog;
    g_backend = backend;
}

PrintDialogPort* PdfPrinting::dialog()
{
    return g_dialog;
}

PrintBackend& PdfPrinting::backend()
{
    static LpPrintBackend lp;
    // The lp backend stands in whenever none is installed, also after install() was called with a
    // dialog alone.
    return g_backend ? *g_backend : lp;
}

QCoro::Task<void> PdfPrinting::printPdf(QString fileName, QByteArray bytes)
{
    PrintDialogPort* dialog = g_dialog;
    if (!dialog)
        throw PrintError(QString::fromLatin1("No print dialog is available"));
    const std::optional<PrintChoice> choice = co_await dialog->choose(fileName);
    // No choice ends the task normally, without an error and without a job.
    if (!choice)
        co_return;
    co_await backend().print(bytes, *choice, fileName);
}

} // namespace mervanta
