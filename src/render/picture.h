#pragma once
// Picture files of the renderer's 24-bit image: Windows bitmaps, JPEG (through libjpeg
// with its default settings) and PNG in memory (through libpng).

#include <cstdint>
#include <string>

// A 24-bit image: rows of blue, green, red bytes, Stride bytes apart, top row first.
struct TPictureView {
  const std::uint8_t* Pixels;
  int Width, Height, Stride;
};

// Both return 0 or an I/O error code; the old file is replaced only once the new one is
// complete.
int WriteBmp(const std::string& name, const TPictureView& picture);
int WriteJpeg(const std::string& name, const TPictureView& picture);

// The picture as a PNG file's bytes; empty when libpng fails (no memory).
std::string EncodePng(const TPictureView& picture);
