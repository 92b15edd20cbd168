/*
 * Plays cameras in memory, so the code above the V4l2Io interface runs without a device. Each
 * open() makes its own entry in m_open, holding the chosen format, buffers, queue and stream
 * clock, and later calls find it by descriptor. The expected order is S_FMT, REQBUFS, QUERYBUF
 * with mmap(), QBUF, STREAMON, then poll() and DQBUF in turn, because buffers are sized from the
 * format and STREAMON needs buffers. No thread produces frames: a picture is drawn when DQBUF
 * takes it, and time alone decides when it is due. One mutex guards the entries and counters.
 */
#include "plugin/capture/fake_v4l2_io.h"

#ifdef __linux__

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <linux/videodev2.h>
#include <thread>

namespace lynthorn {

// The camera list is const from here on, which is why nodes() and byPathOf() read it without the
// lock.
FakeV4l2Io::FakeV4l2Io(std::vector<Camera> cameras) : m_cameras(std::move(cameras)) {}

std::shared_ptr<V4l2Io> FakeV4l2Io::standard()
{
    Camera camera;
    camera.node = "/dev/video0";
    camera.byPath = "/dev/v4l/by-path/fake-usb-0:1:1.0-video-index0";
    camera.card = "Fake Camera";
    camera.formats = {{V4L2_PIX_FMT_YUYV, {{640, 480}, {1280, 720}}}};
    return std::make_shared<FakeV4l2Io>(std::vector<Camera>{camera});
}

// Splits the row into four equal bars by integer division. At width 640, x = 159 gives 636 / 640 =
// 0 (red) and x = 160 gives 1 (green). The cap at 3 keeps an x beyond the row inside the table,
// and width 0 takes the first bar instead of dividing by zero.
void FakeV4l2Io::barColour(uint32_t x, uint32_t width, uint8_t& y, uint8_t& u, uint8_t& v)
{
    // Red, green, blue, white (BT.601, limited range).
    static constexpr uint8_t kBars[4][3] = {{81, 90, 240}, {145, 54, 34}, {41, 240, 110}, {235, 128, 128}};
    const uint8_t* bar = kBars[width == 0 ? 0 : std::min<uint32_t>(3, x * 4 / width)];
    y = bar[0];
    u = bar[1];
    v = bar[2];
}

int FakeV4l2Io::openDescriptors() const
{
    const std::lock_guard lock(m_mutex);
    return int(m_open.size());
}

int FakeV4l2Io::streamsStarted() const
{
    const std::lock_guard lock(m_mutex);
    return m_started;
}

int FakeV4l2Io::streamsStopped() const
{
    const std::lock_guard lock(m_mutex);
    return m_stopped;
}

int FakeV4l2Io::mappedBuffers() const
{
    const std::lock_guard lock(m_mutex);
    return m_mapped;
}

std::vector<std::string> FakeV4l2Io::nodes()
{
    std::vector<std::string> nodes;
    for (const Camera& camera : m_cameras)
        nodes.push_back(camera.node);
    return nodes;
}

std::string FakeV4l2Io::byPathOf(const std::string& node)
{
    for (const Camera& camera : m_cameras) {
        if (camera.node == node)
            return camera.byPath;
    }
    return {};
}

// Reports failure as a system call does, so callers can read errno after a -1.
int FakeV4l2Io::fail(int error)
{
    errno = error;
    return -1;
}

int FakeV4l2Io::open(const std::string& path)
{
    const std::lock_guard lock(m_mutex);
    for (std::size_t index = 0; index < m_cameras.size(); ++index) {
        const Camera& camera = m_cameras[index];
        // Either name opens the camera. The empty() test keeps an empty path from matching a
        // camera that has no by-path name.
        if (camera.node != path && (camera.byPath.empty() || camera.byPath != path))
            continue;
        if (camera.broken)
            return fail(EBUSY);
        // Numbers only count up, so a closed descriptor stays invalid and later calls on it get
        // EBADF.
        const int fd = m_nextFd++;
        m_open[fd].camera = index;
        return fd;
    }
    return fail(ENOENT);
}

// Draws two pixels per step, since YUYV stores a pair as Y U Y V in four bytes; both take the
// colour at the even x. Rows start stride bytes apart, so stride must be at least 2 × width, and
// padding after the pixels is left untouched.
void FakeV4l2Io::fill(Open& open, std::vector<uint8_t>& buffer)
{
    for (uint32_t row = 0; row < open.height; ++row) {
        uint8_t* line = buffer.data() + std::size_t(row) * open.stride;
        for (uint32_t x = 0; x + 1 < open.width; x += 2) {
            uint8_t y, u, v;
            barColour(x, open.width, y, u, v);
            line[x * 2] = y;
            line[x * 2 + 1] = u;
            line[x * 2 + 2] = y;
            line[x * 2 + 3] = v;
        }
    }
}

int FakeV4l2Io::ioctl(int fd, unsigned long request, void* argument)
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_open.find(fd);
    if (found == m_open.end())
        return fail(EBADF);
    Open& open = found->second;
    const Camera& camera = m_cameras[open.camera];
    switch (request) {
    case VIDIOC_QUERYCAP: {
        auto* caps = static_cast<v4l2_capability*>(argument);
        *caps = {};
        // As the kernel does: at most the field's size, not always ended by
        // a zero.
        std::memcpy(caps->card, camera.card.data(), std::min(camera.card.size(), sizeof caps->card));
        // Four letters suffice: the structure was zeroed above, which ends the string.
        std::memcpy(caps->driver, "fake", 4);
        caps->device_caps = camera.capabilities;
        // V4L2_CAP_DEVICE_CAPS tells the caller that device_caps is filled in.
        caps->capabilities = camera.capabilities | V4L2_CAP_DEVICE_CAPS;
        return 0;
    }
    case VIDIOC_ENUM_FMT: {
        auto* description = static_cast<v4l2_fmtdesc*>(argument);
        if (description->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || description->index >= camera.formats.size())
            return fail(EINVAL);
        description->pixelformat = camera.formats[description->index].pixelFormat;
        return 0;
    }
    case VIDIOC_ENUM_FRAMESIZES: {
        auto* size = static_cast<v4l2_frmsizeenum*>(argument);
        const auto format = std::find_if(camera.formats.begin(), camera.formats.end(),
                                         [&](const Format& each) { return each.pixelFormat == size->pixel_format; });
        if (format == camera.formats.end() || size->index >= format->sizes.size())
            return fail(EINVAL);
        const Size& offered = format->sizes[size->index];
        if (offered.maxWidth != 0) {
            // A stepwise range is the whole answer for its format, so only index 0 exists.
            if (size->index != 0)
                return fail(EINVAL);
            size->type = V4L2_FRMSIZE_TYPE_STEPWISE;
            size->stepwise = {offered.width, offered.maxWidth, 2, offered.height, offered.maxHeight, 2};
        } else {
            size->type = V4L2_FRMSIZE_TYPE_DISCRETE;
            size->discrete = {offered.width, offered.height};
        }
        return 0;
    }
    case VIDIOC_S_FMT: {
        auto* format = static_cast<v4l2_format*>(argument);
        if (format->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || open.streaming)
            return fail(format->type != V4L2_BUF_TYPE_VIDEO_CAPTURE ? EINVAL : EBUSY);
        open.width = format->fmt.pix.width;
        open.height = format->fmt.pix.height;
        // Without a set row length, 640 × 480 gives a stride of 1280 and an image of 614400 bytes.
        open.stride = camera.bytesPerLine != 0 ? camera.bytesPerLine : open.width * 2;
        format->fmt.pix.bytesperline = open.stride;
        format->fmt.pix.sizeimage = open.stride * open.height;
        return 0;
    }
    case VIDIOC_REQBUFS: {
        auto* request = static_cast<v4l2_requestbuffers*>(argument);
        if (request->memory != V4L2_MEMORY_MMAP || open.streaming)
            return fail(EINVAL);
        // Replaces the earlier buffers, which ends pointers mmap() gave for them; a count of 0
        // frees them all. The queue is emptied too, as its indexes meant the old buffers.
        open.buffers.assign(request->count, std::vector<uint8_t>(std::size_t(open.stride) * open.height));
        open.queued.clear();
        return 0;
    }
    case VIDIOC_QUERYBUF: {
        auto* buffer = static_cast<v4l2_buffer*>(argument);
        if (buffer->index >= open.buffers.size())
            return fail(EINVAL);
        buffer->length = uint32_t(open.buffers[buffer->index].size());
        // The offset is a token for mmap(), which divides by 4096 again: buffer 2 gets 8192 and
        // comes back as 2.
        buffer->m.offset = buffer->index * 4096;
        return 0;
    }
    case VIDIOC_QBUF: {
        auto* buffer = static_cast<v4l2_buffer*>(argument);
        if (buffer->index >= open.buffers.size())
            return fail(EINVAL);
        open.queued.push_back(buffer->index);
        return 0;
    }
    case VIDIOC_DQBUF: {
        auto* buffer = static_cast<v4l2_buffer*>(argument);
        // Never waits: without a running stream, a queued buffer and a due frame, the caller gets
        // EAGAIN and can poll().
        if (!open.streaming || open.queued.empty() || std::chrono::steady_clock::now() < open.nextFrame)
            return fail(EAGAIN);
        const uint32_t index = open.queued.front();
        open.queued.erase(open.queued.begin());
        fill(open, open.buffers[index]);
        buffer->index = index;
        buffer->bytesused = camera.bytesUsed != 0 ? camera.bytesUsed : uint32_t(open.buffers[index].size());
        buffer->sequence = uint32_t(open.frames++);
        // Counts from the previous due time, not from now, so a late reader doesn't lower the
        // average rate. At 30 frames per second the step is 33333 µs; max() avoids dividing by
        // zero.
        open.nextFrame += std::chrono::microseconds(1000000 / std::max(1, camera.framesPerSecond));
        return 0;
    }
    case VIDIOC_STREAMON:
        if (open.buffers.empty())
            return fail(EINVAL);
        open.streaming = true;
        // Makes the first frame due at once.
        open.nextFrame = std::chrono::steady_clock::now();
        ++m_started;
        return 0;
    case VIDIOC_STREAMOFF:
        if (open.streaming)
            ++m_stopped;
        open.streaming = false;
        return 0;
    default:
        return fail(ENOTTY);
    }
}

