// The hex-format converters of the KZ tool chain: the object converters
// (objtohex, objtosrec, objtoihex, objtoehex) that read the absolute load
// module, the text converters between S-records and Intel HEX (srectoihex,
// srectoehex, ehextosrec, ihextosrec), and the adjusters and binary
// converters (hexadjust, srecadjust, hextobin, srectobin). Each program is a
// thin main over one of the two front ends below; the record formatting is
// shared by all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kzhex {

// ---- Programs ----

enum class CvTool { objtohex, objtosrec, objtoihex, objtoehex, srectoihex, srectoehex, ehextosrec, ihextosrec };
enum class HxTool { hexadjust, srecadjust, hextobin, srectobin };

// Runs one object or text converter; returns its exit status (0 to 3).
int cv_main(CvTool tool, int argc, char** argv);
// Runs one adjuster or binary converter; returns its exit status (0 or 3).
int hx_main(HxTool tool, int argc, char** argv);

// ---- Record lines ----

// Appends one Intel HEX record line ending in CR LF: ':', length, 16-bit
// offset, type, data and the two's complement check sum, upper-case hex.
void ihx_format(std::string& out, uint8_t type, uint16_t offset, const uint8_t* data, size_t count);
// Appends one S-record line ending in CR LF: 'S', the type digit, the count
// (address bytes + data + 1), the address of address_bytes bytes, the data
// and the ones' complement check sum. count + address_bytes must be <= 254.
void srec_format(std::string& out, int type, uint32_t address, int address_bytes, const uint8_t* data,
                 size_t count);
// Data bytes per line where the converters write a run of data lines.
inline constexpr size_t kDataPerLine = 16;
// Appends the Intel HEX data lines (type 00) of count bytes from offset,
// kDataPerLine bytes a line (the last one the rest); with repeat every line
// takes its bytes from the start of data (a fill pattern of kDataPerLine
// bytes). The offset wraps at 16 bits as each line's field does.
void ihx_data_lines(std::string& out, uint16_t offset, const uint8_t* data, size_t count, bool repeat);
// The same for S-record data lines of type 1, 2 or 3 from address.
void srec_data_lines(std::string& out, int type, uint32_t address, const uint8_t* data, size_t count,
                     bool repeat);
// Address bytes of an S-record type (S0, S1, S5, S9: 2; S2, S8: 3; S3, S7: 4).
int srec_address_bytes(int type);
// Most data bytes an S-record line of that type can carry (255 - address - 1).
size_t srec_max_data(int type);

}  // namespace kzhex
