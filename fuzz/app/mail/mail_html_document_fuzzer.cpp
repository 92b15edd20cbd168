// Fuzzes the reading of a stored mail body: any bytes, decoded as the store
// decodes them, read without a crash; the document read is a body that ends
// with a line end, and the body written from it reads again; the start of
// the body read from its first half, when there is one, is lines that end
// with a line end.

#include "app/mail/engine/mail_body_html.h"
#include "app/mail/engine/mail_html_reader.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace mervanta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const MailDocument document = mailHtmlDocument(html);
    if (document.operations.isEmpty())
        std::abort();
    const QJsonValue last = document.operations.last().toObject().value(QLatin1String("insert"));
    if (!last.isString() || !last.toString().endsWith(QLatin1Char('\n')))
        std::abort();
    const QString written = mailBodyHtml(document.operations, document.format);
    if (mailHtmlDocument(written).operations.isEmpty())
        std::abort();
    const std::optional<MailDeltaDocument> head = mailHtmlDeltaHead(html, html.size() / 2);
    if (head
        && (head->operations.ops().isEmpty() || head->operations.ops().constLast().isEmbed()
            || !head->operations.ops().constLast().text.endsWith(QLatin1Char('\n'))))
        std::abort();
    return 0;
}
