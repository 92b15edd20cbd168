/*
 * Finds V4L2 cameras, lists their YUYV sizes and streams frames from them through memory-mapped
 * buffers. V4l2Driver::devices probes the nodes and wraps each camera in a device object; the
 * entry functions cast such objects back to the blocks that hold them. V4l2Capture::start checks
 * the size, sets up the buffers and only then starts the thread, which takes filled buffers,
 * pushes them to the producer and queues them again. Teardown runs in reverse: join the thread,
 * stop streaming, unmap, close.
 */
#include "plugin/capture/v4l2_camera_driver.h"

#ifdef __linux__

#include "plugin/entry/log_line.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <linux/videodev2.h>
#include <sys/mman.h>
#include <utility>

namespace lynthorn {

namespace v4l2_detail {

// `object` must stay the first member: the core library holds a pointer to it, and the entry
// functions cast that pointer back to the whole block. The block owns `device`.
struct DeviceBlock {
    MessagingVideo_Device object;
    V4l2Device* device;
};

// Laid out like DeviceBlock, with `object` first for the cast. `capture` is owned and is null when
// the start failed.
struct SessionBlock {
    MessagingVideo_Session object;
    V4l2Capture* capture;
    bool stopped;
};

// Thrown inside a start when a system call failed (after its log line).
struct Failure {};

// Logs a failed call the way every step of the driver does: "V4L2: ", the
// system's message, and the error code in hexadecimal.
void logFailure(int error)
{
    // EINVAL, which is 22 on Linux, ends the line with "(0x16)".
    LogLine(LogLine::failure) << "V4L2: " << std::strerror(error) << " (0x" << std::hex << error << ")";
}

// A node opened for the length of a block.
class OpenNode {
public:
    OpenNode(V4l2Io& io, const std::string& path) : m_io(io), m_fd(io.open(path))
    {
        // errno is read straight after the open, before another call can change it.
        if (m_fd < 0)
            logFailure(errno);
    }
    ~OpenNode()
    {
        if (m_fd >= 0)
            m_io.close(m_fd);
    }
    OpenNode(const OpenNode&) = delete;
    OpenNode& operator=(const OpenNode&) = delete;
    int fd() const { return m_fd; }
    // Hands the descriptor to the caller; the -1 left behind keeps the destructor from closing it.
    int release() { return std::exchange(m_fd, -1); }

private:
    V4l2Io& m_io;
    int m_fd;
};

std::string cardName(const v4l2_capability& caps)
{
    // The name sits in a fixed-size array, so the length is bounded by the array in case no
    // terminator is found.
    const char* card = reinterpret_cast<const char*>(caps.card);
    return std::string(card, strnlen(card, sizeof caps.card));
}

bool capturesVideo(const v4l2_capability& caps)
{
    // `capabilities` covers the whole physical device, while `device_caps` covers this node alone.
    // A camera's metadata node can therefore show video capture in the first but not in the
    // second, so the second is used when the driver fills it.
    const uint32_t own = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? caps.device_caps : caps.capabilities;
    return (own & V4L2_CAP_VIDEO_CAPTURE) != 0 && (own & V4L2_CAP_STREAMING) != 0;
}

void addSize(std::vector<MessagingVideo_Format>& list, uint32_t width, uint32_t height)
{
    if (width < 1 || height < 1)
        return;
    // Drivers may report a size twice, and a stepwise range may have equal ends; the first entry
    // is kept and the order stays the driver's.
    const bool known = std::any_of(list.begin(), list.end(), [&](const MessagingVideo_Format& each) {
        return each.width == width && each.height == height;
    });
    if (!known)
        list.push_back({width, height, MESSAGING_VIDEO_FORMAT_YUY2});
}

// The YUYV sizes of an open node; logs nothing when it simply has none.
std::vector<MessagingVideo_Format> yuyvSizes(V4l2Io& io, int fd)
{
    std::vector<MessagingVideo_Format> list;
    bool offersYuyv = false;
    for (uint32_t index = 0;; ++index) {
        v4l2_fmtdesc description{};
        description.index = index;
        description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // The driver refuses the first index past its last format, which is how the list ends;
        // another error ends it the same way.
        if (io.ioctl(fd, VIDIOC_ENUM_FMT, &description) != 0)
            break;
        offersYuyv = offersYuyv || description.pixelformat == V4L2_PIX_FMT_YUYV;
    }
    if (!offersYuyv)
        return list;
    for (uint32_t index = 0;; ++index) {
        v4l2_frmsizeenum size{};
        size.index = index;
        size.pixel_format = V4L2_PIX_FMT_YUYV;
        if (io.ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) != 0)
            break;
        // Discrete sizes come one per index. A stepwise or continuous range is described whole by
        // its first entry, so only its two ends are listed: 160x120 up to 1920x1080 gives those
        // two sizes, and start refuses the ones between.
        if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            addSize(list, size.discrete.width, size.discrete.height);
        } else {
            addSize(list, size.stepwise.min_width, size.stepwise.min_height);
            addSize(list, size.stepwise.max_width, size.stepwise.max_height);
            break;
        }
    }
    return list;
}


