#pragma once

#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace mervanta {

// Swipe typing on the English letter keys: turns the trail of a finger or
// pointer into the two English words that it most likely spells. The trail
// is compared with the ideal line through the keys of each candidate word;
// candidates are the words whose first and last letters lie near the
// trail's ends and whose keys the trail passes.
//
// Positions are in key units: x in key widths from the left edge of the
// keys area, y in row heights from the top of the first letter row.
class SecureKeyboardSwipe {
public:
    // Up to two words, best first. `points` are in the keys area's own
    // coordinates in drawing order; `keyWidth` is the area's width divided
    // by 10; the first row of the area, `firstRowHeight` high, lies above
    // the letter rows, each `rowHeight` high.
    static QStringList decode(const QList<QPointF>& points, double keyWidth, double rowHeight, double firstRowHeight);
    // Builds the word index ahead of the first gesture.
    static void warmUp();

    // The English word list in its own order, or null while it has not
    // loaded: the suggestions' word list unless a test gives its own list
    // (nullptr restores the default).
    using WordSource = std::function<const QStringList*()>;
    static void setWordSource(WordSource source);
    // Forgets the word index (tests only).
    static void resetForTest();

    // The steps of decoding.
    // `n` points at equal distances along the polyline.
    static QList<QPointF> resample(const QList<QPointF>& points, int n);
    // Centred on the centroid and scaled by the larger side of the
    // bounding box (at least 1).
    static QList<QPointF> normalise(const QList<QPointF>& points);
    // The letters whose key centres lie within 0.6 of the nearest one, in
    // key order.
    static QList<QChar> near(const QPointF& point);
    // The key centres of the word's letters; a repeated letter is one visit.
    static QList<QPointF> keySequence(const QString& word);
    // The centre of a letter key; none for anything but a to z.
    static std::optional<QPointF> keyCentre(QChar letter);
    // Whether a trail of 120 points passes within one key of every centre
    // of `sequence`, in order.
    static bool passes(const QList<QPointF>& sequence, const QList<QPointF>& trail);
    // What a word's frequency tier adds to its score; none counts as 100.
    static double tierPenalty(std::optional<int> tier);
    // The words of the list with this first and last letter.
    static QStringList wordsFor(QChar first, QChar last);

private:
    static const QHash<QString, QStringList>& index();
};

} // namespace mervanta
