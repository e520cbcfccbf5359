// The graph views' bitmap export: the picture drawn into an 8-bit image of
// the export palette (256 entries, the first 22 fixed), compressed with
// our own RLE8 encoder and written as a BMP file (file header, the
// 1064-byte BITMAPINFO, the RLE8 data) by a temporary file renamed over
// the target.
#pragma once

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

namespace kzanalyser {

// The export palette (0xRRGGBB): the 22 fixed colours, then black.
std::vector<uint32_t> ExportPalette();
// An image of the size, filled white, with the export palette.
QImage MakeExportImage(int32_t width, int32_t height);
// BI_RLE8 data of an 8-bit image, rows bottom-up: runs and absolute runs,
// 0 0 after each row, 0 1 at the end.
std::string EncodeRle8(const QImage& image);
// The whole file's bytes.
std::string BuildRle8Bitmap(const QImage& image);
// Writes it; false (and no file left) when it cannot.
bool WriteRle8Bitmap(const QImage& image, const std::string& native_path);

}  // namespace kzanalyser
