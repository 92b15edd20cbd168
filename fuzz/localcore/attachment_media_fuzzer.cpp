// Fuzzes what the local core reads from the files of attachments: the media
// type from the content, the media facts of every type from the file's head
// and tail, the decoding of pictures for thumbnails, and the reduction of a
// name to a safe last component. None of them may crash or read out of
// bounds; a decoded picture fills its size exactly, and a reduced name is a
// single harmless component.

#include "localcore/src/media_facts.h"
#include "localcore/src/media_type.h"
#include "localcore/src/picture_codec.h"
#include "localcore/src/safe_file_name.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

using namespace localcore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> file(data, size);
    constexpr size_t kWindow = 64 * 1024;
    const std::span<const uint8_t> head = file.first(std::min(size, kWindow));
    const std::span<const uint8_t> tail = file.last(std::min(size, kWindow));

    const std::string detected = MediaType::detect(head);
    if (!MediaType::normalize(detected))
        std::abort();
    static constexpr std::array kTypes = {"image/png", "image/gif",  "image/jpeg", "image/webp",
                                          "image/bmp", "audio/ogg", "audio/wav"};
    for (const char* type : kTypes) {
        const MediaFacts facts = MediaFacts::read(type, head, tail, size);
        if (facts.kind == MediaFacts::Kind::Image && (facts.width == 0 || facts.height == 0))
            std::abort();
    }

    if (const std::optional<RgbaImage> picture = PictureCodec::decode(file); picture && !picture->isValid())
        std::abort();

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string name = SafeFileName::lastComponent(text);
    if (name.empty() || name == "." || name == ".." || name.size() > 255 ||
        name.find_first_of("/\\") != std::string::npos)
        std::abort();
    if (const std::optional<std::string> type = MediaType::normalize(text); type && !MediaType::normalize(*type))
        std::abort();
    return 0;
}
