/*
 * Turns the interface's draw list into triangles on the CPU and draws them with one GL call per
 * run of equal texture. UiMesher::Build walks the items in order, and its Add methods funnel into
 * Triangle, which applies rotation and stores colour and clip rectangle in each vertex, so neither
 * splits a batch. UiRenderer owns the font atlas texture and the buffers, uploads the mesh afresh
 * on each Draw and plays the batches back in order. Text and untextured images share the atlas and
 * so can share a batch. A current GL context is needed from construction to destruction.
 */
#include "platform/backends/sdl_gl/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <sstream>

#include "platform/backends/sdl_gl/gl_resources.h"
#include "platform/backends/sdl_gl/gl_shaders.h"
#include "platform/log.h"

namespace kestrova {

namespace {
// Serves as infinity in pixels, both for the clip rectangle of unclipped items and for the
// starting distance in ToBorder.
constexpr float kNoClip = 1e9f;

// Splits at '\n' and wraps words that would pass `width` (a single long word stays whole).
std::vector<std::string> Lines(const std::string& text, const FontAtlas& font, float size, float width) {
  // Reading words with >> drops leading blanks and turns each run of blanks into one space. An
  // empty paragraph still yields an empty line, which keeps blank lines in the text.
  std::vector<std::string> out;
  std::istringstream paragraphs(text);
  for (std::string para; std::getline(paragraphs, para);) {
    std::string line;
    std::istringstream words(para);
    for (std::string w; words >> w;) {
      std::string candidate = line.empty() ? w : line + " " + w;
      // The half pixel of slack keeps text from wrapping through rounding when its box is exactly
      // as wide as the text.
      if (!line.empty() && font.Measure(candidate, size) > width + 0.5f) {
        out.push_back(line);
        line = w;
      } else {
        line = candidate;
      }
    }
    out.push_back(line);
  }
  // getline reports nothing after a final newline, so the empty last line is added here: "a\n"
  // gives "a" and "".
  if (!text.empty() && text.back() == '\n') out.emplace_back();
  return out;
}

// Distance from `c` along `d` to the border of `r` (c inside or on the border).
Vector2 ToBorder(Vector2 c, Vector2 d, Rect r) {
  // The nearest border along the ray wins. From (5,2) in a 10 by 4 rectangle at the origin, a 45
  // degree ray meets the right side at 7.07 and the top at 2.83, so it ends at (7,4). Components
  // near zero are skipped, since cos(90°) in floats is tiny but not zero and would give a
  // meaningless distance.
  float t = kNoClip;
  if (d.x > 1e-6f) t = std::min(t, (r.xMax() - c.x) / d.x);
  if (d.x < -1e-6f) t = std::min(t, (r.xMin() - c.x) / d.x);
  if (d.y > 1e-6f) t = std::min(t, (r.yMax() - c.y) / d.y);
  if (d.y < -1e-6f) t = std::min(t, (r.yMin() - c.y) / d.y);
  return c + d * std::max(t, 0.0f);
}
}  // namespace

// Rebuilds the mesh from nothing. Item order is kept because later items must cover earlier ones.
// `textureOf` is asked only for textures that visible items use.
void UiMesher::Build(const std::vector<ui::DrawItem>& items, GLuint atlas,
                     const std::function<GLuint(const TexturePtr&)>& textureOf) {
  vertices_.clear();
  batches_.clear();
  atlas_ = atlas;
  for (const ui::DrawItem& item : items) {
    if (item.color.a <= 0.0f) continue;
    switch (item.kind) {
      case ui::GraphicKind::Image: {
        const auto& image = static_cast<const ui::Image&>(*item.graphic);
        bool textured = image.sprite && image.sprite->texture;
        // Without a texture the image is drawn from the atlas, as text is, with the coverage flag
        // set.
        Begin(textured ? textureOf(image.sprite->texture) : atlas_);
        AddImage(image, item, !textured);
        break;
      }
      case ui::GraphicKind::RawImage: {
        const auto& raw = static_cast<const ui::RawImage&>(*item.graphic);
        if (!raw.texture) break;
        Begin(textureOf(raw.texture));
        Rect r = item.screenRect, uv = raw.uvRect;
        Quad({r.xMin(), r.yMin()}, {r.xMax(), r.yMax()}, {uv.xMin(), uv.yMin()}, {uv.xMax(), uv.yMax()}, item,
             item.color, false);
        break;
      }
      case ui::GraphicKind::Text:
        Begin(atlas_);
        AddText(static_cast<const ui::Text&>(*item.graphic), item);
        break;
    }
    // Closing the count after each item leaves the last batch complete when the loop ends.
    if (!batches_.empty()) batches_.back().count = static_cast<int>(vertices_.size()) - batches_.back().first;
  }
  // A batch can stay empty when its item produced no triangles, such as blank text or a fill of 0.
  // It holds no vertices, so removing it leaves the other batches' offsets valid.
  std::erase_if(batches_, [](const UiBatch& b) { return b.count == 0; });
}

// Only the last batch can be continued. Atlas, sprite, atlas makes three batches, because merging
// the two atlas runs would change what covers what.
void UiMesher::Begin(GLuint texture) {
  if (!batches_.empty() && batches_.back().texture == texture) return;
  if (!batches_.empty()) batches_.back().count = static_cast<int>(vertices_.size()) - batches_.back().first;
  batches_.push_back({texture, static_cast<int>(vertices_.size()), 0});
}

// Turns the point counter-clockwise around the item's pivot, in degrees and with y up: at 90
// degrees, (1,0) around the origin becomes (0,1).
Vector2 UiMesher::Transform(Vector2 p, const ui::DrawItem& item) const {
  if (item.rotation == 0) return p;
  float a = item.rotation * Mathf::Deg2Rad, c = std::cos(a), s = std::sin(a);
  Vector2 d = p - item.pivot;
  return item.pivot + Vector2{d.x * c - d.y * s, d.x * s + d.y * c};
}

void UiMesher::Triangle(const Vector2 p[3], const Vector2 uv[3], const ui::DrawItem& item, Color c, bool coverage) {
  // The clip rectangle is stored unrotated, so it stays aligned to the screen even when the item
  // turns.
  Rect clip = item.clipped ? item.clipRect : Rect{-kNoClip, -kNoClip, 2 * kNoClip, 2 * kNoClip};
  for (int i = 0; i < 3; ++i) {
    Vector2 q = Transform(p[i], item);
    vertices_.push_back({q.x,
                         q.y,
                         uv[i].x,
                         uv[i].y,
                         c.r,
                         c.g,
                         c.b,
                         c.a,
                         coverage ? 1.0f : 0.0f,
                         {clip.xMin(), clip.yMin(), clip.xMax(), clip.yMax()}});
  }
}

// Takes the lower left corner first and the upper right second. Empty or inverted rectangles are
// dropped, which lets callers pass zero-width slices without checking.
void UiMesher::Quad(Vector2 p0, Vector2 p1, Vector2 uv0, Vector2 uv1, const ui::DrawItem& item, Color c,
                    bool coverage) {
  if (p1.x <= p0.x || p1.y <= p0.y) return;
  const Vector2 a[3] = {p0, {p1.x, p0.y}, p1}, ua[3] = {uv0, {uv1.x, uv0.y}, uv1};
  const Vector2 b[3] = {p0, p1, {p0.x, p1.y}}, ub[3] = {uv0, uv1, {uv0.x, uv1.y}};
  Triangle(a, ua, item, c, coverage);
  Triangle(b, ub, item, c, coverage);
}

void UiMesher::AddImage(const ui::Image& image, const ui::DrawItem& item, bool coverage) {
  Rect r = image.DrawRect(item.screenRect);
  // A rectangle of no size makes all corners sample the same atlas point, so the image gets one
  // even colour.
  Rect uv = image.sprite && !coverage ? image.sprite->uv : Rect{font_.whiteU(), font_.whiteV(), 0, 0};
  // A full fill skips AddFilled and ends as the plain quad below, whatever its fill method.
  if (image.type == ui::ImageType::Filled && image.fillAmount() < 1.0f) {
    AddFilled(image, item, r, uv, coverage);
    return;
  }
  Vector4 border = image.sprite ? image.sprite->border : Vector4{};
  bool sliced = image.type == ui::ImageType::Sliced && (border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0);
  if (!sliced) {
    Quad({r.xMin(), r.yMin()}, {r.xMax(), r.yMax()}, {uv.xMin(), uv.yMin()}, {uv.xMax(), uv.yMax()}, item, item.color,
         coverage);
    return;
  }
  // Nine slices: corners keep their pixel size, edges stretch one way, the centre both.
  Vector2 spriteSize = image.sprite->size;
  // Borders are in sprite pixels, ordered left, bottom, right, top, and are scaled to the screen
  // here. A nonzero border also proves that the sprite exists, which the size lookup above relies
  // on.
  float sx = item.scale.x, sy = item.scale.y;
  float l = border.x * sx, b = border.y * sy, rt = border.z * sx, t = border.w * sy;
  // Borders too big for the rectangle shrink together: 20 + 20 in a width of 30 gives a factor of
  // 0.75, so 15 each and an empty middle column. Without this the slices would overlap.
  float fitX = l + rt > r.width && l + rt > 0 ? r.width / (l + rt) : 1;
  float fitY = b + t > r.height && b + t > 0 ? r.height / (b + t) : 1;
  l *= fitX, rt *= fitX, b *= fitY, t *= fitY;
  float xs[4] = {r.xMin(), r.xMin() + l, r.xMax() - rt, r.xMax()};
  float ys[4] = {r.yMin(), r.yMin() + b, r.yMax() - t, r.yMax()};
  // Texture cuts use the unscaled border: 8 pixels of a 32 pixel sprite whose uv width is 0.5 lie
  // 0.125 in from the edge.
  float us[4] = {uv.xMin(), uv.xMin() + border.x / std::max(spriteSize.x, 1.0f) * uv.width,
                 uv.xMax() - border.z / std::max(spriteSize.x, 1.0f) * uv.width, uv.xMax()};
  float vs[4] = {uv.yMin(), uv.yMin() + border.y / std::max(spriteSize.y, 1.0f) * uv.height,
                 uv.yMax() - border.w / std::max(spriteSize.y, 1.0f) * uv.height, uv.yMax()};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (i == 1 && j == 1 && !image.fillCenter) continue;
      Quad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, item, item.color, coverage);
    }
}

