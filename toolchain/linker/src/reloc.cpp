// The relocation walk over one input's text area: section selector, text
// and optional fixup records. Absolute links patch each text block with its
// fixups and collect it, at its final address, for the merged text of the
// load module; relocatable links copy the records with their unit numbers
// made global and generation-1 fixups rewritten to generation 2.
#include <cstring>
#include <new>

#include "kvomf/omf.h"
#include "output_internal.h"

namespace kzlink {

namespace {

bool is_selector(int t) { return t == 0xA0 || t == 0x20; }
bool is_text(int t) { return t == 0xA2 || t == 0x22; }
bool is_fixup(int t) { return t == 0xA4 || t == 0x24; }
bool is_note(int t) { return t == 0x70 || t == 0xF0; }
bool ends_text(int t) { return t == 0x30 || t == 0xB0 || t == 0x7F || t == 0xFF; }

int format_fault(LinkInput& in) {
  link_report(138, in.path);
  in.failed = 1;
  return -1;
}

// Turns the message position on for a block: the unit's source file when
// the section is CODE or the unit comes from the assembler.
void set_position(const LinkUnit& u, const UnitSection& s, uint32_t source) {
  kzmsg::MsgContext& m = g_link.msg;
  bool show = s.type == kTypeCode || (u.tool_tag && std::strcmp(u.tool_tag, "A_VA20") == 0);
  const char* file = source < u.files.size() ? u.files[source] : "";
  std::string quoted;
  if (g_link.opt.dqerr) {
    quoted = std::string("\"") + file + "\"";
    file = quoted.c_str();
  }
  m.position_prefix = show;
  m.msg_set_string(1, show ? file : nullptr);
  m.msg_set_number(0, 0);
}

void clear_position() {
  kzmsg::MsgContext& m = g_link.msg;
  m.position_prefix = false;
  m.msg_set_string(1, nullptr);
  m.msg_set_number(0, 0);
}

bool write_ok(OutputRun& run, int rc) {
  if (rc == OMF_OK) return true;
  if (!run.write_failed) link_report(rc == OMF_ERR_MEMORY ? 936 : 114, g_link.module_work_names[0].c_str());
  run.write_failed = true;
  return false;
}

// ---- Absolute links -------------------------------------------------------------

int relocate_absolute(LinkInput& in, OutputRun& run, RecordInHand& rec) {
  LinkModule& m = *in.module;
  uint32_t base = run.unit_base[&m];
  for (;;) {
    link_check_interrupt();
    // The first record may end the text area at once; later ones come after
    // a text block (below).
    if (ends_text(rec.type) || is_note(rec.type)) return rec.type;
    if (!is_selector(rec.type)) return format_fault(in);
    Decoded<OmfSectionSelector> sel(rec.type);
    if (decode_record(in, rec.type == 0xA0 ? omf_parse_record_a0 : omf_parse_record_20, rec, sel)) return -1;
    if (sel->unit >= m.units.size() || sel->section >= m.units[sel->unit].sections.size()) return format_fault(in);
    LinkUnit& u = m.units[sel->unit];
    UnitSection& s = u.sections[sel->section];
    set_position(u, s, sel->source);

    if (read_record(in, rec)) return -1;
    if (is_note(rec.type)) return rec.type;
    if (!is_text(rec.type)) return format_fault(in);
    Decoded<OmfTextRecord> text(rec.type);
    if (decode_record(in, rec.type == 0xA2 ? omf_parse_text : omf_parse_text_v1, rec, text)) return -1;
    TextPiece piece;
    piece.bytes.assign(text->bytes, text->bytes + text->count);
    uint32_t offset = text->address;

    if (read_record(in, rec)) return -1;
    // A no-link section that lost to an earlier one of its name and type
    // takes no part in the output.
    if (!s.live) {
      if (is_fixup(rec.type) && read_record(in, rec)) return -1;
      piece.bytes.clear();
    } else if (is_fixup(rec.type)) {
      Decoded<OmfFixupRecord> fx(rec.type);
      if (decode_record(in, rec.type == 0xA4 ? omf_parse_fixups : omf_parse_fixups_v1, rec, fx)) return -1;
      FixupContext ctx{&in, &u, &s, m.format_version >= 2 ? 4u : 2u};
      evaluate_fixups(ctx, offset, piece.bytes.data(), static_cast<uint32_t>(piece.bytes.size()), fx.rec);
      if (read_record(in, rec)) return -1;
    }

    // The text of a section with a ROM image belongs at the image.
    bool image = s.flags & kSectionHasImage;
    piece.unit = base + sel->unit;
    piece.section = image ? s.image_index : s.index;
    piece.source = sel->source;
    piece.section_address = image ? s.image.address : s.run.address;
    piece.alignment = s.alignment;
    piece.attributes = image ? 8 : static_cast<uint8_t>((s.read ? 8 : 0) | (s.write ? 4 : 0));
    if (!piece.bytes.empty()) {
      uint64_t first = static_cast<uint64_t>(piece.section_address) + offset;
      uint64_t last = first + piece.bytes.size() - 1;
      if (first <= 0xFFFFFFFFu) {
        if (last > 0xFFFFFFFFu) {
          piece.bytes.resize(static_cast<size_t>(0x100000000ull - first));
          last = 0xFFFFFFFFu;
        }
        piece.address = static_cast<uint32_t>(first);
        piece.last = static_cast<uint32_t>(last);
        piece.sequence = run.sequence++;
        run.pieces.push_back(std::move(piece));
      }
    }
    clear_position();
    if (is_selector(rec.type)) continue;
    // With generated fill blocks a note may not follow a text block.
    if (ends_text(rec.type) || (is_note(rec.type) && !run.generated)) return rec.type;
    return format_fault(in);
  }
}

// ---- Relocatable links -------------------------------------------------------------

int copy_text_records(LinkInput& in, OutputRun& run, RecordInHand& rec) {
  LinkModule& m = *in.module;
  uint32_t base = run.unit_base[&m];
  for (;;) {
    link_check_interrupt();
    if (ends_text(rec.type) || is_note(rec.type)) return rec.type;
    if (!is_selector(rec.type)) return format_fault(in);
    Decoded<OmfSectionSelector> sel(rec.type);
    if (decode_record(in, rec.type == 0xA0 ? omf_parse_record_a0 : omf_parse_record_20, rec, sel)) return -1;
    if (!write_ok(run, omf_write_record_a0(run.body, base + sel->unit, sel->section, sel->source))) return -1;

    if (read_record(in, rec)) return -1;
    if (is_note(rec.type)) return rec.type;
    if (!is_text(rec.type)) return format_fault(in);
    if (rec.type == 0xA2) {
      if (!write_ok(run, omf_write_record(run.body, rec.body, rec.length, 0xA2, 2))) return -1;
    } else {
      Decoded<OmfTextRecord> text(rec.type);
      if (decode_record(in, omf_parse_text_v1, rec, text)) return -1;
      if (!write_ok(run, omf_write_text(run.body, text->address, text->count, text->bytes))) return -1;
    }

    if (read_record(in, rec)) return -1;
    if (rec.type == 0xA4) {
      if (!write_ok(run, omf_write_record(run.body, rec.body, rec.length, 0xA4, 2))) return -1;
      if (read_record(in, rec)) return -1;
    } else if (rec.type == 0x24) {
      Decoded<OmfFixupRecord> fx(rec.type);
      if (decode_record(in, omf_parse_fixups_v1, rec, fx)) return -1;
      std::vector<std::vector<uint8_t>> exprs;
      exprs.reserve(fx->count);
      uint32_t n = 0;
      for (OmfFixup* e = fx->entries; e && n < fx->count; e = e->next, ++n) {
        exprs.emplace_back();
        if (!widen_fixup_expression(e->expr, e->expr_length, exprs.back())) return format_fault(in);
        e->expr = exprs.back().data();
        e->expr_length = static_cast<uint32_t>(exprs.back().size());
      }
      if (n && !write_ok(run, omf_write_fixups(run.body, fx->entries, n))) return -1;
      if (read_record(in, rec)) return -1;
    }
    if (is_selector(rec.type)) continue;
    if (ends_text(rec.type) || is_note(rec.type)) return rec.type;
    return format_fault(in);
  }
}

}  // namespace

bool widen_fixup_expression(const uint8_t* expr, uint32_t length, std::vector<uint8_t>& out) {
  out.clear();
  uint32_t i = 0;
  auto need = [&](uint32_t n) { return length - i >= n; };
  while (i < length) {
    uint8_t b = expr[i++];
    out.push_back(b);
    switch (b) {
      case OMF_FX_SECTION_ADDR: case OMF_FX_EXTREF: case OMF_FX_OUT_SECTION_SIZE: case OMF_FX_OUT_SECTION_ADDR:
        if (!need(2)) return false;
        out.push_back(0);
        out.push_back(0);
        out.push_back(expr[i]);
        out.push_back(expr[i + 1]);
        i += 2;
        break;
      case OMF_FX_FIELD_ADDR: case OMF_FX_CUR_SECTION_SIZE: case OMF_FX_CUR_SECTION_ADDR:
      case OMF_FX_GROUP_SIZE: case OMF_FX_GROUP_ADDR:
        break;
      case OMF_FX_CONSTANT: {
        if (!need(2)) return false;
        uint32_t n = expr[i + 1];
        if (!need(2 + n)) return false;
        out.insert(out.end(), expr + i, expr + i + 2 + n);
        i += 2 + n;
        break;
      }
      case OMF_FX_BIT_ADDR:
        for (int k = 0; k < 2; ++k) {
          if (!need(1)) return false;
          uint32_t n = expr[i];
          if (!need(1 + n)) return false;
          out.insert(out.end(), expr + i, expr + i + 1 + n);
          i += 1 + n;
        }
        break;
      case OMF_FX_HIGH_BITS: case OMF_FX_LOW_BITS:
        if (!need(1)) return false;
        out.push_back(expr[i++]);
        break;
      case OMF_FX_END:
        out.insert(out.end(), expr + i, expr + length);
        return true;
      default:
        if ((b >= OMF_FX_ADD && b <= OMF_FX_GE) || (b >= OMF_FX_VALUE && b <= OMF_FX_BYTE0_ALT)) break;
        return false;
    }
  }
  return true;
}

int relocate_module(LinkInput& in, OutputRun& run, RecordInHand& rec) {
  try {
    int r = run.absolute ? relocate_absolute(in, run, rec) : copy_text_records(in, run, rec);
    clear_position();
    return r;
  } catch (const std::bad_alloc&) {
    clear_position();
    link_report(936);
    return -1;
  }
}

}  // namespace kzlink
