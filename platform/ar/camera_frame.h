#pragma once
// One picture from a frame source, and the sources themselves.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ar/trackable.h"

namespace kestrova {

struct CameraFrame {
  int width = 0, height = 0;
  int sourceWidth = 0, sourceHeight = 0;  // the source's own size, before scaling to the analysis size
  std::vector<std::uint8_t> grey;         // width * height, rows from the top
  std::vector<std::uint8_t> rgb;          // width * height * 3, rows from the top (what is shown)
  int index = 0;                          // frames read from the source so far, from 0
  double seconds = 0;                     // source time of the frame
  bool empty() const { return width <= 0 || height <= 0; }
};

enum class FrameRead { Frame, End, Failed };

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // Blocks until the next frame (a camera) or reads it at once (files).
  virtual FrameRead Read(CameraFrame& frame) = 0;
  // Frames per second at which a live run shows the source; 0 when a camera sets the pace.
  virtual double framesPerSecond() const = 0;
  // False when the source cannot take the mode (the mode stays as it was).
  virtual bool SetFocusMode(FocusMode mode) = 0;
  virtual std::string description() const = 0;
  // The reason of the last Failed or End read, for the log.
  virtual std::string lastError() const = 0;
};

}  // namespace kestrova
