#pragma once
// A cross-section of the road: centre, orientation, width, the two wall nodes and one to
// five lanes. Axes, wall nodes and lane positions are derived; SetRotation and SetPosition
// refresh all of them, SetWidth only the wall nodes (see each operation).

#include <cstdint>
#include <vector>

#include "game/track/race_line_node.h"
#include "platform/math.h"

namespace kestrova {

class TrackInterface {
 public:
  static constexpr int kMaxRaceLineNodes = 5;

  // castlayers is carried for the authoring tool's signature and not used.
  TrackInterface(Vector3 pos, Quaternion rot, float width, std::uint32_t castlayers = 1);

  Vector3 position() const { return _position; }
  Quaternion rotation() const { return _rotation; }
  void rotation(Quaternion rot) { _rotation = rot; }  // stores alone, derives nothing
  Vector3 look() const { return _look; }
  Vector3 right() const { return _right; }
  Vector3 up() const { return _up; }
  Vector3 leftWallNode() const { return _leftWallNode; }
  Vector3 rightWallNode() const { return _rightWallNode; }
  float width() const { return _width; }
  void width(float w) { _width = w; }  // stores alone, derives nothing
  float radius() const { return _radius; }
  bool isLocked() const { return _locked; }
  void SetLocked(bool locked) { _locked = locked; }
  bool noLaneChange() const { return _noLaneChange; }
  void SetNoLaneChange(bool value) { _noLaneChange = value; }
  int raceLineNodeCount() const { return static_cast<int>(_raceLineNodes.size()); }

  void SetPosition(Vector3 pos, std::uint32_t castmask = 1);
  void SetRotation(Quaternion rot);
  void SetWidth(float w);
  void SetRadius(float r) { _radius = r; }
  void CalculateWallNodes();
  void RecalculateRaceLineNodes();
  void RecalculateRaceLineNode(int i, float t);
  // Appends a lane copied from the template's lane of the same index (or its last lane).
  void AddRaceLineNode(const TrackInterface* pinterface);
  bool DeleteRaceLineNode(int i);
  RaceLineNode* GetRaceLineNode(int index);
  const RaceLineNode* GetRaceLineNode(int index) const;
  // The lane at min(index, count - 1): where an interface has fewer lanes, its last stands in.
  RaceLineNode* GetMatchingRaceLineNode(int index);
  const RaceLineNode* GetMatchingRaceLineNode(int index) const;
  int GetMatchingRaceLineNodeIndex(int index) const;
  void SetTrackDistance(float distance) { _trackDistance = distance > 0.0f ? distance : 0.0f; }
  float GetTrackDistance() const { return _trackDistance; }

 private:
  void DeriveAxes();

  Vector3 _position;
  Quaternion _rotation;
  Vector3 _look, _right, _up;
  Vector3 _leftWallNode, _rightWallNode;
  float _width;
  float _radius = 5.0f;  // influence radius, read by the AI driver
  bool _locked = false;
  bool _noLaneChange = false;
  float _trackDistance = 0.0f;
  std::vector<RaceLineNode> _raceLineNodes;
};

}  // namespace kestrova
