#pragma once

// The pages of a PDF document held in memory, for a list view: the
// document is read from the viewer's bytes through a buffer (never from a
// file), and each page is drawn at the view's width times the zoom when a
// row first asks for it. Only the pages drawn last stay in memory; a new
// width or zoom draws them again.

#include "app/chats/media/states/media_viewer_state.h"
#include "app/core/rgba_image_provider.h"

#include <QAbstractListModel>
#include <QBuffer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QPdfDocument;

namespace mervanta {

class PdfPageModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(mervanta::MediaViewerState* viewer READ viewer WRITE setViewer NOTIFY viewerChanged)
    // The width a page fills at zoom 1, in the view's pixels.
    Q_PROPERTY(double viewWidth READ viewWidth WRITE setViewWidth NOTIFY layoutChanged)
    Q_PROPERTY(double zoom READ zoom WRITE setZoom NOTIFY layoutChanged)
    Q_PROPERTY(double devicePixelRatio READ devicePixelRatio WRITE setDevicePixelRatio NOTIFY layoutChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY viewerChanged)
    // True when the bytes are no document that can be read.
    Q_PROPERTY(bool failed READ failed NOTIFY viewerChanged)

public:
    enum Role { pageWidthRole = Qt::UserRole + 1, pageHeightRole, pageSourceRole };

    static constexpr double minZoom = 1.0;
    static constexpr double maxZoom = 4.0;
    // Pages kept drawn.
    static constexpr int keptPages = 6;

    explicit PdfPageModel(QObject* parent = nullptr);
    ~PdfPageModel() override;

    MediaViewerState* viewer() const { return m_viewer; }
    void setViewer(MediaViewerState* viewer);
    // Reads `bytes` as the document (the viewer's bytes, or a test's).
    void load(const QByteArray& bytes);
    double viewWidth() const { return m_viewWidth; }
    void setViewWidth(double width);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    double devicePixelRatio() const { return m_devicePixelRatio; }
    void setDevicePixelRatio(double ratio);
    int pageCount() const;
    bool failed() const { return m_failed; }

    // The page as drawn for its row (drawn now when it is not kept).
    QImage pageImage(int page);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void viewerChanged();
    void layoutChanged();

private:
    // The page's size in view pixels at the current width and zoom.
    QSizeF pageSize(int page) const;
    RgbaImageProvider drawn(int page) const;
    void redraw();
    // The document has finished loading: keep it when it has pages, else
    // drop it and report the failure (settle() inside a model reset).
    void settleDocument();
    void settle();

    QPointer<MediaViewerState> m_viewer;
    QByteArray m_bytes;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QPdfDocument> m_document;
    bool m_failed = false;
    double m_viewWidth = 0;
    double m_zoom = 1;
    double m_devicePixelRatio = 1;
    mutable QHash<int, RgbaImageProvider> m_drawn;
    mutable QList<int> m_drawnOrder;
};

} // namespace mervanta
