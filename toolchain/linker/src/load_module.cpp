// The load module writer. The body (library names, units, and for
// relocatable links the text) goes to a work file while its names enter the
// name area; then the load module gets the file header, the name area, the
// module header and the body, followed by the merged text of absolute
// links, the debug records with their index, and the end record. With -fill
// or -cs the linker's own unit 0 holds the generated fill blocks.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "kvomf/omf.h"
#include "output_internal.h"

namespace kzlink {

namespace {

// Assembles the load module in several passes over the linked inputs. Writer::write numbers the
// units first, then rewrites their headers and lists, relocates the text, and copies the collected
// body behind the finished name area. Merged text and debug records go straight to the load module
// after that. Each pass reopens an input and selects its name area where names are decoded,
// because the KvOMF library holds the current format and names as shared state. WriteFailed
// abandons the run from any depth, and load_module_complete becomes true only after the final
// flush.
constexpr const char* kGeneratedUnit = "__LINKER_GENERATED__";
// Marks a slot of the debug index whose unit has no debug records.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// A failed write has been reported; the writer stops.
struct WriteFailed {};

// Does not return on failure. It also serves plain fwrite calls, which pass OMF_ERR_WRITE after a
// short write.
void check(int rc, const std::string& file) {
  if (rc == OMF_OK) return;
  link_report(rc == OMF_ERR_MEMORY ? 936 : 114, file.c_str());
  throw WriteFailed{};
}

const std::string& body_name() { return g_link.module_work_names[0]; }

// Makes the module's name area the one the decoders read.
class NameAreaSelection {
 public:
  ~NameAreaSelection() { release(); }
  // The previous module's area is freed first, even if parsing the new one then fails. A module
  // without a name area counts as success and leaves none selected.
  bool select(const LinkModule& m) {
    release();
    if (!m.name_area) return true;
    return omf_parse_name_area_in_place(m.name_area->bytes, m.name_area->size, &area_) == OMF_OK;
  }

 private:
  void release() {
    if (area_) omf_free_record(area_, 0x82);
    area_ = nullptr;
  }
  OmfNameArea* area_ = nullptr;
};

// Streams are opened on demand and closed after each pass. An input that cannot be opened is
// marked failed, so later passes can skip it.
bool ensure_open(LinkInput& in) {
  if (in.stream) return true;
  in.stream = g_link.images.open(in.path, in.image);
  if (!in.stream) {
    link_report(115, in.path);
    in.failed = 1;
  }
  return in.stream != nullptr;
}

void close_stream(LinkInput& in) {
  delete in.stream;
  in.stream = nullptr;
}

bool seek(LinkInput& in, int64_t offset) {
  if (in.stream->seek(offset)) return true;
  link_report(115, in.path);
  in.failed = 1;
  return false;
}

// Opens an input and gives the KvOMF library the generation and format
// version of its module again (the decoders' layouts follow them), by
// reading the module's file header once more.
bool reopen_module(LinkInput& in) {
  if (!ensure_open(in)) return false;
  LinkModule& m = *in.module;
  // Drops the generation left by the previous input before this module's header is read.
  omf_set_generation(0);
  RecordInHand rec;
  if (!seek(in, m.start_offset) || read_record(in, rec)) return false;
  if (rec.type == 0x81) {
    Decoded<OmfFileHeader> fh(rec.type);
    return decode_record(in, omf_parse_file_header_v2, rec, fh) == 0;
  }
  if (rec.type == 0x80) {
    Decoded<OmfFileHeader> fh(rec.type);
    return decode_record(in, omf_parse_file_header_v1, rec, fh) == 0;
  }
  link_report(138, in.path);
  in.failed = 1;
  return false;
}

// The inputs whose modules take part, in output order.
std::vector<LinkInput*> linked_inputs() {
  // The order of this list fixes the unit numbers and the positions in debug_at. An input that
  // fails later stays in the list, so later loops test the failed flag instead of removing it.
  std::vector<LinkInput*> out;
  for (LinkInput* in = g_link.inputs.head; in; in = in->next)
    if (!in->failed && in->module) out.push_back(in);
  return out;
}

// Holds the state of one run; write_load_module makes a fresh one each time. The passes share run,
// unit_count, debug_at and blocks, so the order in write() matters.
struct Writer {
  OutputRun run;
  std::vector<LinkInput*> inputs;
  uint32_t unit_count = 0;
  // Per input: where its debug records start (-1: none), by position.
  std::vector<int64_t> debug_at;
  std::vector<uint32_t> debug_index;  // file offset of each unit's 0xB2
  NameAreaSelection names;

