/*
 * Lists an X display's screens and titled windows, and reads their pixels as four-byte-per-pixel
 * frames through MIT-SHM. The source's own queries each open a connection and drop it on return,
 * while a grabber keeps its connection and shared segment until it is destroyed. Opening a grabber
 * checks the extension, byte order and pixel depth before the segment is set up, and grabbing
 * relies on those checks. Each grab reads the item's geometry again, has the server write the
 * image into the segment, and hands out a frame of the size fixed at opening.
 */
#include "plugin/capture/x11_screen_source.h"

#ifdef __linux__

#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

namespace lynthorn {

namespace x11_screen_detail {

// X protocol error codes of a drawable that no longer exists.
constexpr uint8_t kBadWindow = 3;
constexpr uint8_t kBadDrawable = 9;

// Owns the reply and the error that an xcb reply call allocates with malloc. The call returns one
// and stores the other through the address of error; both stay null when the connection itself
// broke. Copying is off, since two owners would free the same memory.
template <typename Reply>
struct Freed {
    Reply* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    Freed() = default;
    Freed(const Freed&) = delete;
    Freed& operator=(const Freed&) = delete;
    ~Freed()
    {
        std::free(reply);
        std::free(error);
    }
    Reply* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
    // True only when the server itself reported the drawable missing. A lost connection leaves
    // error null and so does not count as gone.
    bool gone() const { return error != nullptr && (error->error_code == kBadWindow || error->error_code == kBadDrawable); }
};

// One connection for the length of a block. An X server refuses now and
// then a connection made right after another one closed (Xvfb refused about
// one in seven of back-to-back connections here), so a refused connection is
// tried again a few times, a few milliseconds apart, before it counts as no
// display.
class Connection {
public:
    explicit Connection(const std::string& display) : m_connection(connect(display)) {}
    // xcb_connect returns an object even when it fails, so a disconnect is due in either case.
    ~Connection() { xcb_disconnect(m_connection); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool ok() const { return xcb_connection_has_error(m_connection) == 0; }
    xcb_connection_t* get() const { return m_connection; }

    bool hasShm() const
    {
        // This data belongs to the connection's cache and must not be freed, unlike the replies
        // held in Freed.
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(m_connection, &xcb_shm_id);
        return extension != nullptr && extension->present != 0;
    }

    xcb_atom_t atom(const char* name) const
    {
        Freed<xcb_intern_atom_reply_t> reply;
        // The 1 asks only for an atom that already exists: a name no client has used gives
        // XCB_ATOM_NONE and is not created on the server.
        reply.reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 1, uint16_t(std::strlen(name)), name), &reply.error);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

private:
    static xcb_connection_t* connect(const std::string& display)
    {
        constexpr int kAttempts = 5;
        xcb_connection_t* connection = nullptr;
        // The waits grow by 5 ms: 5, 10, 15 and 20, so 50 ms of sleep at most. If the last attempt
        // fails too, its connection is still returned, and ok() reports the failure.
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            if (attempt > 0) {
                xcb_disconnect(connection);
                std::this_thread::sleep_for(std::chrono::milliseconds(5 * attempt));
            }
            // A null name makes xcb take the display from the DISPLAY variable.
            connection = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
            if (xcb_connection_has_error(connection) == 0)
                break;
        }
        return connection;
    }

