// Writers of the adjusters and binary converters: srecadjust's and
// hexadjust's records of one fixed length over the whole range, the binary
// image in one file or dealt out over several, and the map file.
#include <algorithm>
#include <cstring>

#include "hexio.h"
#include "hxrun.h"

namespace kzhex {

namespace {

// Opens the run's output i; 113 when it cannot be made.
kzsys::OutputFile& open_output(HxRun& run, size_t i, bool binary = true) {
  auto f = std::make_unique<kzsys::OutputFile>();
  if (!f->open(run.output_paths[i], binary)) run.fail(113, run.output_paths[i]);
  run.outputs.push_back(std::move(f));
  return *run.outputs.back();
}

// Renames every output into place; on a failure the ones already in place
// are removed again, so a run leaves all of its outputs or none.
void commit_all(HxRun& run, const std::vector<std::string>& paths) {
  for (size_t i = 0; i < run.outputs.size(); ++i) {
    if (!run.outputs[i]->commit(kzsys::OutputFile::Replace::quick)) {
      for (size_t k = 0; k < i; ++k) std::remove(paths[k].c_str());
      run.fail(114, paths[i]);
    }
  }
  run.outputs.clear();
}

class RecordOut {
 public:
  RecordOut(HxRun& run, kzsys::OutputFile& f) : run_(run) { sink_.attach(f.fp()); }
  std::string& buf() {
    run_.poll_cancel();
    return sink_.buf();
  }
  void pump() {
    if (!sink_.pump()) run_.fail(114, run_.output_paths[0]);
  }
  void finish() {
    if (!sink_.finish()) run_.fail(114, run_.output_paths[0]);
  }