// Cuts the image down to its filled part: one quad for the straight methods, a triangle fan for
// the radial ones.
void UiMesher::AddFilled(const ui::Image& image, const ui::DrawItem& item, Rect r, Rect uv, bool coverage) {
  float amount = image.fillAmount();
  if (amount <= 0) return;
  // Texture coordinates follow the position in the full rectangle, so a partial fill uncovers the
  // picture instead of squeezing it. The size checks avoid dividing by zero.
  auto uvAt = [&](Vector2 p) {
    return Vector2{uv.xMin() + (r.width > 0 ? (p.x - r.x) / r.width : 0) * uv.width,
                   uv.yMin() + (r.height > 0 ? (p.y - r.y) / r.height : 0) * uv.height};
  };
  auto quad = [&](Vector2 p0, Vector2 p1) { Quad(p0, p1, uvAt(p0), uvAt(p1), item, item.color, coverage); };
  int origin = image.fillOrigin;
  switch (image.fillMethod) {
    case ui::FillMethod::Horizontal:
      // Origin 1 fills from the right: a quarter of a 200 pixel width covers the last 50 pixels.
      if (origin == 1)
        quad({r.xMax() - r.width * amount, r.yMin()}, {r.xMax(), r.yMax()});
      else
        quad({r.xMin(), r.yMin()}, {r.xMin() + r.width * amount, r.yMax()});
      return;
    case ui::FillMethod::Vertical:
      if (origin == 1)
        quad({r.xMin(), r.yMax() - r.height * amount}, {r.xMax(), r.yMax()});
      else
        quad({r.xMin(), r.yMin()}, {r.xMax(), r.yMin() + r.height * amount});
      return;
    default: break;
  }
  // Radial fills: a fan from the centre, an edge's middle or a corner, sweeping `amount` of
  // its full turn; `upper` is the counter-clockwise end where a clockwise fill starts.
  Vector2 centre = r.center();
  float upper = 0, span = 360;
  if (image.fillMethod == ui::FillMethod::Radial90) {
    const Vector2 corners[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    // Each value is the upper end of the quarter turn that lies inside the rectangle. The lower
    // left corner looks into 0 to 90 degrees, so its entry is 90. The mask keeps the index within
    // the table.
    const float uppers[4] = {90, 0, 270, 180};
    centre = corners[origin & 3];
    upper = uppers[origin & 3];
    span = 90;
  } else if (image.fillMethod == ui::FillMethod::Radial180) {
    const Vector2 mids[4] = {{centre.x, r.yMin()}, {r.xMin(), centre.y}, {centre.x, r.yMax()}, {r.xMax(), centre.y}};
    const float uppers[4] = {180, 90, 360, 270};
    centre = mids[origin & 3];
    upper = uppers[origin & 3];
    span = 180;
  } else {
    const float starts[4] = {270, 0, 90, 180};  // bottom, right, top, left
    upper = starts[origin & 3];
  }
  // A clockwise fill runs down from `upper`, any other runs up from the opposite end. A full-turn
  // fill from the top, clockwise at 0.25, starts at 90 and sweeps -90, ending on the right.
  float start = image.fillClockwise ? upper : upper - span;
  float sweep = span * amount * (image.fillClockwise ? -1.0f : 1.0f);
  // Steps are about 64 to a full turn, so a quarter turn takes 16. The minimum of two covers small
  // fills.
  int steps = std::max(2, static_cast<int>(std::ceil(64 * amount * span / 360)));
  Vector2 prev = ToBorder(centre, {std::cos(start * Mathf::Deg2Rad), std::sin(start * Mathf::Deg2Rad)}, r);
  for (int i = 1; i <= steps; ++i) {
    float a = (start + sweep * i / steps) * Mathf::Deg2Rad;
    Vector2 next = ToBorder(centre, {std::cos(a), std::sin(a)}, r);
    const Vector2 p[3] = {centre, prev, next};
    const Vector2 u[3] = {uvAt(centre), uvAt(prev), uvAt(next)};
    Triangle(p, u, item, item.color, coverage);
    prev = next;
  }
}

// Lays out the wrapped lines from the top down in screen pixels. Glyph measures come in baked
// pixels and are multiplied by `s`.
void UiMesher::AddText(const ui::Text& text, const ui::DrawItem& item) {
  if (text.text.empty()) return;
  float size = static_cast<float>(text.DisplayFontSize()) * item.scale.y;
  if (size <= 0.5f) return;
  float s = size / font_.bakedSize();
  Rect r = item.screenRect;
  std::vector<std::string> lines = Lines(text.text, font_, size, r.width);
  float advance = font_.lineHeight() * s * text.lineSpacing;
  float total = advance * static_cast<float>(lines.size());
  // Alignment counts through a three by three grid, row by row from the upper left: 5 is column 2,
  // row 1, so right and middle.
  int column = static_cast<int>(text.alignment) % 3, row = static_cast<int>(text.alignment) / 3;
  // This is the top of the whole block. Three lines of 20 in a rectangle from 0 to 100 start at
  // 100, 80 or 60 for top, middle or bottom.
  float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + total * 0.5f : r.yMin() + total;
  bool bold = text.fontStyle == ui::FontStyle::Bold || text.fontStyle == ui::FontStyle::BoldAndItalic;
  bool italic = text.fontStyle == ui::FontStyle::Italic || text.fontStyle == ui::FontStyle::BoldAndItalic;
  // Bold is the same glyph drawn twice, shifted by at least one pixel; at size 56 the shift is 2.
  // The pen does not move further for it, so a line grows by one shift only.
  float boldOffset = std::max(1.0f, size / 28.0f);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    float width = font_.Measure(lines[i], size) + (bold ? boldOffset : 0);
    float pen = column == 0 ? r.xMin() : column == 1 ? r.center().x - width * 0.5f : r.xMax() - width;
    float baseline = top - font_.ascent() * s - advance * static_cast<float>(i);
    for (char32_t cp : DecodeUtf8(lines[i])) {
      const Glyph& g = font_.Find(cp);
      // Glyph boxes run downwards from the baseline while the screen runs upwards. The glyph's y1
      // therefore becomes the lower edge, and v1 is paired with it below.
      float y0 = baseline - g.y1 * s, y1 = baseline - g.y0 * s;
      for (int pass = 0; pass < (bold ? 2 : 1); ++pass) {
        float x0 = pen + g.x0 * s + pass * boldOffset, x1 = pen + g.x1 * s + pass * boldOffset;
        if (!italic) {
          Quad({x0, y0}, {x1, y1}, {g.u0, g.v1}, {g.u1, g.v0}, item, item.color, true);
          continue;
        }
        // A slant of one in five, measured from the baseline.
        float lean0 = (y0 - baseline) * 0.2f, lean1 = (y1 - baseline) * 0.2f;
        // A point 10 pixels above the baseline moves 2 to the right, and parts below it move left.
        // The result is no rectangle, so it bypasses Quad.
        const Vector2 p[4] = {{x0 + lean0, y0}, {x1 + lean0, y0}, {x1 + lean1, y1}, {x0 + lean1, y1}};
        const Vector2 u[4] = {{g.u0, g.v1}, {g.u1, g.v1}, {g.u1, g.v0}, {g.u0, g.v0}};
        const Vector2 ta[3] = {p[0], p[1], p[2]}, ua[3] = {u[0], u[1], u[2]};
        const Vector2 tb[3] = {p[0], p[2], p[3]}, ub[3] = {u[0], u[2], u[3]};
        Triangle(ta, ua, item, item.color, true);
        Triangle(tb, ub, item, item.color, true);
      }
      pen += g.advance * s;
    }
  }
}