  // ---- Generated blocks ----

  struct Generated {
    // Both ends are inclusive.
    uint32_t address, last;
    uint8_t pattern[4];
  };
  std::vector<Generated> generated;

  // Turns the -cs ranges, the places for stored sums and the -fill areas into blocks of unit 0. A
  // block's index in the list is its section number, which write_generated_unit relies on.
  bool make_generated_blocks() {
    for (const CheckSum& c : g_link.opt.check_sums) {
      for (const CheckSumRange& r : c.ranges) generated.push_back({r.start, r.end, {c.fill, c.fill, c.fill, c.fill}});
      if (!c.store) continue;
      // Computed in 64 bits so that a sum near the top of the address space does not wrap. A
      // 2-byte sum at 0x1000 has last = 0x1001.
      uint64_t last = static_cast<uint64_t>(c.address) + check_sum_width(c) - 1;
      // A stored sum may not lie inside any summed range, its own included, because storing it
      // would change bytes that a sum covers. An overlap ends the run without a complete module.
      for (const CheckSum& o : g_link.opt.check_sums)
        for (const CheckSumRange& r : o.ranges)
          if (c.address <= r.end && last >= r.start) {
            link_report(4704);
            return false;
          }
      // The place of the sum starts as zeros; store_check_sums puts in the value after merging.
      generated.push_back({c.address, static_cast<uint32_t>(last), {0, 0, 0, 0}});
    }
    for (const FillArea& f : g_link.opt.fill_areas) {
      Generated g{f.start, f.end, {}};
      uint32_t n = f.unit_bits / 8;
      // Repeats the fill unit until 4 bytes are full. For the 16-bit value 0x1234, n is 2 and the
      // pattern is 12 34 12 34, or 34 12 34 12 when little_endian is set.
      for (uint32_t i = 0; i < 4; ++i) {
        uint32_t k = i % n;  // byte k of the unit
        uint32_t shift = 8 * (f.little_endian ? k : n - 1 - k);
        g.pattern[i] = static_cast<uint8_t>(f.value >> shift);
      }
      generated.push_back(g);
    }
    for (uint32_t i = 0; i < generated.size(); ++i) {
      const Generated& g = generated[i];
      TextPiece p;
      p.unit = 0;
      p.section = i;
      p.sequence = run.sequence++;
      p.address = p.section_address = g.address;
      p.last = g.last;
      p.alignment = 1;
      // A pattern piece carries just its 4 bytes, so even a huge fill area needs no buffer of its
      // own size here.
      p.pattern = true;
      std::memcpy(p.pattern_bytes, g.pattern, 4);
      run.pieces.push_back(std::move(p));
    }
    return true;
  }

  void write_generated_unit() {
    OmfUnitHeader h{};
    h.kind = 0;
    h.section_count = static_cast<uint32_t>(generated.size());
    h.unit_name = kGeneratedUnit;
    h.tool_tag = "L_VA20";
    std::memcpy(h.stamp, g_link.date14.c_str(), std::min<size_t>(14, g_link.date14.size()));
    h.byte35 = 0;
    h.flag = 0;
    h.value7 = 0x7F;
    h.bytes5[0] = 0xFF;
    check(omf_write_unit_header(run.body, &h), body_name());
    for (uint32_t i = 0; i < generated.size(); ++i) {
      const Generated& g = generated[i];
      char name[48];
      std::snprintf(name, sizeof name, "__LINKER_GENERATED_%u_", i);
      OmfSectionDef d{};
      d.kind = 0;
      d.address = d.full_address = g.address;
      d.size = g.last - g.address + 1;
      // A block over the whole 32-bit address space, 0 to 0xFFFFFFFF, wraps to size 0, and
      // open_size tells it from an empty one.
      d.open_size = d.size == 0;
      d.alignment = 1;
      d.type = kTypeConst;
      d.link = kLinkOwn;
      d.init = 1;
      d.name = name;
      check(omf_write_section_def(run.body, &d), body_name());
    }
    check(omf_write_record_97(run.body, &empty_globals), body_name());
  }
  // Written where a unit has no global symbols to pass on, so that its records still end with a
  // 0x97.
  OmfGlobalSymbolList empty_globals{0, nullptr};