void sessionFree(MessagingVideo_Session* self);
void sessionStop(MessagingVideo_Session* self);
constexpr MessagingVideo_SessionTable kSessionTable{&sessionFree, &sessionStop};

MessagingVideo_Session* makeSession(V4l2Capture* capture)
{
    // A null capture still gives a session object, marked as stopped from birth, which the caller
    // frees like any other.
    return &(new SessionBlock{{&kSessionTable}, capture, capture == nullptr})->object;
}

void sessionStop(MessagingVideo_Session* self)
{
    if (self == nullptr)
        return;
    auto* block = reinterpret_cast<SessionBlock*>(self);
    if (block->stopped)
        return;
    // The flag is set before the capture is stopped, so a repeated stop, or the one made by
    // sessionFree, returns early.
    block->stopped = true;
    if (block->capture != nullptr)
        block->capture->stop();
}

void sessionFree(MessagingVideo_Session* self)
{
    if (self == nullptr)
        return;
    sessionStop(self);
    auto* block = reinterpret_cast<SessionBlock*>(self);
    delete block->capture;
    delete block;
}

} // namespace v4l2_detail

using namespace v4l2_detail;

// ---- Device ---------------------------------------------------------------

V4l2Device::V4l2Device(std::shared_ptr<V4l2Io> io, std::string friendlyName, std::string displayName)
    : m_io(std::move(io)), m_friendlyName(std::move(friendlyName)), m_displayName(std::move(displayName))
{
}

std::vector<MessagingVideo_Format> V4l2Device::formats() const
{
    // The node is open only for this query, and OpenNode has logged the reason if it could not be
    // opened.
    OpenNode node(*m_io, m_displayName);
    if (node.fd() < 0)
        return {};
    return yuyvSizes(*m_io, node.fd());
}

MessagingVideo_Device* V4l2Device::makeObject(std::unique_ptr<V4l2Device> device)
{
    static constexpr MessagingVideo_DeviceTable kTable{&V4l2Device::free, &V4l2Device::name, &V4l2Device::start,
                                                       &V4l2Device::formats};
    // The block takes over the device, and V4l2Device::free deletes both.
    return &(new DeviceBlock{{&kTable}, device.release()})->object;
}

V4l2Device* V4l2Device::of(MessagingVideo_Device* object)
{
    return object == nullptr ? nullptr : reinterpret_cast<DeviceBlock*>(object)->device;
}

void V4l2Device::free(MessagingVideo_Device* self)
{
    if (self == nullptr)
        return;
    auto* block = reinterpret_cast<DeviceBlock*>(self);
    delete block->device;
    delete block;
}

const char* V4l2Device::name(MessagingVideo_Device* self)
{
    V4l2Device* device = of(self);
    // The returned pointer refers to this cache, so it holds until the next name call or until the
    // device is freed.
    device->m_nameCache = device->m_friendlyName;
    return device->m_nameCache.c_str();
}

const MessagingVideo_Format* V4l2Device::formats(MessagingVideo_Device* self, uintptr_t* count)
{
    V4l2Device* device = of(self);
    // The array belongs to the device and is replaced by the next call. With no sizes the count is
    // 0 and the pointer must not be read.
    device->m_formatCache = device->formats();
    if (count != nullptr)
        *count = device->m_formatCache.size();
    return device->m_formatCache.data();
}

MessagingVideo_Session* V4l2Device::start(MessagingVideo_Device* self, MessagingVideo_Format format,
                                          MessagingVideo_Producer* producer)
{
    // The raw producer is wrapped before anything can fail, so the early returns in
    // V4l2Capture::start need no cleanup of their own for it.
    messaging::video::VideoProducer owned(producer);
    return makeSession(V4l2Capture::start(*of(self), format, std::move(owned)).release());
}