 private:
  HxRun& run_;
  LineSink sink_;
};

void check_image(HxRun& run, uint32_t start, uint32_t end) {
  if (run.image.size() != static_cast<size_t>(end - start) + 1) run.fail(999, "2");
}

}  // namespace

void srec_adjust_write(HxRun& run) {
  const HxSettings& s = run.s;
  uint32_t start = s.range_start, end = s.range_end;
  if (s.relocation_given) {
    end = end + (s.relocation - start);
    start = s.relocation;
  }
  check_image(run, start, end);
  RecordOut out(run, open_output(run, 0));
  out.buf() += run.s0_text + "\r\n";
  const int type = s.format;  // 1, 2 or 3
  const int ab = type + 1;
  const uint32_t len_max = s.record_length;
  uint64_t a = start;
  size_t done = 0, n = run.image.size();
  while (done < n) {
    size_t len = std::min<size_t>(len_max - a % len_max, n - done);
    srec_format(out.buf(), type, static_cast<uint32_t>(a), ab, run.image.data() + done, len);
    out.pump();
    a += len;
    done += len;
  }
  uint32_t entry = run.start_seen && run.start_address >= start && run.start_address <= end ? run.start_address : 0;
  srec_format(out.buf(), 10 - type, entry, ab, nullptr, 0);
  out.finish();
  commit_all(run, run.output_paths);
}

void hex_adjust_write(HxRun& run) {
  const HxSettings& s = run.s;
  uint32_t start = s.range_start, end = s.range_end;
  if (s.relocation_given) {
    end = end + (s.relocation - start);
    start = s.relocation;
  }
  check_image(run, start, end);
  RecordOut out(run, open_output(run, 0));
  const uint32_t len_max = s.record_length;
  uint64_t address = start;
  size_t done = 0, remaining = run.image.size();
  bool segment_written = false, segment_reset = false;
  auto ext = [&](uint8_t type, uint16_t value) {
    uint8_t b[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    ihx_format(out.buf(), type, 0, b, 2);
    out.pump();
  };
  while (remaining > 0) {
    uint32_t bank = 0;
    if (address > 0xFFFFF) {
      bank = static_cast<uint32_t>(address >> 16);
      if (segment_written && !segment_reset) {
        ext(0x02, 0);
        segment_reset = true;
      }
      ext(0x04, static_cast<uint16_t>(bank));
    } else if (address > 0xFFFF) {
      bank = static_cast<uint32_t>(address >> 16);
      ext(0x02, static_cast<uint16_t>(bank * 0x1000));
      segment_written = true;
    }
    size_t in_bank = bank == (end >> 16) ? remaining
                                         : static_cast<size_t>((static_cast<uint64_t>(bank) + 1) * 0x10000 - address);
    in_bank = std::min(in_bank, remaining);
    while (in_bank > 0) {
      size_t len = std::min<size_t>(len_max - address % len_max, in_bank);
      ihx_format(out.buf(), 0x00, static_cast<uint16_t>(address), run.image.data() + done, len);
      out.pump();
      address += len;
      done += len;
      remaining -= len;
      in_bank -= len;
    }
  }
  if (run.start_seen) {
    uint32_t a = run.start_address >= start && run.start_address <= end ? run.start_address : 0;
    uint8_t b[4];
    if (a >= 0x100000) {
      b[0] = static_cast<uint8_t>(a >> 24);
      b[1] = static_cast<uint8_t>(a >> 16);
      b[2] = static_cast<uint8_t>(a >> 8);
      b[3] = static_cast<uint8_t>(a);
      ihx_format(out.buf(), 0x05, 0, b, 4);
    } else {
      uint16_t cs = static_cast<uint16_t>((a / 16) & 0xF000), ip = static_cast<uint16_t>(a & 0xFFFF);
      b[0] = static_cast<uint8_t>(cs >> 8);
      b[1] = static_cast<uint8_t>(cs);
      b[2] = static_cast<uint8_t>(ip >> 8);
      b[3] = static_cast<uint8_t>(ip);
      ihx_format(out.buf(), 0x03, 0, b, 4);
    }
  }
  ihx_format(out.buf(), 0x01, 0, nullptr, 0);
  out.finish();
  commit_all(run, run.output_paths);
}

void bin_write(HxRun& run) {
  const HxSettings& s = run.s;
  const ByteBlock& img = run.image;
  const size_t count = run.output_paths.size();
  if (!run.streamed)
    for (size_t i = 0; i < count; ++i) open_output(run, i);
  auto put = [&](size_t i, const uint8_t* p, size_t n) {
    if (std::fwrite(p, 1, n, run.outputs[i]->fp()) != n) run.fail(114, run.output_paths[i]);
  };
  if (run.streamed) {
    // outputs[0] holds the range already.
  } else if (count == 1) {
    for (size_t at = 0; at < img.size(); at += 0x10000) {
      run.poll_cancel();
      put(0, img.data() + at, std::min<size_t>(0x10000, img.size() - at));
    }
  } else {
    const size_t turn = s.split_bytes;
    size_t at = 0;
    for (size_t i = 0; at < img.size(); i = (i + 1) % count) {
      if (i == 0) run.poll_cancel();
      size_t n = std::min(turn, img.size() - at);
      put(i, img.data() + at, n);
      at += n;
    }
  }
  for (size_t i = 0; i < count; ++i)
    if (std::fflush(run.outputs[i]->fp()) != 0) run.fail(114, run.output_paths[i]);

  std::vector<std::string> paths = run.output_paths;
  if (s.map_given) {
    // The map lists what was done; its lines end in CR LF as the suite's
    // text files do.
    auto map = std::make_unique<kzsys::OutputFile>();
    if (!map->open(s.map)) run.fail(113, s.map);
    std::string t;
    char line[600];
    std::vector<std::string> ins = run.inputs();
    for (size_t i = 0; i < ins.size(); ++i) {
      std::snprintf(line, sizeof line, i == 0 ? "Input file    : %s\r\n" : "              : %s\r\n", ins[i].c_str());
      t += line;
    }
    for (size_t i = 0; i < count; ++i) {
      std::snprintf(line, sizeof line, i == 0 ? "Output file   : %s\r\n" : "              : %s\r\n",
                    run.output_paths[i].c_str());
      t += line;
    }
    std::snprintf(line, sizeof line, "Convert range : 0x%08x - 0x%08x\r\n", s.range_start, s.range_end);
    t += line;
    if (s.split_given) {
      std::snprintf(line, sizeof line, "Split byte    : %u\r\n", s.split_bytes);
      t += line;
    }
    std::snprintf(line, sizeof line, "Padding data  : 0x%02x\r\n", s.fill);
    t += line;
    if (std::fwrite(t.data(), 1, t.size(), map->fp()) != t.size()) run.fail(114, s.map);
    run.outputs.push_back(std::move(map));
    paths.push_back(s.map);
  }
  commit_all(run, paths);
}

}  // namespace kzhex