// Loads the font first, so a failure returns null before any GL object exists.
std::unique_ptr<UiRenderer> UiRenderer::Create(GlResources& resources, const std::string& fontPath) {
  std::unique_ptr<FontAtlas> font = FontAtlas::Load(fontPath);
  if (!font) return nullptr;
  return std::unique_ptr<UiRenderer>(new UiRenderer(resources, std::move(font)));
}

UiRenderer::UiRenderer(GlResources& resources, std::unique_ptr<FontAtlas> font)
    : resources_(resources), font_(std::move(font)), program_("interface", shaders::kUiVertex, shaders::kUiFragment) {
  glGenTextures(1, &atlas_);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  // Rows of one-byte texels are packed without padding, and GL's default alignment of 4 would
  // misread widths that are not multiples of 4. The default is restored afterwards for other
  // uploads.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_->width(), font_->height(), 0, GL_RED, GL_UNSIGNED_BYTE,
               font_->coverage().data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // The texture has no mipmaps, and GL's default minifying filter would need them.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  // The buffer must be bound before the attribute calls, which record it in the vertex array. Draw
  // can then refill the same buffer without setting the layout again.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const GLsizei stride = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, r)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, coverage)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, clip)));
  glBindVertexArray(0);

  // Layout questions get answers in the font that is drawn.
  const FontAtlas* f = font_.get();
  // The function is shared by all of ui::Text and holds a plain pointer to this renderer's font,
  // so it must not outlive the renderer. It measures without wrapping and ignores the style.
  ui::Text::SetMeasureFunction([f](std::string_view text, int fontSize, ui::FontStyle) {
    float width = 0;
    int lines = 0;
    std::size_t start = 0;
    // With <= a trailing newline counts as one more line, as in Lines, and empty text is one line
    // high.
    while (start <= text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      width = std::max(width, f->Measure(text.substr(start, end - start), static_cast<float>(fontSize)));
      ++lines;
      start = end + 1;
    }
    return Vector2{width, lines * f->lineHeight() * fontSize / f->bakedSize()};
  });
}

