// The RLE8 encoder and the BMP file of the graph exports.
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "kzanalyser/graph_bitmap.h"

namespace kzanalyser {

namespace {

// Builds 256-colour images for the graph exports and writes them as RLE8-compressed BMP files.
// MakeExportImage gives an indexed image with the fixed palette for the caller to draw on;
// WriteRle8Bitmap takes it, has BuildRle8Bitmap put the headers and palette before the rows from
// EncodeRle8, and stores the bytes through a temporary file. All multi-byte header values go out
// low byte first.
void put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 255);
  s += static_cast<char>((v >> 8) & 255);
}
// Low half first: 1078, or 0x436, becomes the bytes 36 04 00 00.
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

}  // namespace

std::vector<uint32_t> ExportPalette() {
  // Written as red, green, blue from the high byte down, the reverse of the pens' colours. The
  // route pen's 0x0080FF is therefore 0xFF8000 here.
  std::vector<uint32_t> p = {0x000000, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
                             0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080, 0xC0C0C0,
                             0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4, 0xFF8000, 0x8080FF};
  p.resize(256, 0x000000);
  return p;
}

QImage MakeExportImage(int32_t width, int32_t height) {
  // A null image marks failure, both here and when the allocation fails; WriteRle8Bitmap refuses
  // it.
  if (width <= 0 || height <= 0) return {};
  QImage image(width, height, QImage::Format_Indexed8);
  if (image.isNull()) return image;
  QList<QRgb> table;
  for (uint32_t c : ExportPalette()) table.push_back(qRgb((c >> 16) & 255, (c >> 8) & 255, c & 255));
  image.setColorTable(table);
  image.fill(7);  // white
  return image;
}

// Encodes the rows bottom-up, as BMP stores them. The row 5 5 5 1 2 3 becomes 03 05, then 00 03 01
// 02 03 00, then the row end 00 00. Counts stop at 255 because they take one byte.
std::string EncodeRle8(const QImage& image) {
  std::string out;
  const int w = image.width();
  for (int y = image.height() - 1; y >= 0; --y) {
    const uchar* row = image.constScanLine(y);
    int i = 0;
    while (i < w) {
      int run = 1;
      while (i + run < w && run < 255 && row[i + run] == row[i]) ++run;
      if (run >= 2) {
        out += static_cast<char>(run);
        out += static_cast<char>(row[i]);
        i += run;
        continue;
      }
      // A literal stretch up to the next pair of equal bytes.
      int n = 1;
      while (i + n < w && n < 255 && !(i + n + 1 < w && row[i + n] == row[i + n + 1])) ++n;
      // A zero byte followed by 0, 1 or 2 is an RLE8 escape, so one or two literals are written as
      // runs of length 1.
      if (n < 3) {
        for (int k = 0; k < n; ++k) {
          out += '\1';
          out += static_cast<char>(row[i + k]);
        }
      } else {
        out += '\0';
        out += static_cast<char>(n);
        out.append(reinterpret_cast<const char*>(row + i), static_cast<size_t>(n));
        // RLE8 pads literal stretches to an even number of bytes.
        if (n & 1) out += '\0';
      }
      i += n;
    }
    out += '\0';
    // The bottom-up loop ends with row 0, which gets the end-of-bitmap mark in place of the row
    // end.
    out += y == 0 ? '\1' : '\0';
  }
  if (image.height() == 0) out += std::string("\0\1", 2);
  return out;
}

std::string BuildRle8Bitmap(const QImage& image) {
  const std::string data = EncodeRle8(image);
  std::string f = "BM";
  // The pixel data starts at 14 + 40 + 256 * 4 = 1078: file header, info header and palette.
  put32(f, static_cast<uint32_t>(data.size() + 1078));
  put32(f, 0);
  put32(f, 1078);
  put32(f, 40);
  put32(f, static_cast<uint32_t>(image.width()));
  put32(f, static_cast<uint32_t>(image.height()));
  put16(f, 1);
  put16(f, 8);
  put32(f, 1);  // BI_RLE8
  put32(f, static_cast<uint32_t>(data.size()));
  put32(f, 0);
  put32(f, 0);
  put32(f, 0);
  put32(f, 0);
  for (QRgb c : image.colorTable()) {
    f += static_cast<char>(qBlue(c));
    f += static_cast<char>(qGreen(c));
    f += static_cast<char>(qRed(c));
    f += '\0';
  }
  // Fills a shorter colour table to 256 entries, which keeps the data at offset 1078.
  for (qsizetype i = image.colorTable().size(); i < 256; ++i) f.append(4, '\0');
  return f + data;
}

bool WriteRle8Bitmap(const QImage& image, const std::string& native_path) {
  if (image.isNull() || image.format() != QImage::Format_Indexed8) return false;
  const std::string bytes = BuildRle8Bitmap(image);
  const size_t slash = native_path.rfind('/');
  // The temporary file sits in the target's own directory, so rename stays on one file system and
  // replaces the target in one step. "/a/g.bmp" uses "/a/.bmpXXXXXX".
  std::string temp = (slash == std::string::npos ? std::string(".") : native_path.substr(0, slash)) + "/.bmpXXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = true;
  // write may take only part of the data, so the loop goes on from where it stopped.
  for (size_t at = 0; ok && at < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n <= 0) ok = false;
    else at += static_cast<size_t>(n);
  }
  // close comes first in the condition so that it runs even after a failed write.
  ok = ::close(fd) == 0 && ok;
  // mkstemp creates the file readable by its owner alone.
  if (ok) ::chmod(temp.c_str(), 0644);
  if (!ok || std::rename(temp.c_str(), native_path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace kzanalyser
