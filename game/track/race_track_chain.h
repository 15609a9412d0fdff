#pragma once
// The stored values of a track variant: the closed chain of interfaces and the manager's
// authoring fields, with every run-time and authoring operation and every query on them.
// RaceTrackManager is this chain on a scene object; tools, loaders and benchmarks use the
// chain alone. Interface pointers stay valid until the chain's structure is edited.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/track/track_data.h"
#include "game/track/track_interface.h"
#include "platform/math.h"

namespace kestrova {

class Transform;

class RaceTrackChain {
 public:
  // Picture of the track for the race minimap (a file under data/).
  std::string minimap;
  std::array<std::string, 4> VisualOptions{"Transform Gizmos", "Track Wall Lines", "Race Line Nodes", "Influences"};
  float _interfaceSpacing = 10.0f;
  bool _showRuntimeSettings = false;
  bool _showInterfaceCreationSettings = false;
  bool _showInterfaceEditor = false;
  bool _showDisplaySettings = false;
  bool _showRaceLineNodesEditor = false;
  bool _showAutoPopulationSettings = false;
  bool _showRaceSetupSettings = false;
  bool _showEnvironmentSettings = false;
  bool _showTrackSurfaceModifiers = false;
  bool _showMyTools = false;
  int _currentInterface = -1;
  int _visualFlags = 255;
  Color _wallColor = Color::white();
  std::array<Color, 5> _raceLineNodeColor{Color::blue(), Color::red(), Color::green(), Color::yellow(),
                                          Color{1, 0, 1, 1}};
  int _castLayer = 0;
  float _autopop_MaxSpeed = 150.0f;
  float _autopop_MinSpeed = 50.0f;
  float _autopop_CorneringBias = 1.0f;
  bool _autopop_MatchLaneSpeeds = true;
  bool _autopop_MaximumInfluences = true;
  float _minTrackPrediction = 4.0f;
  float _maxTrackPrediction = 30.0f;
  float _prediction_SpeedRatio = 0.2f;
  float _trackSlipModifier = 0.8f;
  Vector2 _performanceSpeedThreshold{70.0f, 140.0f};
  std::vector<TrackInterface> _trackInterfaces;
  int firstInterfaceToChange = 0;
  int lastInterfaceToChange = 0;
  float multiplyFactor = 0.0f;
  float firstNodePosition = 0.0f;
  float secondNodePosition = 0.0f;

  int currentInterface() const { return _currentInterface; }
  int visualFlags() const { return _visualFlags; }
  Color wallColor() const { return _wallColor; }
  int castLayer() const { return _castLayer; }
  float minTrackPrediction() const { return _minTrackPrediction; }
  float maxTrackPrediction() const { return _maxTrackPrediction; }
  float predictionSpeedRatio() const { return _prediction_SpeedRatio; }
  Color GetRaceLineNodeColor(int index) const;

  int GetInterfaceCount() const { return static_cast<int>(_trackInterfaces.size()); }
  // Scales lane speeds above the minimum by (1 + performanceModifier / 100).
  void AdaptToCar(float performanceModifier);

  // Authoring operations.
  void CreateNewInterface();
  void DeleteInterface();
  void Reset();
  void GenerateTrackData();
  void ReverseTrack();
  void SetWidth();
  void MonoToDouble();
  void ChangeAllValues();
  void DisplaceAllRaceLineNodes();

  // Queries. Section i runs from interface i-1 to interface i. Asked about an interface or a
  // lane that does not exist (an empty chain included), they answer "no interface": null,
  // kNoInterface (-1) for indices, false and td untouched for GetTrackData, the identity
  // rotation, pos itself for GetRoadAheadDirection and a zero vector for SimpleRoadAhead.
  static constexpr int kNoInterface = -1;
  TrackInterface* GetInterface(int index);
  const TrackInterface* GetInterface(int index) const;
  int GetInterface(Vector3 pos) const;
  // The same test, starting at the section `hint` and searching outwards from it, so a car
  // that moves along the track is placed after one or two section tests. Where sections
  // overlap (a bridge over the road) the one nearest the hint wins.
  int GetInterface(Vector3 pos, int hint) const;
  bool IsInSection(int i, Vector3 pos) const;
  Quaternion GetTrackSectionRotation(int targetInterface) const;
  bool GetTrackData(int interfaceNum, const Transform& car, TrackData& td, const Transform* referenceFrame) const;
  Vector3 GetRoadAheadDirection(int interfacenum, int rlnindex, int prevrlnindex, float laneInterpolator, Vector3 pos,
                                float lookaheaddistance, bool& mergeAhead, float mergeAheadDistance,
                                float& mergeDistanceResult, bool isReverse) const;
  Vector3 SimpleRoadAhead(int interfacenum, Vector3 pos, float lookAhead) const;
  int GetNextRightRaceLineNode(int interfacenum, int rlnindex, bool reverse) const;
  int GetNextLeftRaceLineNode(int interfacenum, int rlnindex, bool reverse) const;
  int GetClosestRaceLine(int index, Vector3 position, bool reverse) const;

 private:
  const TrackInterface& Wrapped(int i) const;
  std::uint32_t CastMask() const { return 1u << (static_cast<unsigned>(_castLayer) & 31u); }
};

}  // namespace kestrova