void* FakeV4l2Io::mmap(std::size_t length, int fd, long offset)
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_open.find(fd);
    const std::size_t index = std::size_t(offset / 4096);
    if (found == m_open.end() || index >= found->second.buffers.size() ||
        length > found->second.buffers[index].size()) {
        errno = EINVAL;
        // The value of MAP_FAILED, which callers of mmap test for instead of null.
        return reinterpret_cast<void*>(-1);
    }
    ++m_mapped;
    // Points straight into the buffer's own storage, so it holds until REQBUFS replaces the
    // buffers or close() erases the entry.
    return found->second.buffers[index].data();
}

int FakeV4l2Io::munmap(void*, std::size_t)
{
    const std::lock_guard lock(m_mutex);
    --m_mapped;
    return 0;
}

int FakeV4l2Io::close(int fd)
{
    const std::lock_guard lock(m_mutex);
    return m_open.erase(fd) == 1 ? 0 : fail(EBADF);
}

int FakeV4l2Io::poll(int fd, int timeoutMs)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Stays at max when no frame can come, so the wait runs to the limit and returns 0.
    auto due = std::chrono::steady_clock::time_point::max();
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_open.find(fd);
        if (found == m_open.end())
            return fail(EBADF);
        if (found->second.streaming && !found->second.queued.empty())
            due = found->second.nextFrame;
    }
    // Sleeps with the lock released, so other threads can go on calling. A frame due in 10 ms with
    // a timeout of 100 wakes after 10 and returns 1; one already due returns immediately. A buffer
    // queued during the sleep counts only at the next poll().
    std::this_thread::sleep_until(std::min(due, limit));
    return due <= limit ? 1 : 0;
}

} // namespace lynthorn

#endif
