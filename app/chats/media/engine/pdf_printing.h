#pragma once

// Printing a PDF attachment: the print dialog chooses the printer, the
// number of copies and the paper, and the print backend sends the
// document's bytes, unchanged whatever paper was chosen, as one job named
// after the file. The dialog lives with the host program (it needs the
// widgets); the backend is CUPS's `lp`, run with an argument list and the
// bytes on its standard input, never through a shell.

#include "api/errors/mervanta_error.h"
#include "app/platform/print_dialog_port.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace mervanta {

class PrintBackend {
public:
    virtual ~PrintBackend() = default;
    // Sends `pdf` as one job named `jobName`; throws a PrintError when the
    // job was not taken.
    virtual QCoro::Task<void> print(QByteArray pdf, PrintChoice choice, QString jobName) = 0;
};

class PrintError : public MervantaError {
public:
    using MervantaError::MervantaError;
    QString typeName() const override { return QStringLiteral("PrintError"); }
};

// CUPS's command-line client.
class LpPrintBackend : public PrintBackend {
public:
    // `program` is the client to run ("lp" from the search path by default).
    explicit LpPrintBackend(QString program = QStringLiteral("lp")) : m_program(std::move(program)) {}
    QCoro::Task<void> print(QByteArray pdf, PrintChoice choice, QString jobName) override;
    // The arguments for a job: destination, copies, title and paper, the
    // document read from standard input.
    static QStringList argumentsFor(const PrintChoice& choice, const QString& jobName);

private:
    QString m_program;
};

class PdfPrinting {
public:
    // The dialog and backend in use (not owned); the host installs its
    // dialog at start-up, tests install fakes. The backend defaults to `lp`.
    static void install(PrintDialogPort* dialog, PrintBackend* backend = nullptr);
    static PrintDialogPort* dialog();
    static PrintBackend& backend();

    // The dialog, then the unchanged bytes to the backend. Without a dialog
    // (a program without widgets) it fails with a PrintError.
    static QCoro::Task<void> printPdf(QString fileName, QByteArray bytes);
};

} // namespace mervanta
