/*
 * Turns channel requests into calls on a taskbar overlay. A request goes through handle() to
 * answer(), which picks set() or clear(); errors thrown on the way travel back in the task. set()
 * checks the whole argument and builds the icon before it touches the stored badge, so a rejected
 * request leaves the previous one in place.
 */
#include "host/taskbar_badge_plugin.h"

#include "host/map_number.h"
#include "host/taskbar_overlay.h"

#include "app/core/channel_call_error.h"
#include "app/core/missing_plugin_error.h"
#include "app/platform/taskbar_badge.h"

#include <limits>

namespace {

// A side of the badge picture: the number truncated to an integer, or 0 when
// that is not a positive int (NaN, below 1, too large to convert).
int imageSide(double value)
{
    // The negated test catches NaN as well. 16.9 gives 16 and 0.5 gives 0; the limit itself,
    // 2147483647, is refused too.
    if (!(value >= 1.0) || value >= double(std::numeric_limits<int>::max()))
        return 0;
    return int(value);
}

mervanta::ChannelCallError invalidImage()
{
    return mervanta::ChannelCallError(QStringLiteral("bad_args"), QStringLiteral("Invalid badge image"));
}

} // namespace

// The overlay is kept by reference and must outlive this object.
TaskbarBadgePlugin::TaskbarBadgePlugin(mervanta::ChannelMessenger& messenger, TaskbarOverlay& overlay)
    : m_channel(QString::fromLatin1(mervanta::TaskbarBadge::channelName), messenger, mervanta::ChannelMessenger::Side::Host)
    , m_overlay(overlay)
{
    m_channel.setMethodCallHandler(
        [this](const QString& method, const QVariant& arguments) { return handle(method, arguments); });
}

TaskbarBadgePlugin::~TaskbarBadgePlugin()
{
    // Removed first, because the handler captures this.
    m_channel.setMethodCallHandler({});
}

QCoro::Task<QVariant> TaskbarBadgePlugin::handle(QString method, QVariant arguments)
{
    // Every step is immediate; the task only carries the answer or the error.
    co_return answer(method, arguments);
}

QVariant TaskbarBadgePlugin::answer(const QString& method, const QVariant& arguments)
{
    if (method == QLatin1String("set"))
        set(arguments);
    else if (method == QLatin1String("clear"))
        clear();
    else
        throw mervanta::MissingPluginError(
            QStringLiteral("No implementation found for method %1 on channel %2").arg(method, m_channel.name()));
    return {};
}

void TaskbarBadgePlugin::set(const QVariant& arguments)
{
    if (arguments.typeId() != QMetaType::QVariantMap)
        throw mervanta::ChannelCallError(QStringLiteral("bad_args"), QStringLiteral("Expected a map"));
    const QVariantMap map = arguments.toMap();
    const int width = imageSide(mapNumber(map, QStringLiteral("width")));
    const int height = imageSide(mapNumber(map, QStringLiteral("height")));
    const QVariant pixelsValue = map.value(QStringLiteral("pixels"));
    // Missing or non-numeric sides arrive here as 0 from mapNumber(), so they are refused together
    // with sizes below 1.
    if (width == 0 || height == 0 || pixelsValue.typeId() != QMetaType::QByteArray)
        throw invalidImage();
    // Compared without multiplying width × height × 4, which overflows for
    // large sides and would let a short pixel list through.
    const QByteArray pixels = pixelsValue.toByteArray();
    // The product of two positive ints fits in 64 bits.
    const qint64 area = qint64(width) * qint64(height);
    // Four bytes a pixel: 16 x 16 needs 1024 bytes, as 1024 / 4 = 256. The remainder is tested
    // because 1025 / 4 also gives 256 in integer division.
    if (pixels.size() % 4 != 0 || pixels.size() / 4 != area)
        throw invalidImage();

    const QVariant descriptionValue = map.value(QStringLiteral("description"));
    // The description is optional: a missing one, or one of another type, becomes empty text and
    // not an error.
    const QString description =
        descriptionValue.typeId() == QMetaType::QString ? descriptionValue.toString() : QString();

    // Kept in a local until it is known to be valid, so a failure here does not overwrite m_icon.
    QImage icon = m_overlay.makeIcon(pixels, width, height);
    if (icon.isNull())
        throw mervanta::ChannelCallError(QStringLiteral("icon_failed"), QStringLiteral("Could not create badge icon"));
    m_icon = std::move(icon);
    m_description = description;
    m_overlay.apply(m_icon, m_description);
}

void TaskbarBadgePlugin::clear()
{
    // Clearing takes the same path as setting, with a null image and empty text handed to apply().
    m_icon = QImage();
    m_description.clear();
    m_overlay.apply(m_icon, m_description);
}
