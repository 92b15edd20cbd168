#pragma once

#include <QString>
#include <QStringView>

namespace mervanta {

// How much of a received text the views take in. A peer's message may be of
// any size (a profile keeps texts stored before the core refused long ones),
// so the views lay out, escape and scan for links only a prefix of it: a
// text of megabytes then costs what a long message costs.
class BoundedText {
public:
    // What a chat bubble lays out; a longer text shows its first part and
    // opens whole in the paged full-text view.
    static constexpr qsizetype bubbleLength = 2048;
    // What a one- or two-line preview takes: a reply capsule, a
    // conversation row's last message, a notification's text.
    static constexpr qsizetype previewLength = 512;
    // The mark put after a preview that was cut.
    static constexpr QChar ellipsis{u'\u2026'};

    // The first at most `length` UTF-16 code units of `text`, ending on a
    // character boundary: a surrogate pair, a letter with its combining
    // marks and an emoji sequence stay whole (a single character longer than
    // `length` is cut between code points). The whole text when it fits.
    static QStringView prefix(QStringView text, qsizetype length);
    // The prefix of `text` as a preview: the text itself when it fits, else
    // its prefix with the ellipsis after it.
    static QString shortened(QStringView text, qsizetype length = previewLength);
};

} // namespace mervanta
