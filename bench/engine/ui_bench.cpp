// Interface costs per frame: a hit test at a screen point and the draw list, on a screen of
// 1 000 elements (a grid of cards, each an image with a label, under panels).

#include <benchmark/benchmark.h>

#include "platform/log.h"
#include "platform/scheduling.h"
#include "platform/ui.h"

namespace kestrova::ui {
namespace {

struct Screen {
  Engine engine;
  Screen() {
    Log::SetConsoleLevel(LogLevel::Error);
    Canvas* canvas = CreateCanvas();
    for (int p = 0; p < 10; ++p) {
      GameObject* panel = CreateUIObject("panel", &canvas->gameObject());
      RectOf(*panel).Stretch();
      for (int i = 0; i < 50; ++i) {
        GameObject* card = CreateUIObject("card", panel);
        auto& r = RectOf(*card);
        r.anchorMin = r.anchorMax = r.pivot = {0, 0};
        r.anchoredPosition = {float(i % 10) * 120, float(i / 10) * 120};
        r.sizeDelta = {110, 110};
        card->AddComponent<Image>();
        GameObject* label = CreateUIObject("label", card);
        RectOf(*label).Stretch();
        label->AddComponent<Text>()->raycastTarget = false;
      }
    }
  }
};

void BM_UiRaycast(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) benchmark::DoNotOptimize(RaycastAll({300, 300}));
  state.counters["elements"] = 1000;
}
BENCHMARK(BM_UiRaycast)->Unit(benchmark::kMicrosecond);

void BM_UiDrawList(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) benchmark::DoNotOptimize(CollectDrawList());
  state.counters["elements"] = 1000;
}
BENCHMARK(BM_UiDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrova::ui
