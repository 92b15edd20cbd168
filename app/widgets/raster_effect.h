#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

// One of the views' effects drawn by the processor, for Qt Quick's software
// renderer, which cannot run the shaders the effects use elsewhere. The
// source is a ShaderEffectSource (or an item layer's); whenever it draws
// again, its pixels go through the effect (RasterFilters) and the result
// fills this item, scaled as a texture would be.
class RasterEffect : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(Filter filter READ filter WRITE setFilter NOTIFY filterChanged)
    // The blur's standard deviation and reach, in the source's pixels.
    Q_PROPERTY(qreal deviation READ deviation WRITE setDeviation NOTIFY deviationChanged)
    Q_PROPERTY(qreal reach READ reach WRITE setReach NOTIFY reachChanged)
    // The Material elevation of Elevation; this item then reaches
    // `elevationReach` beyond the source on each side.
    Q_PROPERTY(int elevation READ elevation WRITE setElevation NOTIFY elevationChanged)
    Q_PROPERTY(int elevationReach READ elevationReach NOTIFY elevationChanged)

public:
    enum class Filter { GaussianBlur, RoundMask, Elevation };
    Q_ENUM(Filter)

    explicit RasterEffect(QQuickItem* parent = nullptr);

    QQuickItem* source() const { return m_source; }
    void setSource(QQuickItem* source);
    Filter filter() const { return m_filter; }
    void setFilter(Filter filter);
    qreal deviation() const { return m_deviation; }
    void setDeviation(qreal deviation);
    qreal reach() const { return m_reach; }
    void setReach(qreal reach);
    int elevation() const { return m_elevation; }
    void setElevation(int elevation);
    int elevationReach() const;

signals:
    void sourceChanged();
    void filterChanged();
    void deviationChanged();
    void reachChanged();
    void elevationChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

private:
    void changed();

    QPointer<QQuickItem> m_source;
    Filter m_filter = Filter::GaussianBlur;
    qreal m_deviation = 0;
    qreal m_reach = 0;
    int m_elevation = 0;
    bool m_settingsChanged = true;
};

} // namespace mervanta
