#include "test_surface_provider.h"

namespace localcore {

int64_t TestSurfaceProvider::createTexture()
{
    std::lock_guard lock(m_mutex);
    const int64_t id = m_next++;
    m_textures[id] = Texture{};
    return id;
}

void TestSurfaceProvider::deliverFrame(int64_t texture, int32_t width, int32_t height, const std::vector<uint8_t>& rgba)
{
    std::lock_guard lock(m_mutex);
    Texture& target = m_textures[texture];
    ++target.frames;
    target.width = width;
    target.height = height;
    target.firstPixel = rgba.size() >= 4 ? (uint32_t(rgba[0]) << 24 | uint32_t(rgba[1]) << 16 |
                                            uint32_t(rgba[2]) << 8 | uint32_t(rgba[3]))
                                         : 0;
}

void TestSurfaceProvider::dropTexture(int64_t texture)
{
    std::lock_guard lock(m_mutex);
    m_textures[texture].dropped = true;
}

JsonValue TestSurfaceProvider::json() const
{
    JsonValue list = JsonValue::array();
    std::lock_guard lock(m_mutex);
    for (const auto& [id, texture] : m_textures) {
        JsonValue entry = JsonValue::object();
        entry.set("id", id);
        entry.set("frames", texture.frames);
        entry.set("width", int64_t(texture.width));
        entry.set("height", int64_t(texture.height));
        entry.set("firstPixel", int64_t(texture.firstPixel));
        entry.set("dropped", texture.dropped);
        list.push(std::move(entry));
    }
    JsonValue answer = JsonValue::object();
    answer.set("textures", std::move(list));
    return answer;
}

} // namespace localcore
