/*
 * Turns a blue-green-red picture view into a file image in one of three formats. The bitmap and
 * JPEG writers build the complete file in memory, then pass it to WriteFileSafely once and return
 * its result; the PNG encoder hands the bytes back instead. The writers refuse a width or height
 * below 1 before touching the pixels.
 */
#include "render/picture.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "base/ioerror.h"
#include "base/safewrite.h"

namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(v & 255);
  out.push_back(v >> 8);
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back((v >> (8 * k)) & 255);
}

// The view borrows the vector's storage, so the vector must outlive it and not grow meanwhile.
std::string_view AsText(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

int WriteBmp(const std::string& name, const TPictureView& p) {
  if (p.Width <= 0 || p.Height <= 0) return ioWriteFailed;
  // Bitmap rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes, (15 + 3) & ~3 = 16,
  // so one zero follows each row.
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(p.Width) * 3 + 3) & ~3u;
  const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(p.Height);
  std::vector<std::uint8_t> out;
  out.reserve(54 + imageBytes);
  out.push_back('B');
  out.push_back('M');
  // 54 is the 14-byte file header plus the 40-byte info header; the pixels start right after them.
  Put32(out, 54 + imageBytes);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);  // the info header
  Put32(out, static_cast<std::uint32_t>(p.Width));
  Put32(out, static_cast<std::uint32_t>(p.Height));  // bottom-up rows
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, imageBytes);
  Put32(out, 2835);  // 72 dots per inch
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  // A positive height in the header means the last row is stored first, hence the downward loop.
  // Only Width * 3 bytes are taken from each row, so Stride may exceed that.
  for (int y = p.Height - 1; y >= 0; --y) {
    const std::uint8_t* row = p.Pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(p.Stride);
    out.insert(out.end(), row, row + p.Width * 3);
    out.resize(out.size() + (rowBytes - static_cast<std::uint32_t>(p.Width) * 3), 0);
  }
  return WriteFileSafely(name, AsText(out));
}

int WriteJpeg(const std::string& name, const TPictureView& p) {
  if (p.Width <= 0 || p.Height <= 0) return ioWriteFailed;
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  // The error handler must be in place before jpeg_create_compress, which already reports through
  // it.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Given a null buffer, libjpeg allocates and grows its own; buffer and size are final only after
  // jpeg_finish_compress.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(p.Width);
  cinfo.image_height = static_cast<JDIMENSION>(p.Height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so it is set first.
  jpeg_set_defaults(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(p.Width) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    const std::uint8_t* src =
        p.Pixels + static_cast<std::size_t>(cinfo.next_scanline) * static_cast<std::size_t>(p.Stride);
    for (int x = 0; x < p.Width; ++x) {  // blue, green, red to red, green, blue
      row[3 * x] = src[3 * x + 2];
      row[3 * x + 1] = src[3 * x + 1];
      row[3 * x + 2] = src[3 * x];
    }
    JSAMPROW rows[1] = {row.data()};
    // This call advances next_scanline, which ends the loop.
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  const int error = WriteFileSafely(name, std::string_view(reinterpret_cast<const char*>(buffer), size));
  // The memory came from libjpeg's malloc and is released only after the write that reads it.
  std::free(buffer);
  return error;
}

std::string EncodePng(const TPictureView& p) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(p.Width);
  image.height = static_cast<png_uint_32>(p.Height);
  image.format = PNG_FORMAT_BGR;
  png_alloc_size_t size = 0;  // first asked for, then written into
  if (!png_image_write_get_memory_size(image, size, 0, p.Pixels, p.Stride, nullptr)) return {};
  std::string png(size, '\0');
  // On success size becomes the number of bytes written, and the string is cut to it.
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, p.Pixels, p.Stride, nullptr)) return {};
  png.resize(size);
  return png;
}
