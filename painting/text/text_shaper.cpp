// Choosing a face for each character, itemizing the line into runs, shaping them and ordering them.
#include "painting/text/text_shaper.h"

#include <algorithm>
#include <cmath>

#include "painting/text/harfbuzz_library.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/utf16.h"

namespace tessil::host {

namespace {

constexpr char32_t kZeroWidthJoiner = 0x200D, kZeroWidthNonJoiner = 0x200C;

bool drawsNothing(char32_t point) {
  return point < 0x20 || (point >= 0x7F && point < 0xA0) || point == 0x200E || point == 0x200F ||
         (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069) || point == 0x061C;
}

bool isMark(hb_unicode_general_category_t category) {
  return category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
         category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK || category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}

bool isLetter(hb_unicode_general_category_t category) {
  return category == HB_UNICODE_GENERAL_CATEGORY_UPPERCASE_LETTER ||
         category == HB_UNICODE_GENERAL_CATEGORY_LOWERCASE_LETTER ||
         category == HB_UNICODE_GENERAL_CATEGORY_TITLECASE_LETTER ||
         category == HB_UNICODE_GENERAL_CATEGORY_MODIFIER_LETTER ||
         category == HB_UNICODE_GENERAL_CATEGORY_OTHER_LETTER;
}

bool isVariationSelector(char32_t point) {
  return (point >= 0xFE00 && point <= 0xFE0F) || (point >= 0xE0100 && point <= 0xE01EF);
}

bool simpleScript(hb_script_t script) {
  return script == HB_SCRIPT_LATIN || script == HB_SCRIPT_GREEK || script == HB_SCRIPT_CYRILLIC ||
         script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED;
}

// How a character takes part in the line's order: left to right, right to left, or a number
// inside right-to-left text (its digits left to right, the number placed among the
// right-to-left runs).
enum class Flow : uint8_t { LeftToRight, RightToLeft, NumberInRightToLeft };

struct Item {
  std::size_t face = 0;
  hb_script_t script = HB_SCRIPT_COMMON;
  Flow flow = Flow::LeftToRight;
};

struct BufferRelease {
  void operator()(hb_buffer_t* buffer) const noexcept { harfbuzz().hb_buffer_destroy(buffer); }
};

}  // namespace

std::u32string shownCodePoints(std::string_view text) {
  std::u32string points = platform::utf8CodePoints(text);
  std::erase_if(points, drawsNothing);
  return points;
}

bool placedByAdvance(char32_t point) noexcept {
  return (point >= 0x20 && point < 0x7F) || (point >= 0xA0 && point <= 0x24F && point != 0xAD) ||
         (point >= 0x370 && point <= 0x3FF) || (point >= 0x400 && point <= 0x482) ||
         (point >= 0x48A && point <= 0x4FF) || (point >= 0x2010 && point <= 0x2027) ||
         (point >= 0x2030 && point <= 0x205E) || (point >= 0x20A0 && point <= 0x20C0);
}

std::string utf8Of(std::u32string_view points) {
  std::string out;
  out.reserve(points.size());
  for (char32_t point : points) {
    if (point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) point = 0xFFFD;
    if (point < 0x80) {
      out += static_cast<char>(point);
    } else if (point < 0x800) {
      out += static_cast<char>(0xC0 | (point >> 6));
      out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
      out += static_cast<char>(0xE0 | (point >> 12));
      out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (point >> 18));
      out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (point & 0x3F));
    }
  }
  return out;
}

// A face as HarfBuzz reads it: the file mapped, never copied.
struct TextShaper::Face {
  hb_blob_t* blob = nullptr;
  hb_face_t* face = nullptr;
  hb_font_t* font = nullptr;
  int64_t unitsPerEm = 0;
  bool checked = false;  // `usable` asked
  bool usable = false;

  explicit Face(const FontFile& file) {
    const HarfbuzzLibrary& hb = harfbuzz();
    blob = hb.hb_blob_create_from_file_or_fail(file.path.c_str());
    if (blob == nullptr) return;
    face = hb.hb_face_create(blob, static_cast<unsigned>(std::max(file.index, 0)));
    unitsPerEm = hb.hb_face_get_upem(face);
    // A file HarfBuzz cannot read gives an empty face: no glyph, so never chosen.
    if (hb.hb_face_get_glyph_count(face) == 0 || unitsPerEm <= 0) return;
    // Its scale is the face's units per em, so positions come in design units.
    font = hb.hb_font_create(face);
  }
  ~Face() {
    const HarfbuzzLibrary& hb = harfbuzz();
    if (font) hb.hb_font_destroy(font);
    if (face) hb.hb_face_destroy(face);
    if (blob) hb.hb_blob_destroy(blob);
  }
  bool shows(char32_t point) const {
    hb_codepoint_t glyph = 0;
    return font && harfbuzz().hb_font_get_nominal_glyph(font, point, &glyph) && glyph != 0;
  }
};

