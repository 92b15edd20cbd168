/*
 * Keeps one record per texture handed out, so a test can read back what was delivered to it.
 * allocate creates the record and a texture that holds just the identifier and a shared reference
 * to the provider; delivered frames and the texture's destructor go back through the provider,
 * which updates the record under its mutex. Records are not erased, so json still lists a
 * destroyed texture, marked as dropped.
 */
#include "test_surface_provider.h"

namespace localcore {

class TestSurfaceProvider::Texture : public RenderingTexture {
public:
    Texture(std::shared_ptr<TestSurfaceProvider> provider, int64_t id) : m_provider(std::move(provider)), m_id(id) {}
    ~Texture() override { m_provider->drop(m_id); }

    int64_t id() const override { return m_id; }
    void deliverFrame(int32_t width, int32_t height, std::vector<uint8_t> rgba) override
    {
        m_provider->record(m_id, width, height, rgba);
    }

private:
    // Keeps the provider alive until the last texture is gone, so the destructor can still reach
    // it.
    const std::shared_ptr<TestSurfaceProvider> m_provider;
    const int64_t m_id;
};

std::unique_ptr<RenderingTexture> TestSurfaceProvider::allocate()
{
    std::lock_guard lock(m_mutex);
    const int64_t id = m_next++;
    m_textures[id] = Record{};
    // shared_from_this needs a provider already owned by a shared_ptr; otherwise it throws
    // std::bad_weak_ptr.
    return std::make_unique<Texture>(shared_from_this(), id);
}

void TestSurfaceProvider::record(int64_t texture, int32_t width, int32_t height, const std::vector<uint8_t>& rgba)
{
    std::lock_guard lock(m_mutex);
    Record& target = m_textures[texture];
    ++target.frames;
    target.width = width;
    target.height = height;
    // Packed with the first byte on top: 0x11, 0x22, 0x33, 0xFF give 0x112233FF. A buffer shorter
    // than one pixel gives 0.
    target.firstPixel = rgba.size() >= 4 ? (uint32_t(rgba[0]) << 24 | uint32_t(rgba[1]) << 16 |
                                            uint32_t(rgba[2]) << 8 | uint32_t(rgba[3]))
                                         : 0;
}

void TestSurfaceProvider::drop(int64_t texture)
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
        // Widened to 64 bits, so a value above 0x7FFFFFFF stays positive.
        entry.set("firstPixel", int64_t(texture.firstPixel));
        entry.set("dropped", texture.dropped);
        list.push(std::move(entry));
    }
    JsonValue answer = JsonValue::object();
    answer.set("textures", std::move(list));
    return answer;
}

} // namespace localcore
