#pragma once

#include <QImage>

namespace mervanta {

// The views' effects as pixel operations on premultiplied ARGB images, for
// the software renderer (RasterEffect); the OpenGL path does the same in
// shaders (widgets/shaders). Results are ARGB32_Premultiplied.
namespace RasterFilters {

// A separable Gaussian blur of standard deviation `deviation` pixels with a
// kernel reaching `reach` pixels either side; the edge pixels repeat beyond
// the image, as a clamped texture does. A deviation or reach below one pixel
// returns the image as it is.
QImage gaussianBlur(const QImage& image, qreal deviation, qreal reach);

// The image inside the largest circle (ellipse for a non-square image) that
// fits it, with a one-pixel edge smoothed.
QImage roundMask(const QImage& image);

// The image over its Material elevation shadow (the three shadows of the
// Material design: key light, penumbra and ambient). `margin` pixels on each
// side hold the shadow; the image sits in the middle of the result.
QImage elevation(const QImage& image, int elevation, int margin);

// The pixels the shadows of `elevation` reach beyond an item's edge.
int elevationReach(int elevation);

} // namespace RasterFilters

} // namespace mervanta