    xcb_connection_t* m_connection;
};

// Latin-1 bytes equal the first 256 Unicode code points, so two UTF-8 bytes are enough. For
// example 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
std::string latin1ToUtf8(const char* text, int length)
{
    std::string out;
    for (int i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out += char(byte);
        } else {
            out += char(0xC0 | (byte >> 6));
            out += char(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

// The window's title: _NET_WM_NAME (UTF-8), else WM_NAME (Latin-1).
std::string titleOf(const Connection& connection, xcb_window_t window, xcb_atom_t netWmName, xcb_atom_t utf8)
{
    const auto read = [&](xcb_atom_t property, xcb_atom_t type) -> std::optional<std::string> {
        if (property == XCB_ATOM_NONE || type == XCB_ATOM_NONE)
            return std::nullopt;
        Freed<xcb_get_property_reply_t> reply;
        // The length is counted in four-byte units, so at most 4096 bytes of a title are read.
        reply.reply = xcb_get_property_reply(
            connection.get(), xcb_get_property(connection.get(), 0, window, property, type, 0, 1024), &reply.error);
        // When the property has another type, the server still replies, with the real type and no
        // value; the type test turns that into no title.
        if (!reply || reply->format != 8 || reply->type != type)
            return std::nullopt;
        const auto* text = static_cast<const char*>(xcb_get_property_value(reply.reply));
        const int length = xcb_get_property_value_length(reply.reply);
        if (type == utf8)
            return std::string(text, size_t(length));
        return latin1ToUtf8(text, length);
    };
    if (std::optional<std::string> title = read(netWmName, utf8); title && !title->empty())
        return *title;
    return read(XCB_ATOM_WM_NAME, XCB_ATOM_STRING).value_or(std::string());
}

// The top-level windows the window manager lists, else the root's mapped
// children.
std::vector<xcb_window_t> topLevelWindows(const Connection& connection, xcb_window_t root)
{
    std::vector<xcb_window_t> windows;
    if (const xcb_atom_t clientList = connection.atom("_NET_CLIENT_LIST"); clientList != XCB_ATOM_NONE) {
        Freed<xcb_get_property_reply_t> reply;
        reply.reply = xcb_get_property_reply(
            connection.get(), xcb_get_property(connection.get(), 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096),
            &reply.error);
        if (reply && reply->type == XCB_ATOM_WINDOW && reply->format == 32) {
            const auto* list = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.reply));
            // The value length is in bytes and a window id takes four, hence the division.
            windows.assign(list, list + xcb_get_property_value_length(reply.reply) / 4);
            if (!windows.empty())
                return windows;
        }
    }
    Freed<xcb_query_tree_reply_t> tree;
    tree.reply = xcb_query_tree_reply(connection.get(), xcb_query_tree(connection.get(), root), &tree.error);
    if (!tree)
        return windows;
    const xcb_window_t* children = xcb_query_tree_children(tree.reply);
    const int count = xcb_query_tree_children_length(tree.reply);
    for (int i = 0; i < count; ++i) {
        Freed<xcb_get_window_attributes_reply_t> attributes;
        attributes.reply = xcb_get_window_attributes_reply(
            connection.get(), xcb_get_window_attributes(connection.get(), children[i]), &attributes.error);
        // Windows with override_redirect bypass the window manager, as menus and tooltips do, so
        // they are left out along with unmapped ones.
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && attributes->override_redirect == 0)
            windows.push_back(children[i]);
    }
    return windows;
}

// Reads one drawable over a shared memory segment that holds a whole frame
// of the size it was opened with.
class ShmGrabber final : public ScreenGrabber {
public:
    // Undoes whatever attach got done, so it also serves an attach that failed halfway. The
    // server's side is detached first, while the connection is still open: as a member it is
    // closed only after this body. The id is removed here only if attach did not get as far as
    // doing so.
    ~ShmGrabber() override
    {
        if (m_attached)
            xcb_shm_detach(m_connection.get(), m_segment);
        if (m_memory != nullptr)
            shmdt(m_memory);
        if (m_shmId >= 0)
            shmctl(m_shmId, IPC_RMID, nullptr);
    }

    static std::unique_ptr<ShmGrabber> open(const std::string& display, xcb_drawable_t drawable, ScreenSize size,
                                            std::string& error)
    {
        std::unique_ptr<ShmGrabber> grabber(new ShmGrabber(display, drawable, size));
        if (!grabber->attach(error))
            return nullptr;
        return grabber;
    }

