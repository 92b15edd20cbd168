#include "app/utils/static_images.h"

#include <QHash>

namespace mervanta {

QString StaticImages::get(const QString& name)
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("splash"), QStringLiteral("assets/images/splash.jpg")},
        {QStringLiteral("niap"), QStringLiteral("assets/images/niap.jpg")},
        {QStringLiteral("placeholder"), QStringLiteral("assets/images/thumbnail_placeholder.png")},
        {QStringLiteral("cnsa"), QStringLiteral("assets/images/cnsa.jpg")},
    };
    return table.value(name, QStringLiteral("null"));
}

} // namespace mervanta
