#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace mervanta {

// The route extra of the image, video and PDF viewers: the file's contents,
// the name to show and the operations that export and share the file.
struct MediaViewerExtra {
    QByteArray bytes;
    QString name;
    std::function<QCoro::Task<void>()> onExport;
    std::function<QCoro::Task<void>()> onShare;
};

} // namespace mervanta

Q_DECLARE_METATYPE(mervanta::MediaViewerExtra)