    // Gives Closed when the drawable or the connection is gone, and Failed with a message for
    // other errors. The pixels of a frame lie in the grabber's own memory, which the next grab
    // overwrites, so they must be used before then.
    Outcome grab(Frame& frame, std::string& error) override
    {
        xcb_connection_t* connection = m_connection.get();
        if (xcb_connection_has_error(connection) != 0) {
            error = "the display connection was lost";
            return Outcome::Closed;
        }
        Freed<xcb_get_geometry_reply_t> geometry;
        geometry.reply = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, m_drawable), &geometry.error);
        if (geometry.gone())
            return Outcome::Closed;
        if (!geometry) {
            error = "the item's size cannot be read";
            return Outcome::Failed;
        }
        // The frame keeps the size it had at the start: a grown item is cut,
        // a shrunk one padded with black.
        const uint32_t width = std::min<uint32_t>(m_size.width, geometry->width);
        // Opened at 800x600 with an item that is now 1000x500, this asks for 800x500. The minimum
        // keeps the request inside the item, as the server refuses an area beyond it, and keeps
        // the image within the segment.
        const uint32_t height = std::min<uint32_t>(m_size.height, geometry->height);
        Freed<xcb_shm_get_image_reply_t> image;
        image.reply = xcb_shm_get_image_reply(
            connection,
            xcb_shm_get_image(connection, m_drawable, 0, 0, uint16_t(width), uint16_t(height), ~0u,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, m_segment, 0),
            &image.error);
        if (image.gone())
            return Outcome::Closed;
        if (!image) {
            error = image.error != nullptr ? "X error " + std::to_string(image.error->error_code) + " reading the image"
                                           : std::string("the image cannot be read");
            return Outcome::Failed;
        }
        // An exact size match proves that the rows are packed at width * 4 bytes, which the copy
        // below depends on. The product is taken in 64 bits so that it cannot wrap.
        if (image->depth < 24 || uint64_t(image->size) != uint64_t(width) * 4 * height) {
            error = "the image is not 32 bits a pixel";
            return Outcome::Failed;
        }
        auto* pixels = static_cast<uint8_t*>(m_memory);
        // At full size the image's rows already have the frame's pitch, so the segment is handed
        // out without a copy.
        if (width == m_size.width && height == m_size.height) {
            makeOpaque(pixels, m_size.width, m_size.height, m_pitch);
            frame = {m_size.width, m_size.height, m_pitch, pixels};
            return Outcome::Frame;
        }
        // A narrower image has shorter rows than the frame: opened 800 wide and now 600, rows lie
        // 2400 bytes apart in the segment but go 3200 apart here. Filling with zero first also
        // wipes what an earlier grab left.
        m_padded.assign(size_t(m_pitch) * m_size.height, 0);
        for (uint32_t row = 0; row < height; ++row)
            std::memcpy(m_padded.data() + size_t(row) * m_pitch, pixels + size_t(row) * width * 4, size_t(width) * 4);
        makeOpaque(m_padded.data(), m_size.width, m_size.height, m_pitch);
        frame = {m_size.width, m_size.height, m_pitch, m_padded.data()};
        return Outcome::Frame;
    }

private:
    ShmGrabber(const std::string& display, xcb_drawable_t drawable, ScreenSize size)
        : m_connection(display), m_drawable(drawable), m_size(size), m_pitch(size.width * 4)
    {
    }

    // Sets the fourth byte of each pixel, the alpha. At depth 24 the server gives that byte no
    // meaning, and the padding has it at zero, which would read as transparent; afterwards the
    // padding is opaque black.
    static void makeOpaque(uint8_t* pixels, uint32_t width, uint32_t height, uint32_t pitch)
    {
        for (uint32_t row = 0; row < height; ++row) {
            uint8_t* pixel = pixels + size_t(row) * pitch + 3;
            for (uint32_t column = 0; column < width; ++column, pixel += 4)
                *pixel = 0xFF;
        }
    }

    // Runs once, from open, before any grab. Each step records what it acquired in a member, so
    // returning false at any point leaves the cleanup to the destructor.
    bool attach(std::string& error)
    {
        xcb_connection_t* connection = m_connection.get();
        if (!m_connection.ok()) {
            error = "no connection to the display";
            return false;
        }
        if (!m_connection.hasShm()) {
            error = "the display has no MIT-SHM";
            return false;
        }
        const xcb_setup_t* setup = xcb_get_setup(connection);
        // With the low byte first, a pixel's top byte lies at offset 3, where makeOpaque writes.
        if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
            error = "the display's byte order is not supported";
            return false;
        }
        Freed<xcb_get_geometry_reply_t> geometry;
        geometry.reply = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, m_drawable), &geometry.error);
        if (!geometry) {
            error = "the item is gone";
            return false;
        }
        // Depth alone does not tell the storage size: depth 24 may be kept in 24 or 32 bits a
        // pixel. The server's format list gives the size for each depth.
        bool thirtyTwoBits = false;
        for (xcb_format_iterator_t format = xcb_setup_pixmap_formats_iterator(setup); format.rem > 0;
             xcb_format_next(&format)) {
            if (format.data->depth == geometry->depth)
                thirtyTwoBits = format.data->bits_per_pixel == 32;
        }
        if (geometry->depth < 24 || !thirtyTwoBits) {
            error = "the item's depth of " + std::to_string(geometry->depth) + " bits is not supported";
            return false;
        }
        // Sized for the whole frame at opening; grab never asks for more, so the segment is never
        // resized.
        const size_t bytes = size_t(m_pitch) * m_size.height;
        m_shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (m_shmId < 0) {
            error = std::string("shared memory: ") + std::strerror(errno);
            return false;
        }
        m_memory = shmat(m_shmId, nullptr, 0);
        // shmat signals failure with -1, not null. Resetting the pointer keeps the destructor from
        // passing it to shmdt.
        if (m_memory == reinterpret_cast<void*>(-1)) {
            m_memory = nullptr;
            error = std::string("shared memory: ") + std::strerror(errno);
            return false;
        }
        m_segment = xcb_generate_id(connection);
        // The checked request waits for the server's answer, so the server has the segment
        // attached before the id is removed below. The final 0 means not read-only, as the server
        // must write the image into it.
        if (xcb_generic_error_t* failed = xcb_request_check(
                connection, xcb_shm_attach_checked(connection, m_segment, uint32_t(m_shmId), 0))) {
            error = "MIT-SHM attach failed (X error " + std::to_string(failed->error_code) + ")";
            std::free(failed);
            return false;
        }
        m_attached = true;
        // Both sides hold the segment now: it goes once both let it go.
        shmctl(m_shmId, IPC_RMID, nullptr);
        // Tells the destructor that the id is already removed. The memory stays usable through
        // m_memory until it is detached.
        m_shmId = -1;
        return true;
    }

    Connection m_connection;
    const xcb_drawable_t m_drawable;
    const ScreenSize m_size;
    // Four bytes a pixel with no gap between rows.
    const uint32_t m_pitch;
    int m_shmId = -1;
    void* m_memory = nullptr;
    xcb_shm_seg_t m_segment = 0;
    bool m_attached = false;
    // Holds the frame only while the item is smaller than at opening; kept as a member so that the
    // pixels outlive the grab call and the storage is reused.
    std::vector<uint8_t> m_padded;
};

} // namespace x11_screen_detail

