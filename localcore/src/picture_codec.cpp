/*
 * Turns PNG and JPEG bytes into four-byte RGBA pixels and writes RGBA pixels back as PNG. Decoding
 * picks the library by the file's leading signature, not by a name or declared type. Both decoders
 * read the header first, hold it against the pixel limit, and only then size the pixel buffer.
 * Library failures end as an empty optional, and no state is kept between calls.
 */
#include "picture_codec.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>

namespace localcore {

namespace {

std::optional<RgbaImage> decodePng(std::span<const uint8_t> file)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        return std::nullopt;
    // The 64-bit product matters: 65536 by 65536 would wrap to 0 in 32 bits and pass. The limit
    // itself is allowed, so 8192 by 6144 (50331648 pixels) decodes and 8192 by 6145 does not.
    if (image.width == 0 || image.height == 0 ||
        static_cast<uint64_t>(image.width) * image.height > PictureCodec::kMaxPixels) {
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    RgbaImage out{image.width, image.height, std::vector<uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

// jpegFail casts libjpeg's error manager pointer back to this struct, so manager must stay the
// first member.
struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpegFail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1);
}

// Replaces libjpeg's default handler, which prints warnings to stderr.
void jpegQuiet(j_common_ptr, int) {}

// libjpeg reports failures by longjmp; nothing with a destructor may live
// in this frame between setjmp and the end.
bool decodeJpegInto(std::span<const uint8_t> file, RgbaImage& out)
{
    jpeg_decompress_struct info;
    JpegFailure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpegFail;
    failure.manager.emit_message = jpegQuiet;
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK ||
        static_cast<uint64_t>(info.image_width) * info.image_height > PictureCodec::kMaxPixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    out.width = info.output_width;
    out.height = info.output_height;
    // The buffer belongs to the caller, so a longjmp out of the scanline loop skips no destructor
    // for it.
    out.pixels.resize(static_cast<size_t>(out.width) * out.height * 4);
    // libjpeg advances output_scanline itself, and the row pointer is derived from it on each
    // pass.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.pixels.data() + static_cast<size_t>(info.output_scanline) * out.width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

std::optional<std::vector<uint8_t>> PictureCodec::encodePng(const RgbaImage& picture)
{
    if (!picture.isValid())
        return std::nullopt;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.width;
    image.height = picture.height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed; the second call fills a buffer of
    // that size and sets size to the bytes written.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.pixels.data(), 0, nullptr))
        return std::nullopt;
    std::vector<uint8_t> file(size);
    if (!png_image_write_to_memory(&image, file.data(), &size, 0, picture.pixels.data(), 0, nullptr))
        return std::nullopt;
    file.resize(size);
    return file;
}

std::optional<RgbaImage> PictureCodec::decode(std::span<const uint8_t> file)
{
    if (file.size() >= 8 && std::memcmp(file.data(), "\x89PNG\r\n\x1a\n", 8) == 0)
        return decodePng(file);
    if (file.size() >= 3 && std::memcmp(file.data(), "\xff\xd8\xff", 3) == 0) {
        RgbaImage out;
        if (decodeJpegInto(file, out) && out.isValid())
            return out;
    }
    return std::nullopt;
}

} // namespace localcore