UiRenderer::~UiRenderer() {
  // Taken back first, because the font it points to is freed right after this body.
  ui::Text::SetMeasureFunction({});
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteTextures(1, &atlas_);
}

// Width and height must be in the units of the draw list's screen rectangles. Returns the number
// of draw calls, or 0 when nothing is visible.
int UiRenderer::Draw(int width, int height) {
  UiMesher mesher(*font_);
  mesher.Build(ui::CollectDrawList(), atlas_, [this](const TexturePtr& t) { return resources_.Texture(t); });
  if (mesher.batches().empty()) return 0;
  const auto& v = mesher.vertices();
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // New storage on each call spares the driver from waiting for a draw that still reads the old
  // vertices.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(UiVertex)), v.data(), GL_STREAM_DRAW);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that it adds up properly in the target: 0.5 over an empty pixel
  // leaves 0.5, where the colour factors would leave 0.25.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  program_.Use();
  program_.Set("uScreen", Vector2{float(width), float(height)});
  program_.Set("uTexture", 0);
  glActiveTexture(GL_TEXTURE0);
  // Batches must be drawn in this order, since overlap is settled by blending later ones over
  // earlier ones.
  for (const UiBatch& b : mesher.batches()) {
    glBindTexture(GL_TEXTURE_2D, b.texture);
    glDrawArrays(GL_TRIANGLES, b.first, b.count);
  }
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  return static_cast<int>(mesher.batches().size());
}

}  // namespace kestrova
