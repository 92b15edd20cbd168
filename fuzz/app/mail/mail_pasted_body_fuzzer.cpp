// Fuzzes the cleaning of pasted HTML: any bytes are read without a crash,
// and what comes out holds no colour and no image that is not data.

#include "app/mail/engine/mail_html_reader.h"

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace mervanta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QJsonValue& value : mailPastedBody(html)) {
        const QJsonObject op = value.toObject();
        const QJsonObject attributes = op.value(QLatin1String("attributes")).toObject();
        if (attributes.contains(QLatin1String("color")) || attributes.contains(QLatin1String("background")))
            std::abort();
        const QJsonValue insert = op.value(QLatin1String("insert"));
        if (insert.isObject() && insert.toObject().contains(QLatin1String("image"))
            && !insert.toObject().value(QLatin1String("image")).toString().startsWith(QLatin1String("data:image/")))
            std::abort();
    }
    return 0;
}
