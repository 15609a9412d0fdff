/*
 * Runs the developer console and corner readout on one Dear ImGui context, which lives as long as
 * the panel. HandleEvent must see SDL events before the game does, because its result tells
 * whether the game should ignore them. Draw builds and renders an ImGui frame when there is
 * something to show; DrawConsole fills the console part and passes entered lines to the shared
 * Console, whose visible flag decides between open and closed. The focus and scroll flags carry
 * one-time requests into the next drawn frame.
 */
#include "platform/backends/sdl_gl/console_panel.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <cstring>

#include "platform/backends/sdl_gl/sdl_window.h"

namespace kestrova {

ConsolePanel::ConsolePanel(SdlWindow& window, Console& console) : console_(console) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // no layout file next to the game
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForOpenGL(window.handle(), window.context());
  ImGui_ImplOpenGL3_Init("#version 330 core");
}

ConsolePanel::~ConsolePanel() {
  // The backends go first because they still use the ImGui context while shutting down.
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

bool ConsolePanel::HandleEvent(const SDL_Event& e) {
  bool toggle =
      e.type == SDL_KEYDOWN && !e.key.repeat && (e.key.keysym.sym == SDLK_BACKQUOTE || e.key.keysym.sym == SDLK_F1);
  // Permission matters only for opening. An open console can still be closed after permission is
  // withdrawn.
  if (toggle && !console_.visible && !(openAllowed_ && openAllowed_())) return false;
  if (toggle) {
    console_.visible = !console_.visible;
    focusInput_ = console_.visible;
    if (console_.visible) SDL_StartTextInput();
    return true;
  }
  // The toggle key's own character must not land in the input line.
  if (e.type == SDL_TEXTINPUT && std::strcmp(e.text.text, "`") == 0) return true;
  // ImGui gets events even while the console is closed, which keeps its idea of the mouse and held
  // keys current.
  ImGui_ImplSDL2_ProcessEvent(&e);
  if (!console_.visible) return false;
  // An open console has the whole keyboard; the mouse only over its panel.
  bool keyboard = e.type == SDL_KEYDOWN || e.type == SDL_TEXTINPUT;
  // Key and button releases are not claimed, so the game still hears the end of a press that began
  // before the console opened.
  bool mouse = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEWHEEL || e.type == SDL_MOUSEMOTION;
  return keyboard || (mouse && ImGui::GetIO().WantCaptureMouse);
}

// ImGui calls this from within InputText, with the panel passed as UserData. Up asks the history
// for step -1, down for step 1, and tab completes the text typed so far.
int ConsolePanel::OnInputEvent(ImGuiInputTextCallbackData* data) {
  auto* self = static_cast<ConsolePanel*>(data->UserData);
  std::string replacement;
  if (data->EventFlag == ImGuiInputTextFlags_CallbackHistory)
    replacement = self->console_.Recall(data->EventKey == ImGuiKey_UpArrow ? -1 : 1);
  else if (data->EventFlag == ImGuiInputTextFlags_CallbackCompletion)
    replacement = self->console_.Complete(std::string(data->Buf, data->BufTextLen));
  else
    return 0;
  // The edit goes through the callback data's own methods, which also keep the cursor and the
  // changed flag right; writing to Buf directly would not.
  data->DeleteChars(0, data->BufTextLen);
  data->InsertChars(0, replacement.c_str());
  return 0;
}

void ConsolePanel::DrawConsole(int width, int height) {
  ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(float(width), float(height) * 0.45f), ImGuiCond_Always);
  ImGui::Begin("Console", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
  // Room for the input line. The negative child height below means all the remaining space less
  // this much.
  float footer = ImGui::GetStyle().ItemSpacing.y + ImGui::GetFrameHeightWithSpacing();
  ImGui::BeginChild("lines", ImVec2(0, -footer), false, ImGuiWindowFlags_HorizontalScrollbar);
  for (const ConsoleLine& l : console_.lines()) {
    ImVec4 colour(0.85f, 0.85f, 0.85f, 1);
    switch (l.kind) {
      case ConsoleLine::Kind::Input: colour = ImVec4(0.55f, 0.8f, 1, 1); break;
      case ConsoleLine::Kind::Error:
      case ConsoleLine::Kind::LogError: colour = ImVec4(1, 0.45f, 0.4f, 1); break;
      case ConsoleLine::Kind::LogWarning: colour = ImVec4(1, 0.8f, 0.35f, 1); break;
      case ConsoleLine::Kind::LogInfo: colour = ImVec4(0.65f, 0.65f, 0.65f, 1); break;
      default: break;
    }
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    // Unformatted, so a percent sign in a log line is printed and not read as a format.
    ImGui::TextUnformatted(l.kind == ConsoleLine::Kind::Input ? ("> " + l.text).c_str() : l.text.c_str());
    ImGui::PopStyleColor();
  }
  // Follows new lines only if the view was already at the bottom, so someone reading further up is
  // not pulled away. Running a command forces the jump.
  if (scrollToEnd_ || ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
  scrollToEnd_ = false;
  ImGui::EndChild();
  ImGuiInputTextFlags flags = ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackHistory |
                              ImGuiInputTextFlags_CallbackCompletion;
  // The focus request applies to the next widget, so it has to come just before the input line.
  if (focusInput_) {
    ImGui::SetKeyboardFocusHere();
    focusInput_ = false;
  }
  ImGui::PushItemWidth(-1);
  if (ImGui::InputText("##line", line_, sizeof line_, flags, &ConsolePanel::OnInputEvent, this)) {
    console_.Execute(line_);
    line_[0] = 0;
    scrollToEnd_ = true;
    // Enter takes the focus off the input. The offset -1 names the widget just submitted, so the
    // next command can be typed at once.
    ImGui::SetKeyboardFocusHere(-1);
  }
  ImGui::PopItemWidth();
  ImGui::End();
}

int ConsolePanel::Draw(int width, int height) {
  std::string readout = readout_ ? readout_() : "";
  // Leaves before any ImGui frame is begun, so a hidden panel costs no draw calls.
  if (!console_.visible && readout.empty()) return 0;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  if (console_.visible) DrawConsole(width, height);
  if (!readout.empty()) {
    // The pivot (1, 1) places the window's lower right corner ten pixels in from the screen's,
    // however large the text makes it.
    ImGui::SetNextWindowPos(ImVec2(float(width) - 10, float(height) - 10), ImGuiCond_Always, ImVec2(1, 1));
    ImGui::SetNextWindowBgAlpha(0.4f);
    ImGui::Begin("readout", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs |
                     ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoFocusOnAppearing);
    ImGui::TextUnformatted(readout.c_str());
    ImGui::End();
  }
  ImGui::Render();
  ImDrawData* data = ImGui::GetDrawData();
  int calls = 0;
  // Each command in the lists is counted as one draw call.
  for (int i = 0; i < data->CmdListsCount; ++i) calls += data->CmdLists[i]->CmdBuffer.Size;
  ImGui_ImplOpenGL3_RenderDrawData(data);
  return calls;
}

}  // namespace kestrova