using namespace x11_screen_detail;

// An empty name stands for the display in the DISPLAY variable.
X11ScreenSource::X11ScreenSource(std::string display) : m_display(std::move(display)) {}

bool X11ScreenSource::supported()
{
    // A Wayland session often runs an X server for older programs too, so a connection would
    // succeed there, yet it would not show the native Wayland windows.
    if (const char* session = std::getenv("XDG_SESSION_TYPE"); session != nullptr && std::strcmp(session, "wayland") == 0)
        return false;
    // Without a name or DISPLAY there is nothing to connect to; returning here spares the
    // connection retries.
    if (m_display.empty()) {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0')
            return false;
    }
    const Connection connection(m_display);
    return connection.ok() && connection.hasShm();
}

// Screens come first, numbered from 1, then the windows of each root. A screen's id is its root
// window, so sizeOf and open can treat both kinds as plain drawables. The list is empty when the
// display cannot be reached, and windows without a title are left out.
std::vector<ScreenItem> X11ScreenSource::items()
{
    std::vector<ScreenItem> items;
    const Connection connection(m_display);
    if (!connection.ok())
        return items;
    std::vector<xcb_window_t> roots;
    for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())); screen.rem > 0;
         xcb_screen_next(&screen))
        roots.push_back(screen.data->root);
    for (size_t i = 0; i < roots.size(); ++i)
        items.push_back({ScreenItem::Kind::Screen, roots[i], "Screen " + std::to_string(i + 1)});
    // Looked up once for all windows, since each lookup is a round trip to the server.
    const xcb_atom_t netWmName = connection.atom("_NET_WM_NAME");
    const xcb_atom_t utf8 = connection.atom("UTF8_STRING");
    for (const xcb_window_t root : roots) {
        for (const xcb_window_t window : topLevelWindows(connection, root)) {
            std::string title = titleOf(connection, window, netWmName, utf8);
            if (!title.empty())
                items.push_back({ScreenItem::Kind::Window, window, std::move(title)});
        }
    }
    return items;
}

// Gives the size in pixels at this moment, or nothing when the display cannot be reached or the
// item no longer exists.
std::optional<ScreenSize> X11ScreenSource::sizeOf(const ScreenItem& item)
{
    const Connection connection(m_display);
    if (!connection.ok())
        return std::nullopt;
    Freed<xcb_get_geometry_reply_t> geometry;
    geometry.reply =
        xcb_get_geometry_reply(connection.get(), xcb_get_geometry(connection.get(), item.id), &geometry.error);
    if (!geometry)
        return std::nullopt;
    return ScreenSize{geometry->width, geometry->height};
}

// The size passed here fixes that of every later frame, whatever the item's size becomes. Null
// comes back with error set when the grabber cannot be attached.
std::unique_ptr<ScreenGrabber> X11ScreenSource::open(const ScreenItem& item, ScreenSize size, std::string& error)
{
    return ShmGrabber::open(m_display, item.id, size, error);
}

} // namespace lynthorn

#endif
