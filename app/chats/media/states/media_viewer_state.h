#pragma once

// What the picture, video and PDF viewers share: the route's file (its
// bytes, name and the opener's export and share actions), the log events of
// the viewer's kind, the buttons' actions and the keys. Escape closes the
// viewer, once, whether the key goes down, repeats or comes up; every other
// key is left alone. Export and share log their event before the opener's
// action runs, so a cancelled or failed action is still logged; their
// failures are the opener's to report. Opening externally goes through the
// export warning and the private staging folder (AttachmentActions); its
// failures reach the global error hook.

#include "api/async/detached_task.h"
#include "app/core/rgba_image_provider.h"
#include "app/routing/media_viewer_extra.h"
#include "app/routing/route_page.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

class MediaViewerState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(mervanta::RoutePage* route READ route WRITE setRoute NOTIFY routeChanged)
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY routeChanged)
    // The picture decoded from the bytes (picture viewers only), served as
    // "image://rgba/..." while this state lives; empty when it cannot be
    // decoded.
    Q_PROPERTY(QUrl pictureSource READ pictureSource NOTIFY pictureChanged)
    Q_PROPERTY(int pictureWidth READ pictureWidth NOTIFY pictureChanged)
    Q_PROPERTY(int pictureHeight READ pictureHeight NOTIFY pictureChanged)
    // The zoom range of the picture, relative to the picture fitted whole.
    Q_PROPERTY(double minZoom READ minZoom CONSTANT)
    Q_PROPERTY(double maxZoom READ maxZoom CONSTANT)

public:
    enum class Kind { Image, Video, Pdf };
    Q_ENUM(Kind)

    explicit MediaViewerState(QObject* parent = nullptr);

    RoutePage* route() const { return m_route; }
    void setRoute(RoutePage* route);
    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    // The file shown; the route's extra sets it, tests set it directly.
    void setExtra(MediaViewerExtra extra);
    const MediaViewerExtra& extra() const { return m_extra; }
    // The name shown (control and direction characters visible).
    QString fileName() const;
    QUrl pictureSource() const { return m_picture.isNull() ? QUrl() : m_picture.source(); }
    int pictureWidth() const { return m_picture.width(); }
    int pictureHeight() const { return m_picture.height(); }
    static constexpr double minZoom() { return 1.0; }
    static constexpr double maxZoom() { return 8.0; }
    // `zoom` kept inside the zoom range.
    Q_INVOKABLE static double clampZoom(double zoom);

    // The screen name of the log events ("image_viewer", ...).
    QString screen() const;

    // A key pressed or repeated on the page: true when it was Escape, which
    // closes the viewer.
    Q_INVOKABLE bool handleKey(int key);
    // A key released on the page: true when it was Escape, which closes the
    // viewer when its press came to the page too. The release of an Escape
    // pressed in a dialog over the viewer (dismissing it, after which the
    // page has the keys again) leaves the viewer open.
    Q_INVOKABLE bool handleKeyRelease(int key);
    // Back: takes the viewer's page off its navigator (once).
    Q_INVOKABLE void close();
    Q_INVOKABLE void openExternally();
    Q_INVOKABLE void exportFile();
    Q_INVOKABLE void share();
    // The PDF viewer's Print: logs "pdf_printed", then the print dialog and
    // the printer (PdfPrinting); failures reach the global error hook.
    Q_INVOKABLE void print();
    QCoro::Task<void> printDocument();

    // Runs an action of the viewer after logging `event`; the task returned
    // ends with the action, failures included (for tests).
    QCoro::Task<void> runLogged(QString event, std::function<QCoro::Task<void>()> action);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void routeChanged();
    void kindChanged();
    void pictureChanged();
    // The viewer was closed (its page popped when it has a router).
    void closed();

private:
    void logEvent(const QString& event) const;
    void decodePicture();

    QPointer<RoutePage> m_route;
    Kind m_kind = Kind::Image;
    MediaViewerExtra m_extra;
    RgbaImageProvider m_picture;
    bool m_complete = false;
    bool m_viewedLogged = false;
    bool m_closed = false;
    bool m_escapePressed = false;
};

} // namespace mervanta