  // ---- Units ----

  void write_section(const UnitSection& s, bool image) {
    bool absolute = run.absolute;
    OmfSectionDef d{};
    d.kind = absolute ? 0 : (s.kind & 1);
    d.address = d.full_address = image ? s.image.address : s.run.address;
    d.open_size = s.open_size;
    d.size = s.open_size ? 0 : s.size;
    d.alignment = s.alignment;
    d.type = s.type;
    d.link = s.link;
    d.read = image ? 1 : s.read;
    d.write = image ? 0 : (absolute && (s.flags & kSectionHasImage) ? 1 : s.write);
    d.execute = s.execute;
    d.init = s.init;
    // Declared outside the condition because d.name points into it until the definition has been
    // written.
    std::string rom;
    if (image) rom = std::string("_ROM_") + s.name;
    d.name = image ? rom.c_str() : s.name;
    check(omf_write_section_def(run.body, &d), body_name());
  }

  // Rewrites one unit of an open input. False when the input cannot be read.
  bool write_unit(LinkInput& in, LinkUnit& u) {
    LinkModule& m = *in.module;
    bool absolute = run.absolute;
    bool lists = !absolute || g_link.opt.symtab;
    RecordInHand rec;
    if (!seek(in, u.header_offset) || read_record(in, rec)) return false;
    Decoded<OmfUnitHeader> uh(rec.type);
    if (rec.type != 0x90 && rec.type != 0x10) return bad(in);
    if (decode_record(in, rec.type == 0x90 ? omf_parse_unit_header : omf_parse_unit_header_v1, rec, uh)) return false;
    // Decoders of the lists take their counts from the last unit header.
    OmfUnitHeader h = *uh.rec;
    h.kind = 0;
    // Each section with an image gets a second definition, so 5 sections with 2 images are
    // announced as 7.
    if (absolute) h.section_count = static_cast<uint32_t>(u.sections.size()) + u.image_count;
    // Only the output header is changed. The input's counts in uh still decide below which list
    // records have to be read.
    if (!lists) h.extref_count = h.extdef_count = 0;
    check(omf_write_unit_header(run.body, &h), body_name());

    // Reads past the input's own definitions; the new ones come from u.sections, which holds the
    // addresses.
    for (uint32_t i = 0; i < u.section_count; ++i)
      if (read_record(in, rec)) return false;
    for (const UnitSection& s : u.sections) write_section(s, false);
    // Image definitions follow all the others, so the first definitions keep their section
    // numbers.
    if (absolute)
      for (const UnitSection& s : u.sections)
        if (s.flags & kSectionHasImage) write_section(s, true);

    if (uh->extref_count) {
      if (read_record(in, rec)) return false;
      if (rec.type != 0x94 && rec.type != 0x14) return bad(in);
      if (lists) {
        Decoded<OmfExtRefList> list(rec.type);
        if (decode_record(in, rec.type == 0x94 ? omf_parse_extref_list : omf_parse_extref_list_v1, rec, list))
          return false;
        check(omf_write_extref_list(run.body, list.rec), body_name());
      }
    }
    if (uh->extdef_count) {
      if (read_record(in, rec)) return false;
      if (rec.type != 0x96 && rec.type != 0x16) return bad(in);
      if (lists) {
        Decoded<OmfExtDefList> list(rec.type);
        if (decode_record(in, rec.type == 0x96 ? omf_parse_extdef_list : omf_parse_extdef_list_v1, rec, list))
          return false;
        check(omf_write_extdef_list(run.body, list.rec), body_name());
      }
    }

    // The global-symbol record.
    bool take = (!absolute || ((g_link.mode_setting & kModeDebug) && g_link.opt.global_symbols));
    // Only format version 3 has this record in the input. It is read even when the symbols are not
    // taken, and other versions get an empty one.
    if (m.format_version == 3) {
      if (read_record(in, rec)) return false;
      if (rec.type != 0x97) return bad(in);
      Decoded<OmfGlobalSymbolList> globals(rec.type);
      if (decode_record(in, omf_parse_record_97, rec, globals)) return false;
      check(omf_write_record_97(run.body, take ? globals.rec : &empty_globals), body_name());
    } else {
      check(omf_write_record_97(run.body, &empty_globals), body_name());
    }
    return true;
  }