// ---- Capture --------------------------------------------------------------

V4l2Capture::V4l2Capture(std::shared_ptr<V4l2Io> io, int fd, messaging::video::VideoProducer producer)
    : m_io(std::move(io)), m_fd(fd), m_producer(std::move(producer))
{
}

V4l2Capture::~V4l2Capture()
{
    // The order matters: the thread reads the mapped buffers, so it must have ended before close
    // unmaps them.
    stop();
    close();
}

std::unique_ptr<V4l2Capture> V4l2Capture::start(const V4l2Device& device, MessagingVideo_Format format,
                                                messaging::video::VideoProducer producer)
{
    LogLine(LogLine::notice) << "Start V4L2 video " << format.width << "x" << format.height;
    V4l2Io& io = *device.m_io;
    OpenNode node(io, device.m_displayName);
    if (node.fd() < 0) {
        LogLine(LogLine::failure) << "Exception thrown when starting producer: V4L2 failure";
        return nullptr;
    }
    // The sizes are read again from the node just opened, so a format kept from an earlier list is
    // checked against what the camera offers now. Only width and height are compared.
    const std::vector<MessagingVideo_Format> offered = yuyvSizes(io, node.fd());
    const bool found = std::any_of(offered.begin(), offered.end(), [&](const MessagingVideo_Format& each) {
        return each.width == format.width && each.height == format.height;
    });
    if (!found) {
        LogLine(LogLine::failure) << "V4l2Device::start: requested format not found";
        return nullptr;
    }
    // The descriptor now belongs to the capture. From here a failure only has to destroy the
    // capture, whose destructor unmaps what was mapped and closes the node.
    std::unique_ptr<V4l2Capture> capture(new V4l2Capture(device.m_io, node.release(), std::move(producer)));
    try {
        const auto check = [](int result) {
            if (result != 0) {
                logFailure(errno);
                throw Failure{};
            }
        };
        v4l2_format wanted{};
        wanted.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        wanted.fmt.pix.width = format.width;
        wanted.fmt.pix.height = format.height;
        wanted.fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
        wanted.fmt.pix.field = V4L2_FIELD_ANY;
        check(io.ioctl(capture->m_fd, VIDIOC_S_FMT, &wanted));
        // VIDIOC_S_FMT may succeed with a nearby size written back instead of the one asked for.
        // That counts as a failure here, and EINVAL is named directly because errno says nothing
        // after a successful call.
        if (wanted.fmt.pix.width != format.width || wanted.fmt.pix.height != format.height) {
            logFailure(EINVAL);
            throw Failure{};
        }
        capture->m_width = format.width;
        capture->m_height = format.height;
        // YUYV takes two bytes a pixel, so a row 640 pixels wide needs at least 1280 bytes. A
        // driver that pads rows to 1344 keeps its 1344; one that reports 0 gets 1280.
        capture->m_stride = std::max(wanted.fmt.pix.bytesperline, format.width * 2);

        v4l2_requestbuffers request{};
        // Four is a request: the driver writes back the number it granted, and the loop below runs
        // to that number.
        request.count = 4;
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        check(io.ioctl(capture->m_fd, VIDIOC_REQBUFS, &request));
        for (uint32_t index = 0; index < request.count; ++index) {
            v4l2_buffer buffer{};
            buffer.index = index;
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            // Fills in the length and the offset that the mapping needs.
            check(io.ioctl(capture->m_fd, VIDIOC_QUERYBUF, &buffer));
            void* address = io.mmap(buffer.length, capture->m_fd, long(buffer.m.offset));
            if (address == MAP_FAILED) {
                logFailure(errno);
                throw Failure{};
            }
            // Recorded straight after the mapping, so close unmaps it even if a later step fails.
            // Buffers are added in index order, which lets run find one by the driver's index.
            capture->m_buffers.push_back({address, buffer.length});
            // Buffers are queued before streaming starts, so the driver has somewhere to put the
            // first frames.
            check(io.ioctl(capture->m_fd, VIDIOC_QBUF, &buffer));
        }
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        check(io.ioctl(capture->m_fd, VIDIOC_STREAMON, &type));
        // Set only once streaming is on, so that stop sends VIDIOC_STREAMOFF for a started stream
        // and not for a half-made one.
        capture->m_streaming = true;
    } catch (const Failure&) {
        LogLine(LogLine::failure) << "Exception thrown when starting producer: V4L2 failure";
        return nullptr;
    }
    // Started last, so size, stride and buffers are settled before the thread reads them without a
    // lock. The bare pointer holds because the destructor joins the thread.
    capture->m_thread = std::thread([raw = capture.get()] { raw->run(); });
    return capture;
}

