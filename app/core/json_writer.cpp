/*
 * Turns a variant or an ordered map into compact JSON text, with no spaces or line breaks between
 * tokens. Both write overloads start an empty string that the append methods extend in place;
 * append and appendObject call each other, so nesting in the data becomes recursion. A value that
 * cannot be encoded ends the whole call with a JsonEncodingError, and the partial text is lost
 * with it.
 */
#include "app/core/json_writer.h"

#include "app/core/json_encoding_error.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace mervanta {

namespace {
[[noreturn]] void unsupported(const QString& what)
{
    throw JsonEncodingError(QStringLiteral("Converting object to an encodable object failed: ") + what);
}
} // namespace

QString JsonWriter::write(const QVariant& value)
{
    QString out;
    append(out, value);
    return out;
}

QString JsonWriter::write(const OrderedJsonMap& object)
{
    QString out;
    appendObject(out, object);
    return out;
}

QString JsonWriter::formatDouble(double value)
{
    // JSON has no notation for NaN or the infinities; this check also guarantees that the text
    // below contains an 'e' to split at.
    if (!std::isfinite(value)) {
        unsupported(QString::number(value));
    }
    // Shortest digits that read back to the same value, in scientific form:
    // "d.ddde±x". Then laid out in plain or exponent notation.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string scientific(buffer, result.ptr);
    const std::size_t e = scientific.find('e');
    std::string mantissa = scientific.substr(0, e);
    // atoi accepts the sign and leading zeros, so "e+03" gives 3 and "e-07" gives -7.
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    std::string sign;
    // The sign is set aside so that only digits are laid out below; negative zero keeps it and
    // becomes "-0.0".
    if (!mantissa.empty() && mantissa[0] == '-') {
        sign = "-";
        mantissa.erase(0, 1);
    }
    std::string digits;
    for (const char c : mantissa) {
        if (c != '.') {
            digits += c;
        }
    }
    std::string text;
    // Plain notation covers exponents -6 to 20: 1e20 is written out in full, while 1e21 becomes
    // "1e+21".
    if (exponent >= -6 && exponent < 21) {
        if (exponent >= 0) {
            const std::size_t integerDigits = std::size_t(exponent) + 1;
            // Too few digits are padded with zeros and get ".0", so a whole double still reads as
            // one: 100 has the digit "1" and exponent 2, giving "100.0". Otherwise the point goes
            // after the integer digits: "12345" with exponent 3 gives "1234.5".
            if (digits.size() <= integerDigits) {
                text = digits + std::string(integerDigits - digits.size(), '0') + ".0";
            } else {
                text = digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
            }
        } else {
            // 0.00015 has the digits "15" and exponent -4, so three zeros follow the point.
            text = "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
        }
    } else {
        text = digits.substr(0, 1);
        if (digits.size() > 1) {
            text += "." + digits.substr(1);
        }
        // The exponent cannot be 0 here, so the sign test needs no third case; 1.5e-7 becomes
        // "1.5e-7", without zero padding.
        text += exponent > 0 ? "e+" : "e-";
        text += std::to_string(std::abs(exponent));
    }
    return QString::fromLatin1(sign + text);
}

void JsonWriter::append(QString& out, const QVariant& value)
{
    // Tested ahead of the switch because the id of a custom type is assigned at run time and
    // cannot be a case label.
    if (value.userType() == qMetaTypeId<OrderedJsonMap>()) {
        appendObject(out, value.value<OrderedJsonMap>());
        return;
    }
    switch (value.userType()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        out += QLatin1String("null");
        return;
    case QMetaType::Bool:
        out += value.toBool() ? QLatin1String("true") : QLatin1String("false");
        return;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        out += QString::number(value.toLongLong());
        return;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        out += QString::number(value.toULongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        out += formatDouble(value.toDouble());
        return;
    case QMetaType::QString:
        appendString(out, value.toString());
        return;
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        const QVariantList items = value.toList();
        out += QLatin1Char('[');
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i > 0) {
                out += QLatin1Char(',');
            }
            append(out, items[i]);
        }
        out += QLatin1Char(']');
        return;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        OrderedJsonMap object;
        // QVariantMap iterates in ascending key order, so its members are written sorted, whatever
        // order they were inserted in.
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            object.insert(it.key(), it.value());
        }
        appendObject(out, object);
        return;
    }
    default:
        // Throws, so no type is silently dropped or written as null.
        unsupported(QString::fromLatin1(value.typeName()));
    }
}

void JsonWriter::appendObject(QString& out, const OrderedJsonMap& object)
{
    out += QLatin1Char('{');
    bool first = true;
    for (const auto& [key, value] : object.entries()) {
        if (!first) {
            out += QLatin1Char(',');
        }
        first = false;
        appendString(out, key);
        out += QLatin1Char(':');
        append(out, value);
    }
    out += QLatin1Char('}');
}

void JsonWriter::appendString(QString& out, const QString& text)
{
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20) {
                out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            } else {
                out += c;
            }
        }
    }
    out += QLatin1Char('"');
}

} // namespace mervanta
