/*
 * Builds the compose editor's font menus and converts between mail text and the operation arrays a
 * body is stored as. The size menu takes its values from the same point list and the same 96 to 72
 * ratio as the two conversion functions. A new body is composed from the signature preference,
 * which is parsed first, checked for emptiness and then placed after blank lines; every fallback
 * ends in the one-insert plain body.
 */
#include "app/mail/engine/mail_typography.h"

#include "app/mail/engine/mail_format.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace mervanta {

const QList<int>& mailFontPointSizes()
{
    // Built on the first call and shared from then on, so the returned reference stays valid for
    // callers.
    static const QList<int> sizes{8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72};
    return sizes;
}

QList<MailMenuEntry> mailFontFamilies(const QString& resetLabel)
{
    QList<MailMenuEntry> entries;
    for (const QString& family : mailFontFamilyNames())
        entries.append({family, family});
    entries.append({resetLabel, QStringLiteral("Clear")});
    return entries;
}

QString mailNumberText(double value)
{
    // Whole numbers print without a point, so 9 pt gives 12 and then "12.0", while 8 pt stays
    // "10.666666666666666". Text with an exponent is left alone, because ".0" after it would no
    // longer be a number, and so are infinity and NaN.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QList<MailMenuEntry> mailFontSizes(const QString& resetLabel)
{
    QList<MailMenuEntry> entries;
    for (int points : mailFontPointSizes())
        entries.append({mailFontPointsLabel(points), mailNumberText(points * 96.0 / 72.0)});
    entries.append({resetLabel, QStringLiteral("0")});
    return entries;
}

QString mailFontPointsLabel(int points)
{
    return QString::number(points) + QStringLiteral(" pt");
}

int mailPointsToPixels(double points)
{
    // Rounding loses the fraction that the menu values keep: 11 pt is 14.67 pixels and becomes 15,
    // and 15 pixels are 11.25 pt, which reads back as 11.
    return int(std::round(points * 96.0 / 72.0));
}

int mailPixelsToPoints(double pixels)
{
    return int(std::round(pixels * 72.0 / 96.0));
}

namespace mail_typography_detail {

QString withoutTrailingSpace(const QString& text)
{
    // Only the end is cut; leading white space and blank lines inside the text stay.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

} // namespace mail_typography_detail

QJsonArray mailPlainBody(const QString& text)
{
    return QJsonArray{QJsonObject{
        {QStringLiteral("insert"), mail_typography_detail::withoutTrailingSpace(text) + QLatin1Char('\n')}}};
}

QString mailBodyText(const QJsonArray& body)
{
    QString text;
    for (const QJsonValue& op : body) {
        // An embed's insert is not a string, and an operation without an insert yields an
        // undefined value, so both are skipped.
        const QJsonValue insert = op.toObject().value(QLatin1String("insert"));
        if (insert.isString())
            text += insert.toString();
    }
    return text.trimmed();
}

QString mailBodyText(const MailDelta& body)
{
    QString text;
    for (const MailDeltaOp& op : body.ops()) {
        if (op.isInsert() && !op.isEmbed())
            text += op.text;
    }
    return text.trimmed();
}

bool mailBodyEmpty(const QJsonArray& body)
{
    for (const QJsonValue& op : body) {
        const QJsonValue insert = op.toObject().value(QLatin1String("insert"));
        if (!insert.isString() || !insert.toString().trimmed().isEmpty())
            return false;
    }
    return true;
}

std::optional<QJsonArray> mailSignatureBody(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    // Valid JSON that is not an array, such as an object, counts as plain text too, just like text
    // that does not parse.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    const QJsonArray operations
        = error.error == QJsonParseError::NoError && document.isArray() ? document.array() : mailPlainBody(*text);
    // Checked again after parsing, because text that is not blank can still hold an empty body:
    // "[]" or a single insert of "\n".
    if (mailBodyEmpty(operations))
        return std::nullopt;
    return operations;
}

QJsonArray mailComposeBody(const std::optional<QString>& signature, bool autoAddSignature)
{
    if (autoAddSignature) {
        if (const std::optional<QJsonArray> operations = mailSignatureBody(signature)) {
            QJsonArray body{QJsonObject{{QStringLiteral("insert"), QStringLiteral("\n\n")}}};
            for (const QJsonValue& op : *operations)
                body.append(op);
            return body;
        }
    }
    // Trimming the empty string leaves just the line break, so the body has one insert, "\n", and
    // is never an empty array.
    return mailPlainBody(QString());
}

} // namespace mervanta