  // Returns false so that callers can report a malformed input and give up in one statement.
  bool bad(LinkInput& in) {
    link_report(138, in.path);
    in.failed = 1;
    return false;
  }

  // ---- Text ----

  void relocate(LinkInput& in, size_t position) {
    LinkModule& m = *in.module;
    RecordInHand rec;
    if (!seek(in, m.text_position) || read_record(in, rec)) return;
    int end = relocate_module(in, run, rec);
    // relocate_module reports a failed write through a flag, which is turned here into the
    // exception that ends the run.
    if (run.write_failed) throw WriteFailed{};
    if (end == 0x30 || end == 0xB0) {
      debug_at[position] = static_cast<int64_t>(in.stream->pos);
    }
  }

  // ---- Merged text ----

  std::vector<TextBlock> blocks;

  // Callback for the check sums; context is the Writer, whose blocks must already be merged. It
  // fills only the bytes that some block covers and leaves the rest of out as it was. count must
  // be at least 1, since hi is the last address wanted.
  static void read_image(void* context, uint32_t start, uint32_t count, uint8_t* out) {
    auto* self = static_cast<Writer*>(context);
    uint8_t pad = static_cast<uint8_t>(g_link.opt.pad_byte);
    uint64_t hi = static_cast<uint64_t>(start) + count - 1;
    for (const TextBlock& b : self->blocks) {
      if (b.end < start || b.start > hi) continue;
      // Clips the block to the request. For start 0x100, count 0x10 and a block from 0x108 to
      // 0x1FF, 8 bytes are rendered at out + 8.
      uint64_t s = std::max<uint64_t>(start, b.start), e = std::min<uint64_t>(hi, b.end);
      render_block(b, static_cast<uint32_t>(s), static_cast<uint32_t>(e - s + 1), pad, out + (s - start));
    }
  }

  // One 0xA2 record whose bytes are rendered in windows as they are written.
  void write_text_record(std::FILE* f, const TextBlock& b, uint32_t from, uint32_t count, const std::string& file) {
    constexpr uint32_t kWindow = 4u << 20;
    uint8_t head[5 + 8];
    uint32_t offset = from - b.section_address;
    // The length field covers the whole record: 13 bytes of head, the text and the closing sum
    // byte. 16 bytes of text give 30.
    uint32_t total = 4 + 8 + count + 2;
    head[0] = 0xA2;
    for (int i = 0; i < 4; ++i) {
      head[1 + i] = static_cast<uint8_t>(total >> (24 - 8 * i));
      head[5 + i] = static_cast<uint8_t>(offset >> (24 - 8 * i));
      head[9 + i] = static_cast<uint8_t>(count >> (24 - 8 * i));
    }
    uint8_t sum = 0;
    for (uint8_t c : head) sum = static_cast<uint8_t>(sum + c);
    if (std::fwrite(head, 1, sizeof head, f) != sizeof head) check(OMF_ERR_WRITE, file);
    std::vector<uint8_t> window;
    uint8_t pad = static_cast<uint8_t>(g_link.opt.pad_byte);
    // Rendering at most 4 MiB at a time bounds the memory for large blocks and lets an interrupt
    // be noticed between windows.
    for (uint64_t done = 0; done < count;) {
      uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(kWindow, count - done));
      window.resize(n);
      render_block(b, static_cast<uint32_t>(from + done), n, pad, window.data());
      for (uint8_t c : window) sum = static_cast<uint8_t>(sum + c);
      if (std::fwrite(window.data(), 1, n, f) != n) check(OMF_ERR_WRITE, file);
      done += n;
      link_check_interrupt();
    }
    // The complement makes all bytes of the record, this one included, add up to 0xFF modulo 256.
    uint8_t end = static_cast<uint8_t>(~sum);
    if (std::fwrite(&end, 1, 1, f) != 1) check(OMF_ERR_WRITE, file);
  }

