// The console panel: the toggle key opens it over the game, typing goes to it rather than to
// the game, and an entered line runs in the console.
#include "platform/backends/sdl_gl/console_panel.h"
#include "platform/backends/sdl_gl/sdl_input.h"
#include "tests/platform/backends/sdl_gl/gl_fixture.h"

namespace kestrova::testing {
namespace {

SDL_Event KeyEvent(SDL_Keycode k, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = k;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(k);
  return e;
}

TEST_F(GlWindowTest, TheBackQuoteOpensThePanelAndItTakesTheKeyboard) {
  MakeCamera(CameraClearFlags::SolidColor);
  Console console;
  int ran = 0;
  console.RegisterCommand({"ping", "", [&](const std::vector<std::string>&) { return std::to_string(++ran); }});
  ConsolePanel panel(*window, console);
  panel.SetOpenAllowed([] { return true; });
  renderer->SetOverlayDrawer([&](int w, int h) { return panel.Draw(w, h); });

  Frame();
  EXPECT_EQ(renderer->stats().otherDrawCalls, 0) << "closed: nothing drawn";
  EXPECT_TRUE(panel.HandleEvent(KeyEvent(SDLK_BACKQUOTE, true)));
  EXPECT_TRUE(console.visible);
  Frame();
  Frame();  // the input line takes the focus on the frame after opening
  EXPECT_GT(renderer->stats().otherDrawCalls, 0);

  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "ping");
  EXPECT_TRUE(panel.HandleEvent(text)) << "typing is the console's while it is open";
  Frame();
  panel.HandleEvent(KeyEvent(SDLK_RETURN, true));
  Frame();
  panel.HandleEvent(KeyEvent(SDLK_RETURN, false));
  Frame();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(console.history().back(), "ping");

  EXPECT_TRUE(panel.HandleEvent(KeyEvent(SDLK_BACKQUOTE, true)));
  EXPECT_FALSE(console.visible);
  EXPECT_FALSE(panel.HandleEvent(KeyEvent(SDLK_UP, true))) << "closed: keys are the game's";
  renderer->SetOverlayDrawer({});
}

TEST_F(GlWindowTest, ThePanelOpensOnlyWhileOpeningIsAllowed) {
  Console console;
  ConsolePanel panel(*window, console);
  for (SDL_Keycode key : {SDLK_BACKQUOTE, SDLK_F1}) {
    EXPECT_FALSE(panel.HandleEvent(KeyEvent(key, true))) << "no permission: the key is the game's";
    EXPECT_FALSE(console.visible);
  }
  bool developer = false;
  panel.SetOpenAllowed([&developer] { return developer; });
  EXPECT_FALSE(panel.HandleEvent(KeyEvent(SDLK_F1, true)));
  EXPECT_FALSE(console.visible);
  developer = true;
  EXPECT_TRUE(panel.HandleEvent(KeyEvent(SDLK_F1, true)));
  EXPECT_TRUE(console.visible);
  developer = false;  // leaving developer mode still lets an open console close
  EXPECT_TRUE(panel.HandleEvent(KeyEvent(SDLK_F1, true)));
  EXPECT_FALSE(console.visible);
}

}  // namespace
}  // namespace kestrova::testing
