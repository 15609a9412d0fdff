#pragma once
// Draws the interface model over the scene: every visible graphic of CollectDrawList() as
// triangles in one vertex stream, split into a draw call only where the texture changes.
// Plain rectangles and text share the font atlas (it carries a white block), and clipping is
// done per vertex, so a screen of panels and labels costs a few calls.

#include <functional>
#include <memory>
#include <vector>

#include "platform/backends/sdl_gl/font_atlas.h"
#include "platform/backends/sdl_gl/gl_program.h"
#include "platform/rendering/texture.h"
#include "platform/ui.h"

namespace kestrova {

class GlResources;

struct UiVertex {
  float x, y;  // pixels, origin bottom left
  float u, v;
  float r, g, b, a;
  float coverage;  // 1: the texture's red channel is the alpha (font atlas)
  float clip[4];   // xmin, ymin, xmax, ymax in pixels
};

struct UiBatch {
  GLuint texture = 0;
  int first = 0, count = 0;  // vertices
};

// Turns a draw list into vertices and batches; apart from GL so that tests can inspect it.
class UiMesher {
 public:
  explicit UiMesher(const FontAtlas& font) : font_(font) {}
  // `textureOf` gives the GL name of a picture.
  void Build(const std::vector<ui::DrawItem>& items, GLuint atlas,
             const std::function<GLuint(const TexturePtr&)>& textureOf);
  const std::vector<UiVertex>& vertices() const { return vertices_; }
  const std::vector<UiBatch>& batches() const { return batches_; }

  // Text laid out in a rectangle, as quads of the atlas (exposed for tests and measuring).
  void AddText(const ui::Text& text, const ui::DrawItem& item);

 private:
  void Begin(GLuint texture);
  GLuint atlas_ = 0;
  void Quad(Vector2 p0, Vector2 p1, Vector2 uv0, Vector2 uv1, const ui::DrawItem& item, Color c, bool coverage);
  void Triangle(const Vector2 p[3], const Vector2 uv[3], const ui::DrawItem& item, Color c, bool coverage);
  void AddImage(const ui::Image& image, const ui::DrawItem& item, bool coverage);
  void AddFilled(const ui::Image& image, const ui::DrawItem& item, Rect r, Rect uv, bool coverage);
  Vector2 Transform(Vector2 p, const ui::DrawItem& item) const;

  const FontAtlas& font_;
  std::vector<UiVertex> vertices_;
  std::vector<UiBatch> batches_;
};

class UiRenderer {
 public:
  // Null when the font cannot be loaded (logged); the game then runs without interface text.
  static std::unique_ptr<UiRenderer> Create(GlResources& resources, const std::string& fontPath = kDefaultFontPath);
  ~UiRenderer();

  // Draws the current draw list into the screen; returns the draw calls.
  int Draw(int width, int height);
  const FontAtlas& font() const { return *font_; }

 private:
  UiRenderer(GlResources& resources, std::unique_ptr<FontAtlas> font);
  GlResources& resources_;
  std::unique_ptr<FontAtlas> font_;
  GlProgram program_;
  GLuint atlas_ = 0, vao_ = 0, vbo_ = 0;
};

}  // namespace kestrova