  void write_merged_text(std::FILE* f, const std::string& file) {
    blocks = merge_text_pieces(run.pieces, run.generated);
    if (!g_link.opt.check_sums.empty()) {
      // The sums are computed from the merged blocks before any is stored, and both steps come
      // before writing, so the records contain the final values.
      compute_check_sums(g_link.opt.check_sums, read_image, this);
      if (!store_check_sums(blocks, g_link.opt.check_sums)) throw WriteFailed{};
    }
    // A record holds less than 4 GiB; larger blocks go out in parts.
    constexpr uint64_t kPart = 0x80000000ull;
    for (const TextBlock& b : blocks) {
      // Each part gets its own 0xA0 and 0xA2 records. A 3 GiB block goes out as 2 GiB and then 1
      // GiB, the second with an offset larger by 0x80000000.
      for (uint64_t done = 0; done < b.length(); done += kPart) {
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(kPart, b.length() - done));
        check(omf_write_record_a0(f, b.unit, b.section, b.source), file);
        write_text_record(f, b, static_cast<uint32_t>(b.start + done), n, file);
      }
    }
  }

  // ---- Debug records ----

  void note_debug_unit(std::FILE* f, uint32_t unit) {
    off_t at = ftello(f);
    if (unit < debug_index.size() && at >= 0) debug_index[unit] = static_cast<uint32_t>(at);
  }

  // Copies the debug records of one input of format version 3.
  void copy_debug(LinkInput& in, std::FILE* f, const std::string& file) {
    LinkModule& m = *in.module;
    // Unit numbers in the input start from its own first unit. With a base of 3, its unit 1
    // becomes unit 4 of the load module.
    uint32_t base = run.unit_base[&m];
    RecordInHand rec;
    // For a module named directly on the command line, everything after the first 0xB2 is copied
    // as raw bytes. This relies on no further unit record following whose number would need the
    // base added.
    bool whole_rest = in.origin == kOriginCommandLine && !m.from_library;
    for (;;) {
      if (read_record(in, rec)) return;
      if (rec.type == 0xFF || rec.type == 0x7F) return;
      if (rec.type == 0xB2) {
        Decoded<OmfDebugUnit> du(rec.type);
        if (decode_record(in, omf_parse_record_b2, rec, du)) return;
        note_debug_unit(f, base + du->unit);
        check(omf_write_record_b2(f, base + du->unit, du->max_type), file);
        if (whole_rest) {
          copy_rest(in, f, file);
          return;
        }
        continue;
      }
      check(omf_write_record(f, rec.body, rec.length, rec.type, 2), file);
    }
  }

  // Writes a decoded debug record of an older format in generation-2 form.
  static int write_rebuilt(std::FILE* f, int type, void* x) {
    switch (type) {
      case 0x34: case 0xB4: {
        auto* sym = static_cast<OmfDebugSymbol*>(x);
        if (sym->kind == 5 && sym->member && sym->member->form == 1) sym->member->form = 0;
        return omf_write_debug_info(f, sym);
      }
      case 0x42: return omf_write_record_c2(f, static_cast<OmfDebugBasicType*>(x));
      case 0x43: case 0xC3: return omf_write_record_c3(f, static_cast<OmfDebugMemberType*>(x));
      case 0x46: case 0xC6: return omf_write_record_c6(f, static_cast<OmfDebugArray*>(x));
      case 0x4A: return omf_write_record_ca(f, static_cast<OmfDebugQualifier*>(x));
      case 0x50: case 0xD0: return omf_write_record_d0(f, static_cast<OmfDebugParams*>(x));
      case 0x52: case 0xD2: return omf_write_record_d2(f, static_cast<OmfDebugConfig*>(x));
      case 0x54: case 0xD4: return omf_write_record_d4(f, static_cast<OmfDebugFunction*>(x));
      case 0x58: case 0xD8: return omf_write_record_d8(f, static_cast<OmfLineTable*>(x));
      case 0x70: return omf_write_record_f0(f, static_cast<OmfNote*>(x));
      case 0xC5: return omf_write_record_c5(f, static_cast<OmfDebugUsing*>(x));
      case 0xCD: return omf_write_record_cd(f, static_cast<OmfDebugDefine*>(x));
      case 0xCE: return omf_write_record_ce(f, static_cast<OmfDebugAccessDecl*>(x));
      case 0xCF: return omf_write_record_cf(f, static_cast<OmfDebugFriend*>(x));
      // Negative means that there is no writer for the type, which the caller treats as a
      // malformed input rather than a failed write.
      default: return -1;
    }
  }

