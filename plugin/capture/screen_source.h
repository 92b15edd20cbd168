#pragma once

// What the screen capture provider captures from: the screens and the named
// top-level windows a user may choose, their current sizes, and a grabber
// that reads one item's pixels at a size fixed when it opens. The X11 form
// reads them over MIT-SHM; tests give made-up items. Qt-free.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lynthorn {

struct ScreenItem {
    enum class Kind { Screen, Window };
    Kind kind = Kind::Screen;
    // The source's own name of the item (an X11 window id).
    uint32_t id = 0;
    // What the picker shows: "Screen 1", or the window's title.
    std::string title;

    bool operator==(const ScreenItem&) const = default;
};

struct ScreenSize {
    uint32_t width = 0;
    uint32_t height = 0;

    bool operator==(const ScreenSize&) const = default;
};

// Reads one item's pixels, always at the size it was opened with. Used by one
// thread at a time.
class ScreenGrabber {
public:
    enum class Outcome {
        // `frame` holds the pixels.
        Frame,
        // The item is gone (its window was destroyed): no frame, now or later.
        Closed,
        // This frame could not be read (`error` says why); the next may be.
        Failed,
    };
    // One frame: BGRA bytes with an opaque alpha, `height` rows of `pitch`
    // bytes each (pitch ≥ 4 × width), top row first, valid until the next
    // grab or the grabber's end.
    struct Frame {
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t pitch = 0;
        const uint8_t* data = nullptr;
    };

    virtual ~ScreenGrabber() = default;
    virtual Outcome grab(Frame& frame, std::string& error) = 0;
};

class ScreenSource {
public:
    virtual ~ScreenSource() = default;

    // Whether this desktop lets the source capture at all.
    virtual bool supported() = 0;
    // The screens, then the named top-level windows, as they are now.
    virtual std::vector<ScreenItem> items() = 0;
    // The item's size now; nothing when it is gone or cannot be read.
    virtual std::optional<ScreenSize> sizeOf(const ScreenItem& item) = 0;
    // A grabber of `item` at `size`; null with `error` set when it cannot
    // be opened.
    virtual std::unique_ptr<ScreenGrabber> open(const ScreenItem& item, ScreenSize size, std::string& error) = 0;
};

} // namespace lynthorn