TextShaper::TextShaper() = default;
TextShaper::~TextShaper() = default;

TextShaper::Face& TextShaper::face(const FontFile& file) {
  const auto key = std::make_pair(file.path, file.index);
  if (const auto found = faces_.find(key); found != faces_.end()) return *found->second;
  return *faces_.emplace(key, std::make_unique<Face>(file)).first->second;
}

ShapedText TextShaper::shape(std::u32string_view text, const std::vector<FontFile>& chain, const Usable& usable) {
  const HarfbuzzLibrary& hb = harfbuzz();
  hb_unicode_funcs_t* unicode = hb.hb_unicode_funcs_get_default();
  ShapedText shaped;
  shaped.lineFace = chain.front();
  shaped.text = utf8Of(text);
  if (text.empty()) return shaped;

  const auto accepted = [&](std::size_t i) -> Face* {
    Face& f = face(chain[i]);
    if (!f.font) return nullptr;
    if (!f.checked) {
      f.checked = true;
      f.usable = usable(chain[i]);
    }
    return f.usable ? &f : nullptr;
  };
  // The first face that shows `point`; the chain's first (its missing glyph) when none does.
  // A face is asked whether it is usable only once it would be chosen, so a text opens no
  // more faces than it is drawn in.
  const auto firstShowing = [&](char32_t point) {
    for (std::size_t i = 0; i < chain.size(); ++i)
      if (face(chain[i]).shows(point) && accepted(i)) return i;
    for (std::size_t i = 0; i < chain.size(); ++i)
      if (accepted(i)) return i;
    return std::size_t{0};
  };

  std::vector<Item> items(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t point = text[i];
    const auto category = hb.hb_unicode_general_category(unicode, point);
    Item& item = items[i];
    item.script = hb.hb_unicode_script(unicode, point);
    const bool follows = i > 0 && (isMark(category) || point == kZeroWidthJoiner || point == kZeroWidthNonJoiner ||
                                   isVariationSelector(point) || !isLetter(category));
    const std::size_t previous = i > 0 ? items[i - 1].face : 0;
    const Face* previousFace = i > 0 ? accepted(previous) : nullptr;
    if (follows && previousFace &&
        (previousFace->shows(point) || isMark(category) || point == kZeroWidthJoiner || isVariationSelector(point)))
      item.face = previous;
    else
      item.face = firstShowing(point);
  }

  // Scripts: a character of no script of its own (spaces, signs, marks) takes the script
  // before it, or the first after it at the line's start.
  hb_script_t last = HB_SCRIPT_INVALID;
  for (Item& item : items) {
    if (item.script == HB_SCRIPT_COMMON || item.script == HB_SCRIPT_INHERITED || item.script == HB_SCRIPT_UNKNOWN) {
      if (last != HB_SCRIPT_INVALID) item.script = last;
    } else {
      last = item.script;
    }
  }
  for (std::size_t i = items.size(); i-- > 0;) {
    if (items[i].script == HB_SCRIPT_COMMON || items[i].script == HB_SCRIPT_INHERITED ||
        items[i].script == HB_SCRIPT_UNKNOWN) {
      if (last != HB_SCRIPT_INVALID) items[i].script = last;
    } else {
      last = items[i].script;
    }
  }

  // Directions: a character of a right-to-left script is right to left; one of no direction
  // of its own (after the script pass, only where the whole line has none) is too when the
  // characters on both sides of it are. Digits between right-to-left characters read left
  // to right, placed as a whole.
  std::vector<int8_t> strong(text.size(), 0);  // 1 right to left, -1 left to right, 0 neither
  for (std::size_t i = 0; i < text.size(); ++i) {
    const hb_script_t own = hb.hb_unicode_script(unicode, text[i]);
    if (own == HB_SCRIPT_COMMON || own == HB_SCRIPT_INHERITED || own == HB_SCRIPT_UNKNOWN) continue;
    strong[i] = hb.hb_script_get_horizontal_direction(own) == HB_DIRECTION_RTL ? 1 : -1;
  }
  {
    std::vector<int8_t> before(text.size(), -1), after(text.size(), -1);
    int8_t seen = -1;  // the line itself reads left to right
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (strong[i] != 0) seen = strong[i];
      before[i] = seen;
    }
    seen = -1;
    for (std::size_t i = text.size(); i-- > 0;) {
      if (strong[i] != 0) seen = strong[i];
      after[i] = seen;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
      const bool rtl = strong[i] == 1 || (strong[i] == 0 && before[i] == 1 && after[i] == 1);
      const bool digit = hb.hb_unicode_general_category(unicode, text[i]) == HB_UNICODE_GENERAL_CATEGORY_DECIMAL_NUMBER;
      items[i].flow = !rtl ? Flow::LeftToRight : (digit ? Flow::NumberInRightToLeft : Flow::RightToLeft);
    }
  }

  // Runs, in reading order.
  struct Span {
    std::size_t start, length;
    Item item;
  };
  std::vector<Span> spans;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!spans.empty() && spans.back().item.face == items[i].face && spans.back().item.script == items[i].script &&
        spans.back().item.flow == items[i].flow) {
      ++spans.back().length;
    } else {
      spans.push_back({i, 1, items[i]});
    }
  }

  std::unique_ptr<hb_buffer_t, BufferRelease> buffer(hb.hb_buffer_create());
  hb_feature_t plain[3];
  hb.hb_feature_from_string("-kern", -1, &plain[0]);
  hb.hb_feature_from_string("-liga", -1, &plain[1]);
  hb.hb_feature_from_string("-clig", -1, &plain[2]);
  std::vector<ShapedRun> runs;
  std::vector<Flow> flows;
  uint32_t nextByte = 0;
  for (const Span& span : spans) {
    Face* f = accepted(span.item.face);
    ShapedRun run;
    run.font = chain[span.item.face];
    run.rightToLeft = span.item.flow == Flow::RightToLeft;
    run.text = utf8Of(text.substr(span.start, span.length));
    run.start = nextByte;
    nextByte += static_cast<uint32_t>(run.text.size());
    if (span.item.face != 0 && f != nullptr) {
      run.ownStyle = false;
      run.weight = static_cast<int>(std::lround(hb.hb_style_get_value(f->font, HB_STYLE_TAG_WEIGHT)));
      run.italic = hb.hb_style_get_value(f->font, HB_STYLE_TAG_ITALIC) > 0.5f;
    }
    // The byte of the run's text each of its characters starts at.
    std::vector<uint32_t> byteOf(span.length + 1, 0);
    for (std::size_t k = 0; k < span.length; ++k) {
      const char32_t point = text[span.start + k];
      byteOf[k + 1] = byteOf[k] + (point < 0x80 ? 1u : point < 0x800 ? 2u : point < 0x10000 ? 3u : 4u);
    }
    if (f == nullptr) {
      // No face of the chain can be read: the run takes room for nothing and draws nothing.
      runs.push_back(std::move(run));
      flows.push_back(span.item.flow);
      continue;
    }
    run.unitsPerEm = f->unitsPerEm;
    hb_buffer_t* b = buffer.get();
    hb.hb_buffer_reset(b);
    // The whole line is the buffer's context, so letters join across the runs' ends.
    hb.hb_buffer_add_utf32(b, reinterpret_cast<const uint32_t*>(text.data()), static_cast<int>(text.size()),
                           static_cast<unsigned>(span.start), static_cast<int>(span.length));
    hb.hb_buffer_set_direction(b, run.rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb.hb_buffer_set_script(b, span.item.script);
    hb.hb_buffer_guess_segment_properties(b);
    const bool simple = simpleScript(span.item.script);
    hb.hb_shape(f->font, b, simple ? plain : nullptr, simple ? 3u : 0u);
    if (!hb.hb_buffer_allocation_successful(b)) platform::raiseError(platform::ErrorNumber::OutOfMemory);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb.hb_buffer_get_glyph_infos(b, &count);
    const hb_glyph_position_t* positions = hb.hb_buffer_get_glyph_positions(b, &count);
    run.glyphs.reserve(count);
    for (unsigned g = 0; g < count; ++g) {
      const std::size_t character = std::min<std::size_t>(infos[g].cluster - span.start, span.length);
      run.glyphs.push_back(
          {infos[g].codepoint, run.advance + positions[g].x_offset, positions[g].y_offset, byteOf[character]});
      run.advance += positions[g].x_advance;
    }
    runs.push_back(std::move(run));
    flows.push_back(span.item.flow);
  }

  // Right-to-left runs, and the numbers among them, are seen from the last to the first.
  for (std::size_t i = 0; i < runs.size();) {
    if (flows[i] == Flow::LeftToRight) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < runs.size() && flows[end] != Flow::LeftToRight) ++end;
    std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i), runs.begin() + static_cast<std::ptrdiff_t>(end));
    i = end;
  }
  shaped.runs = std::move(runs);
  return shaped;
}

}  // namespace tessil::host