  // Rebuilds the debug records of an input of format version 1 or 2, one
  // debug unit at a time: its records go to the debug work file with their
  // names in a new debug-name area, then the unit record, the area and the
  // work file's contents follow in the load module.
  void rebuild_debug(LinkInput& in, std::FILE* f, const std::string& file) {
    LinkModule& m = *in.module;
    uint32_t base = run.unit_base[&m];
    const std::string& work_name = g_link.module_work_names[1];
    RecordInHand rec;
    if (read_record(in, rec)) return;
    // The inner loop leaves the next unit record or the end record in rec, so this test continues
    // with it without another read.
    while (rec.type == 0x32 || rec.type == 0xB2) {
      void* unit_rec = nullptr;
      int rc = omf_parse_record(rec.type, rec.body, rec.length, &unit_rec);
      if (rc != OMF_OK) {
        omf_free_record(unit_rec, rec.type);
        bad(in);
        return;
      }
      uint32_t unit = base + static_cast<OmfDebugUnit*>(unit_rec)->unit;
      omf_free_record(unit_rec, rec.type);
      // Each unit gets a name area of its own, so the one of the previous unit is closed first.
      omf_close_debug_name_area();
      std::FILE* work = std::fopen(work_name.c_str(), "w+b");
      if (omf_open_debug_name_area() != OMF_OK || !work) {
        if (work) std::fclose(work);
        check(OMF_ERR_WORK_FILE, work_name);
      }
      // Closes and deletes the work file on every way out of this round, exceptions included.
      struct WorkCloser {
        std::FILE* f;
        const std::string& name;
        ~WorkCloser() {
          std::fclose(f);
          ::unlink(name.c_str());
        }
      } closer{work, work_name};
      // The highest type number is known only after the unit's last record, yet it belongs in the
      // 0xB2 record in front of them. That is why the records wait in the work file.
      uint32_t max_type = 0;
      for (;;) {
        // Nothing of this unit has reached the load module yet, so leaving here drops it whole.
        if (read_record(in, rec)) return;
        int t = rec.type;
        if (t == 0x32 || t == 0xB2 || t == 0x7F || t == 0xFF) break;
        switch (t) {
          case 0x48: case 0xC8: check(omf_write_record_c8(work), work_name); continue;
          case 0x49: case 0xC9: check(omf_write_record_c9(work), work_name); continue;
          case 0xC1: case 0xC2: case 0xC4: case 0xC7: case 0xCA: case 0xCC: case 0xF0:
            check(omf_write_record(work, rec.body, rec.length, t, 2), work_name);
            continue;
          default: break;
        }
        void* x = nullptr;
        rc = omf_parse_record(t, rec.body, rec.length, &x);
        if (rc == OMF_OK && (t == 0x43 || t == 0xC3)) {
          auto* mt = static_cast<OmfDebugMemberType*>(x);
          // Basic types are flagged by a bit that is masked off before comparing. Only kind 0
          // records with numbers above 15 raise the maximum.
          uint32_t number = mt->type & ~OMF_BASIC_TYPE_BIT;
          if (mt->kind == 0 && number > 15 && number > max_type) max_type = number;
        }
        int wrc = rc == OMF_OK ? write_rebuilt(work, t, x) : rc;
        omf_free_record(x, t);
        // Lack of memory ends the whole run, while a record that cannot be decoded only gives up
        // this input.
        if (rc == OMF_ERR_MEMORY || wrc == OMF_ERR_MEMORY) check(OMF_ERR_MEMORY, work_name);
        if (rc != OMF_OK || wrc < 0) {
          bad(in);
          return;
        }
        check(wrc, work_name);
      }
      note_debug_unit(f, unit);
      check(omf_write_record_b2(f, unit, max_type), file);
      check(omf_write_debug_name_area(f), file);
      // The stream changes from writing to reading, so it has to be flushed and repositioned in
      // between.
      std::fflush(work);
      std::rewind(work);
      std::vector<char> buf(1u << 16);
      for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), work)) > 0;)
        if (std::fwrite(buf.data(), 1, n, f) != n) check(OMF_ERR_WRITE, file);
    }
    if (rec.type != 0x7F && rec.type != 0xFF) bad(in);
  }

  // Copies the input from its position up to its last 6 bytes (the end
  // record).
  void copy_rest(LinkInput& in, std::FILE* f, const std::string& file) {
    InputStream& s = *in.stream;
    // There must be room for the 6-byte end record behind the current position, otherwise the end
    // computed below would lie before it.
    if (s.size < s.pos + 6) {
      link_report(115, in.path);
      return;
    }
    const size_t end = s.size - 6;
    while (s.pos < end) {
      size_t n = std::min<size_t>(size_t{4} << 20, end - s.pos);
      if (std::fwrite(s.data + s.pos, 1, n, f) != n) check(OMF_ERR_WRITE, file);
      s.pos += n;
    }
  }

  void write_debug(std::FILE* f, const std::string& file) {
    bool any = std::any_of(debug_at.begin(), debug_at.end(), [](int64_t p) { return p >= 0; });
    if (!any) return;
    if (!(g_link.mode_setting & kModeDebug)) {
      link_report(124);
      return;
    }
    check(omf_write_record_b0(f), file);
    // In an absolute link the index comes before the records it points to. It is first written
    // with empty slots to reserve its space, and its position is kept for the second writing.
    off_t index_at = ftello(f);
    debug_index.assign(unit_count, kNone);
    if (run.absolute) check(omf_write_record_b1(f, unit_count, debug_index.data()), file);
    for (size_t i = 0; i < inputs.size(); ++i) {
      LinkInput& in = *inputs[i];
      if (in.failed) continue;
      if (debug_at[i] < 0) {
        // Reports an input without debug records, except a library module when nci0302lib is set.
        if (!(in.origin == kOriginLibrary && g_link.opt.nci0302lib)) link_report(123, in.path);
        continue;
      }
      if (!reopen_module(in)) continue;
      if (names.select(*in.module) && seek(in, debug_at[i])) {
        if (in.module->format_version == 3)
          copy_debug(in, f, file);
        else
          rebuild_debug(in, f, file);
      }
      close_stream(in);
    }
    // Writes the index again over the reserved space, with the same unit count and so the same
    // size, then returns to the end so that the end record is appended there.
    if (run.absolute) {
      off_t end = ftello(f);
      if (index_at < 0 || end < 0 || fseeko(f, index_at, SEEK_SET) != 0) check(OMF_ERR_WRITE, file);
      check(omf_write_record_b1(f, unit_count, debug_index.data()), file);
      if (fseeko(f, end, SEEK_SET) != 0) check(OMF_ERR_WRITE, file);
    }
  }

  // ---- The whole ----

  void module_header(std::FILE* f, const std::string& file) {
    OmfModuleHeader h{};
    h.kind = run.absolute ? OMF_MODULE_ABSOLUTE : OMF_MODULE_RELOCATABLE;
    std::memcpy(h.stamp, g_link.date14.c_str(), std::min<size_t>(14, g_link.date14.size()));
    h.unit_count = unit_count;
    h.info_present = 0xFFFFFFFFu;
    // A status above 2 is recorded as 2.
    h.info[4] = static_cast<uint8_t>(std::min(g_link.msg.exit_status, 2));
    const uint8_t params[9] = {8, 0, 4, 32, 0, 0, 1, 0, 1};
    h.param1 = params[0];
    h.bank_mode = params[1];
    h.address_width = params[2];
    h.address_bits = params[3];
    h.param5 = params[4];
    h.bank_shift = params[5];
    h.byte_order = params[6];
    h.param8 = params[7];
    h.param9 = params[8];
    const EntryPoint& e = g_link.data.entry;
    if (e.set) {
      h.entry_flag = 1;
      // The generated unit takes number 0 and moves the modules' units up by one, so an entry in
      // unit 2 of the modules is written as unit 3.
      h.entry_unit = e.unit + (e.from_module && run.generated ? 1 : 0);
      h.entry_section = e.section;
      // The offset within the entry's section: readers (the converters, the
      // debugger) add the section's address themselves.
      h.entry_offset = e.offset;
    }
    h.module_name = g_link.module_name.c_str();
    h.cpu_name = g_link.cpu_tag.c_str();
    check(omf_write_module_header(f, &h), file);
  }

  void write() {
    // Stays false on every early return and exception below.
    g_link.load_module_complete = false;
    run.absolute = !g_link.relocatable();
    run.generated = run.absolute && (!g_link.opt.fill_texts.empty() || !g_link.opt.check_sum_texts.empty());
    inputs = linked_inputs();
    debug_at.assign(inputs.size(), -1);

    run.body = std::fopen(body_name().c_str(), "w+b");
    if (!run.body) {
      link_report(114, body_name().c_str());
      return;
    }
    struct Closer {
      std::FILE*& f;
      ~Closer() {
        if (f) std::fclose(f);
        f = nullptr;
      }
    } closer{run.body};

    // Runs before units are numbered and text is relocated, so the generated pieces take the first
    // sequence numbers.
    if (run.generated && !make_generated_blocks()) return;

    omf_close_name_area();
    uint32_t off = 0;
    // The name area is written before the module header, so the two names that the header uses
    // have to be entered now. It must also be open before the first body record, whose names are
    // added to it.
    if (omf_open_name_area() || omf_intern_name(g_link.module_name.c_str(), &off) ||
        omf_intern_name(g_link.cpu_tag.c_str(), &off)) {
      link_report(114, g_link.output_name.c_str());
      return;
    }
    if (!run.absolute) {
      std::vector<const char*>& libs = g_link.default_libraries;
      OmfNameList list{static_cast<uint32_t>(libs.size()), libs.data()};
      check(omf_write_record_85(run.body, &list), body_name());
    }

    // All bases are set before any text is relocated, as a module may refer to units of a later
    // one. With a generated unit and modules of 2 and 3 units, the bases are 1 and 3 and the count
    // is 6.
    unit_count = run.generated ? 1 : 0;
    for (LinkInput* in : inputs) {
      run.unit_base[in->module] = unit_count;
      unit_count += static_cast<uint32_t>(in->module->units.size());
    }
    if (run.generated) write_generated_unit();
    for (LinkInput* in : inputs) {
      link_check_interrupt();
      if (!reopen_module(*in)) continue;
      if (names.select(*in->module))
        for (LinkUnit& u : in->module->units)
          if (!write_unit(*in, u)) break;
      close_stream(*in);
    }
    // A second pass, so that the definitions of all units come before any text in the body.
    for (size_t i = 0; i < inputs.size(); ++i) {
      LinkInput& in = *inputs[i];
      if (in.failed || !reopen_module(in)) continue;
      relocate(in, i);
      close_stream(in);
    }
    std::fflush(run.body);

    std::FILE* f = g_link.load_module->fp();
    const std::string& file = g_link.temp_module_name;
    OmfFileHeader fh{3, 1, 5, {3, 2, 3, 7, 0, 0xFF}};
    check(omf_write_file_header_v2(f, &fh), file);
    // Possible only now, since the passes above were still adding names.
    check(omf_write_name_area(f), file);
    module_header(f, file);

    std::rewind(run.body);
    // Left uninitialised: zeroing it cost more than the copy of a small body.
    constexpr size_t kCopy = 256u << 10;
    std::unique_ptr<char[]> buf(new char[kCopy]);
    for (size_t n; (n = std::fread(buf.get(), 1, kCopy, run.body)) > 0;)
      if (std::fwrite(buf.get(), 1, n, f) != n) check(OMF_ERR_WRITE, file);
    // fread also returns 0 on an error, so the end of the loop alone does not prove that the body
    // was copied completely.
    if (std::ferror(run.body)) {
      link_report(115, body_name().c_str());
      return;
    }

    if (run.absolute) {
      write_merged_text(f, file);
      // The text has been written, so its memory is given back before the debug records are
      // handled.
      run.pieces.clear();
      run.pieces.shrink_to_fit();
    }
    write_debug(f, file);
    check(omf_write_end(f), file);
    // Buffered data may fail only when it reaches the disk, so the flush comes before the module
    // is declared complete.
    if (std::fflush(f) != 0) check(OMF_ERR_WRITE, file);
    g_link.load_module_complete = true;
  }
};

}  // namespace

// Does nothing unless the load module file is open. Exceptions from the writer stop here, and
// callers learn the result from load_module_complete.
void write_load_module() {
  if (!g_link.load_module || !g_link.load_module->is_open()) return;
  try {
    Writer w;
    w.write();
  } catch (const WriteFailed&) {
    g_link.load_module_complete = false;
  } catch (const std::bad_alloc&) {
    g_link.load_module_complete = false;
    link_report(936);
  }
  // An exception skips the close at the end of a pass, so streams left open are closed here.
  for (LinkInput* in = g_link.inputs.head; in; in = in->next)
    if (in->stream) close_stream(*in);
}

}  // namespace kzlink
