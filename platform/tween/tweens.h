#pragma once
// Making tweens: of any getter/setter pair, and the usual ones on transforms, interface
// graphics, canvas groups, rectangles and sound levels.

#include <functional>

#include "platform/tween/tween.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace kestrova {

namespace Tweens {

// The easing of new tweens (sequences start Linear).
Ease defaultEase();
void SetDefaultEase(Ease ease);

Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
Tween To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 end, float duration);
Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 end, float duration);
Tween To(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter, Quaternion end, float duration);
Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration);
// A number from `from` to `to`, handed to `onValue` each frame.
Tween Value(float from, float to, float duration, std::function<void(float)> onValue);
// A sound level through its setter (an audio source's volume, a mixer level).
Tween Volume(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);

// Transforms: the target is the transform's object.
Tween Move(Transform& t, Vector3 end, float duration);
Tween LocalMove(Transform& t, Vector3 end, float duration);
Tween Rotate(Transform& t, Vector3 endEuler, float duration);  // the shortest way round
Tween Rotate(Transform& t, Quaternion end, float duration);
Tween LocalRotate(Transform& t, Vector3 endEuler, float duration);
// Turns to look from where the object stands when the tween starts towards `point`.
Tween LookAt(Transform& t, Vector3 point, float duration, Vector3 up = Vector3::up());
Tween Scale(Transform& t, Vector3 end, float duration);
Tween Scale(Transform& t, float end, float duration);

// Interface: the target is the component.
Tween ColorTo(ui::Graphic& g, Color end, float duration);
Tween Fade(ui::Graphic& g, float endAlpha, float duration);
Tween Fade(ui::CanvasGroup& group, float endAlpha, float duration);
Tween FillAmount(ui::Image& image, float end, float duration);
Tween AnchorPos(ui::RectTransform& rect, Vector2 end, float duration);
Tween SizeDelta(ui::RectTransform& rect, Vector2 end, float duration);

// Tweens whose target is `target` (sequences included): killed, completed, counted.
int Kill(Object* target, bool complete = false);
int Complete(Object* target);
bool IsTweening(Object* target);
int KillAll(bool complete = false);
int PlayingCount();

}  // namespace Tweens

}  // namespace kestrova
