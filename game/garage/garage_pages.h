#pragma once
// The garage's reading pages: the help pages, and the history of the selected car.

#include "platform/objects.h"

namespace kestrova {

namespace ui {
class Image;
class Text;
}  // namespace ui
struct CarDefinition;
class GameManager;
class GarageUIManager;

class HelpPanel : public Component {
 public:
  Ref<ui::Text> title, mainText;
  int pageCount = 4;
  int currentPage = 1;  // from 1

  void OnEnable() override;
  void LoadPage();
  void PreviousPage();
  void NextPage();
  void GoToPage(int i);
};

class CarHistoryPanel : public Component {
 public:
  Ref<GameManager> gm;
  Ref<GarageUIManager> uiManager;
  Ref<ui::Text> carName, carHistory, carPerfs;
  Ref<ui::Image> carSide;

  void Awake() override;
  void OnEnable() override;
  void LoadCarData(const CarDefinition* carDef);
  void PreviousCar();
  void NextCar();

 private:
  void LoadSelected();
};

}  // namespace kestrova