void V4l2Capture::run()
{
    while (!m_stopping.load()) {
        // The wait is limited to 50 ms so that the loop looks at m_stopping again even when the
        // camera delivers nothing.
        const int ready = m_io->poll(m_fd, 50);
        if (ready == 0)
            continue;
        if (ready < 0) {
            logFailure(errno);
            return;
        }
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        if (m_io->ioctl(m_fd, VIDIOC_DQBUF, &buffer) != 0) {
            // No filled buffer was ready after all, so the loop goes back to waiting.
            if (errno == EAGAIN)
                continue;
            logFailure(errno);
            return;
        }
        // A frame the driver filled only in part (a short `bytesused`), or a
        // buffer shorter than a frame, is dropped.
        if (buffer.index < m_buffers.size() && !m_stopping.load()) {
            const Buffer& mapped = m_buffers[buffer.index];
            // The byte count is capped at the mapping's length, so a larger `bytesused` cannot
            // cause a read past it. At 640x480 with a stride of 1280 a whole frame is 614400
            // bytes.
            m_producer.pushWholeYuy2(m_width, m_height, m_stride, static_cast<const uint8_t*>(mapped.address),
                                     std::min<uint64_t>(buffer.bytesused, mapped.length));
        }
        // Queued only after the push, because the driver may overwrite the buffer once it has it
        // back. EINVAL is let pass and the loop goes on; other errors end the thread.
        if (m_io->ioctl(m_fd, VIDIOC_QBUF, &buffer) != 0 && errno != EINVAL) {
            logFailure(errno);
            return;
        }
    }
}

void V4l2Capture::stop()
{
    // Each step leaves a state in which a second call does nothing: the thread is no longer
    // joinable and m_streaming is false. That lets the session and the destructor both call this.
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_streaming) {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        m_io->ioctl(m_fd, VIDIOC_STREAMOFF, &type);
        m_streaming = false;
    }
}

void V4l2Capture::close()
{
    for (const Buffer& buffer : m_buffers)
        m_io->munmap(buffer.address, buffer.length);
    m_buffers.clear();
    // The -1 left in m_fd makes a second close harmless.
    if (m_fd >= 0)
        m_io->close(std::exchange(m_fd, -1));
}

// ---- Driver ---------------------------------------------------------------

V4l2Driver::V4l2Driver(std::shared_ptr<V4l2Io> io) : m_io(std::move(io))
{
    static constexpr MessagingVideo_DriverTable kTable{&V4l2Driver::devicesEntry};
    // The block keeps a pointer to this driver, so the driver must stay at the same address while
    // the core library uses the object.
    m_block = {{&kTable}, this};
}

MessagingVideo_Device** V4l2Driver::devicesEntry(MessagingVideo_Driver* self, uintptr_t* count)
{
    return reinterpret_cast<Block*>(self)->driver->devices(count);
}

MessagingVideo_Device** V4l2Driver::devices(uintptr_t* count)
{
    // The last array's devices belong to the core library now.
    m_devices.clear();
    for (const std::string& path : m_io->nodes()) {
        // A node that cannot be opened is passed over without a log line, so one busy or forbidden
        // node does not hide the others.
        const int fd = m_io->open(path);
        if (fd < 0)
            continue;
        v4l2_capability caps{};
        // The capabilities are looked at only if the query succeeded.
        const bool camera = m_io->ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0 && capturesVideo(caps);
        m_io->close(fd);
        if (!camera)
            continue;
        std::string stable = m_io->byPathOf(path);
        // formats and start later open the device by this last argument, so it must be a path that
        // can be opened: the by-path name when there is one, otherwise the node's own path.
        m_devices.push_back(V4l2Device::makeObject(
            std::make_unique<V4l2Device>(m_io, cardName(caps), stable.empty() ? path : std::move(stable))));
    }
    if (count != nullptr)
        *count = m_devices.size();
    // The array is this driver's own storage and is reused by the next call, so the caller must be
    // done with it by then.
    return m_devices.data();
}

} // namespace lynthorn

#endif
