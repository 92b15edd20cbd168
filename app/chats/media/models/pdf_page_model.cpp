/*
 * Presents a PDF as a list model with one row per page, drawn on demand for the current view
 * width, zoom and pixel ratio. load() opens the bytes, and settleDocument() decides whether they
 * are usable, either at once or through settle() when the document reports later. data() takes
 * sizes from pageSize() and pictures from drawn(), which caches recently used pages. A change of
 * width, zoom or ratio empties that cache through redraw().
 */
#include "app/chats/media/models/pdf_page_model.h"

#include <QImage>
#include <QPainter>
#include <QPdfDocument>

#include <algorithm>
#include <cmath>

namespace mervanta {

PdfPageModel::PdfPageModel(QObject* parent) : QAbstractListModel(parent) {}

PdfPageModel::~PdfPageModel()
{
    // The document reads from the buffer until it is closed.
    if (m_document)
        m_document->close();
}

void PdfPageModel::setViewer(MediaViewerState* viewer)
{
    if (m_viewer == viewer)
        return;
    // Otherwise a route change in the previous viewer would still reload this model.
    if (m_viewer)
        disconnect(m_viewer, nullptr, this, nullptr);
    m_viewer = viewer;
    if (viewer)
        connect(viewer, &MediaViewerState::routeChanged, this, [this] { load(m_viewer->extra().bytes); });
    load(viewer ? viewer->extra().bytes : QByteArray());
}

void PdfPageModel::load(const QByteArray& bytes)
{
    beginResetModel();
    // Taken down in order of use: the document reads the buffer and the buffer points at m_bytes,
    // so the bytes are replaced last.
    if (m_document)
        m_document->close();
    m_document.reset();
    m_buffer.reset();
    m_drawn.clear();
    m_drawnOrder.clear();
    m_bytes = bytes;
    m_failed = false;
    if (!bytes.isEmpty()) {
        m_buffer = std::make_unique<QBuffer>(&m_bytes);
        m_buffer->open(QIODevice::ReadOnly);
        m_document = std::make_unique<QPdfDocument>();
        // A reader may finish after load() returns: the pages come when it
        // is ready, the failure when it gives up.
        connect(m_document.get(), &QPdfDocument::statusChanged, this, [this](QPdfDocument::Status status) {
            if (status == QPdfDocument::Status::Ready || status == QPdfDocument::Status::Error)
                settle();
        });
        m_document->load(m_buffer.get());
        // settle() may already have run from within the load call and released a failed document,
        // hence the null check.
        if (m_document && m_document->status() != QPdfDocument::Status::Loading)
            settleDocument();
    }
    endResetModel();
    emit viewerChanged();
}

void PdfPageModel::settleDocument()
{
    // A document that opens without any page is treated as failed too.
    if (m_document->status() == QPdfDocument::Status::Ready && m_document->pageCount() > 0)
        return;
    m_failed = true;
    // Closed later: this may run inside the document's own signal.
    QPdfDocument* document = m_document.release();
    // Cuts the status connection, so the discarded document can no longer call settle() while it
    // waits for deletion.
    document->disconnect(this);
    document->deleteLater();
    QBuffer* buffer = m_buffer.release();
    // The buffer has to outlive its reader, so it is deleted when the document reports its
    // destruction.
    QObject::connect(document, &QObject::destroyed, [buffer] { delete buffer; });
}

void PdfPageModel::settle()
{
    if (!m_document)
        return;
    // A full reset, because the row count may go from 0 to the number of pages, or back to 0 on
    // failure.
    beginResetModel();
    settleDocument();
    m_drawn.clear();
    m_drawnOrder.clear();
    endResetModel();
    emit viewerChanged();
}

void PdfPageModel::setViewWidth(double width)
{
    if (qFuzzyCompare(m_viewWidth, width))
        return;
    m_viewWidth = width;
    redraw();
}

void PdfPageModel::setZoom(double zoom)
{
    // Clamped before the comparison, so zooming further at a limit does not redraw.
    zoom = std::clamp(zoom, minZoom, maxZoom);
    if (qFuzzyCompare(m_zoom, zoom))
        return;
    m_zoom = zoom;
    redraw();
}

void PdfPageModel::setDevicePixelRatio(double ratio)
{
    if (ratio <= 0 || qFuzzyCompare(m_devicePixelRatio, ratio))
        return;
    m_devicePixelRatio = ratio;
    redraw();
}

int PdfPageModel::pageCount() const
{
    return m_document ? m_document->pageCount() : 0;
}

QSizeF PdfPageModel::pageSize(int page) const
{
    // Until the view has a width the size is empty, and drawn() then renders nothing.
    if (!m_document || m_viewWidth <= 0)
        return {};
    const QSizeF points = m_document->pagePointSize(page);
    if (points.width() <= 0 || points.height() <= 0)
        return {};
    // Pages fill the view width times the zoom and keep their proportions: a 500 by 700 point page
    // in a 600 wide view at zoom 2 becomes 1200 by 1680.
    const double width = m_viewWidth * m_zoom;
    return {width, width * points.height() / points.width()};
}

RgbaImageProvider PdfPageModel::drawn(int page) const
{
    if (const auto found = m_drawn.constFind(page); found != m_drawn.constEnd()) {
        // Moves the page to the end of the order, which makes it the last candidate for removal.
        m_drawnOrder.removeOne(page);
        m_drawnOrder.append(page);
        return *found;
    }
    const QSizeF size = pageSize(page);
    if (size.isEmpty())
        return {};
    // Rounded up to whole device pixels: 333.5 at a ratio of 1.5 is 500.25 and becomes 501.
    const QSize pixels(int(std::ceil(size.width() * m_devicePixelRatio)),
                       int(std::ceil(size.height() * m_devicePixelRatio)));
    QImage image = m_document->render(page, pixels);
    if (image.isNull())
        return {};
    // Pages without a background of their own are white on paper.
    QImage page_(image.size(), QImage::Format_RGBA8888);
    page_.fill(Qt::white);
    {
        QPainter painter(&page_);
        painter.drawImage(0, 0, image);
    }
    QByteArray bytes;
    // Rows are packed at four bytes per pixel, 400 bytes for 100 pixels, independent of the
    // image's own line stride.
    const qsizetype row = qsizetype(page_.width()) * 4;
    bytes.reserve(row * page_.height());
    for (int y = 0; y < page_.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(page_.constScanLine(y)), row);
    RgbaImageProvider picture(bytes, page_.width(), page_.height());
    m_drawn.insert(page, picture);
    m_drawnOrder.append(page);
    // The front of the order is the page unused for longest; it leaves the order and the cache
    // together.
    while (m_drawnOrder.size() > keptPages)
        m_drawn.remove(m_drawnOrder.takeFirst());
    return picture;
}

QImage PdfPageModel::pageImage(int page)
{
    const RgbaImageProvider picture = drawn(page);
    if (picture.isNull())
        return {};
    // This QImage merely wraps the bytes of the local picture, so a deep copy is needed before
    // they go out of scope.
    return QImage(reinterpret_cast<const uchar*>(picture.bytes().constData()), picture.width(), picture.height(),
                  qsizetype(picture.width()) * 4, QImage::Format_RGBA8888)
        .copy();
}

void PdfPageModel::redraw()
{
    // The cached pictures were drawn for the old size. The pages themselves are the same, so the
    // rows are announced as changed without a model reset.
    m_drawn.clear();
    m_drawnOrder.clear();
    emit layoutChanged();
    // With no pages the last index would be row -1, so no range is announced.
    if (pageCount() > 0)
        emit dataChanged(index(0), index(pageCount() - 1));
}

int PdfPageModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : pageCount();
}

QVariant PdfPageModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= pageCount())
        return {};
    switch (role) {
    case pageWidthRole:
        // Sizes come from the document without drawing the page; rendering waits until a row's
        // source is asked for.
        return pageSize(index.row()).width();
    case pageHeightRole:
        return pageSize(index.row()).height();
    case pageSourceRole: {
        const RgbaImageProvider picture = drawn(index.row());
        return picture.isNull() ? QUrl() : picture.source();
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> PdfPageModel::roleNames() const
{
    return {{pageWidthRole, "pageWidth"}, {pageHeightRole, "pageHeight"}, {pageSourceRole, "pageSource"}};
}

} // namespace mervanta

#include "moc_pdf_page_model.cpp"
