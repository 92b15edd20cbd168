#pragma once

// The screens and windows of an X11 desktop (Xvfb too) as a screen source:
// the screens are the display's roots, the windows the named top-level ones
// the window manager lists (_NET_CLIENT_LIST), else the root's mapped
// children; frames are read over MIT-SHM. Without an X11 desktop (no
// display, a Wayland session, no MIT-SHM) it supports nothing. Qt-free;
// Linux only.

#include "plugin/capture/screen_source.h"

#include <string>

namespace lynthorn {

class X11ScreenSource final : public ScreenSource {
public:
    // `display` as DISPLAY names it; empty: the environment's.
    explicit X11ScreenSource(std::string display = {});

    bool supported() override;
    std::vector<ScreenItem> items() override;
    std::optional<ScreenSize> sizeOf(const ScreenItem& item) override;
    std::unique_ptr<ScreenGrabber> open(const ScreenItem& item, ScreenSize size, std::string& error) override;

private:
    const std::string m_display;
};

} // namespace lynthorn
