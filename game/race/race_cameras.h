#pragma once
// The race's cameras. The player's camera is the vehicle simulation's chase camera: the
// camera button cycles three views (the view table below, remembered under "CameraMode");
// during the countdown an animated intro flies round the start (IntroCamera), and when the
// intro state ends the camera returns to the player's view (CinematicIntroBehaviour). At the
// finish a separate camera takes a photo with a flash for the results screen (FinishCamera).

#include "platform/animator.h"
#include "platform/objects.h"
#include "platform/rendering.h"
#include "platform/ui.h"

namespace kestrova {

class ChaseCamera;

// Applies view 0 (5.8 m behind, 1.8 m up), 1 (7.0 m, 2.4 m) or 2 (the hood when the camera
// allows it and the car has a hood camera, else the camera's own next mode), then stores the
// view under "CameraMode" when a profile exists.
void SetCameraView(ChaseCamera& camera, int view);

class IntroCamera : public Component {
 public:
  void StartIntro();
  void StartOutro();

  void Start() override;

 private:
  Subscription countdown_;
};

// On the cinematic rig's intro state: leaving it hands the camera back to the player's view.
class CinematicIntroBehaviour : public StateMachineBehaviour {
 public:
  void OnStateExit(Animator& animator, const AnimatorStateInfo& state) override;
};

class FinishCamera : public Component {
 public:
  RenderTexturePtr tex;           // the camera's target, sized to the screen at start
  Ref<ui::RawImage> photoFinish;  // shows tex
  Ref<Camera> cam;
  bool nextFrame = false;

  void TakeSnapshot();
  void Initialization();
  void pauseSound();

  void Start() override;
  void Update() override;

 private:
  Subscription results_;
  Subscription load_;
};

}  // namespace kestrova
