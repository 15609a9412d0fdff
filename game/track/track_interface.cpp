/*
 * Keeps the derived geometry of a road cross-section in step with its inputs. Rotation gives the
 * axes, the axes with position and width give the wall nodes, and the wall nodes with a lane's t
 * give the lane's position. Each step reads what the one before stored, so the order matters.
 * After SetWidth, RecalculateRaceLineNodes must run before lane positions are read.
 */
#include "game/track/track_interface.h"

#include <algorithm>

#include "game/track/gi_math.h"

namespace kestrova {

TrackInterface::TrackInterface(Vector3 pos, Quaternion rot, float width, std::uint32_t)
    : _position(pos), _rotation(rot), _width(width) {
  DeriveAxes();
  CalculateWallNodes();
}

void TrackInterface::DeriveAxes() { GI_Math::LocalAxisFromQuaternion(_rotation, _right, _up, _look); }

void TrackInterface::SetPosition(Vector3 pos, std::uint32_t) {
  _position = pos;
  CalculateWallNodes();
  RecalculateRaceLineNodes();
}

void TrackInterface::SetRotation(Quaternion rot) {
  GI_Math::LocalAxisFromQuaternion(rot, _right, _up, _look);
  _rotation = rot;
  CalculateWallNodes();
  RecalculateRaceLineNodes();
}

void TrackInterface::SetWidth(float w) {
  _width = w;
  CalculateWallNodes();
}

void TrackInterface::CalculateWallNodes() {
  // With width 10, centre (0, 0, 0) and right axis (1, 0, 0) the nodes are (-5, 0, 0) and (5, 0,
  // 0).
  _leftWallNode = _position - _right * _width * 0.5f;
  _rightWallNode = _position + _right * _width * 0.5f;
}

void TrackInterface::RecalculateRaceLineNodes() {
  for (RaceLineNode& node : _raceLineNodes)
    node.SetPosition(_leftWallNode + (_rightWallNode - _leftWallNode) * node.tValue());
}

void TrackInterface::RecalculateRaceLineNode(int i, float t) {
  if (i < 0 || i >= raceLineNodeCount()) return;
  RaceLineNode& node = _raceLineNodes[static_cast<size_t>(i)];
  node.SetTValue(t);
  node.SetPosition(_leftWallNode + (_rightWallNode - _leftWallNode) * t);
}

void TrackInterface::AddRaceLineNode(const TrackInterface* pinterface) {
  CalculateWallNodes();
  // A full interface is left as it is without a report, so callers that need to know compare the
  // count.
  if (raceLineNodeCount() >= kMaxRaceLineNodes) return;
  int k = raceLineNodeCount();
  RaceLineNode node;
  if (pinterface && pinterface->raceLineNodeCount() > 0) {
    // With two template lanes, a third lane here has k = 2 and copies index min(2, 1) = 1.
    const RaceLineNode& source =
        pinterface->_raceLineNodes[static_cast<size_t>(std::min(k, pinterface->raceLineNodeCount() - 1))];
    node.SetSpeed(source.speed());
    node.SetTValue(source.tValue());
    node.SetReverse(source.reverse());
  }
  node.SetPosition(_leftWallNode + (_rightWallNode - _leftWallNode) * node.tValue());
  // May move the storage, so pointers from GetRaceLineNode do not outlive this call.
  _raceLineNodes.push_back(node);
}

bool TrackInterface::DeleteRaceLineNode(int i) {
  // The last remaining lane cannot be deleted. After a deletion the lanes behind it move down one
  // index.
  if (raceLineNodeCount() < 2 || i < 0 || i >= raceLineNodeCount()) return false;
  _raceLineNodes.erase(_raceLineNodes.begin() + i);
  return true;
}

RaceLineNode* TrackInterface::GetRaceLineNode(int index) {
  if (index < 0 || index >= raceLineNodeCount()) return nullptr;
  return &_raceLineNodes[static_cast<size_t>(index)];
}

const RaceLineNode* TrackInterface::GetRaceLineNode(int index) const {
  return const_cast<TrackInterface*>(this)->GetRaceLineNode(index);
}

int TrackInterface::GetMatchingRaceLineNodeIndex(int index) const { return std::min(index, raceLineNodeCount() - 1); }

RaceLineNode* TrackInterface::GetMatchingRaceLineNode(int index) {
  // A negative index is raised to 0. Without lanes the matching index is -1, and the result is
  // null.
  return GetRaceLineNode(GetMatchingRaceLineNodeIndex(std::max(index, 0)));
}

const RaceLineNode* TrackInterface::GetMatchingRaceLineNode(int index) const {
  return const_cast<TrackInterface*>(this)->GetMatchingRaceLineNode(index);
}

}  // namespace kestrova
