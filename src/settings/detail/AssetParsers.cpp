/*
 * Turns settings records into typed assets and then checks the loaded set as a whole. Create picks
 * the class from a type name, Read fills that object's private fields through a FieldReader, and
 * CheckAll compares the assets with one another once their references can be followed. Create and
 * Read must agree on the type names, because Read casts the asset on the strength of the string
 * alone. Problems go to the reader or the report and the work goes on, so one pass can name
 * several of them.
 */
#include "settings/detail/AssetParsers.h"

#include "platform/engine/KeyNames.h"

#include "settings/AdsSettings.h"
#include "settings/AssetDatabase.h"
#include "settings/CarPreset.h"
#include "settings/DriftRegimeSettings.h"
#include "settings/GameSettings.h"
#include "settings/GraphicsSettings.h"
#include "settings/LayerSettings.h"
#include "settings/MultiplayerSettings.h"
#include "settings/RegimeSettings.h"
#include "settings/ResourcesSettings.h"
#include "settings/Settings.h"
#include "settings/SoundSettings.h"
#include "settings/TrackPreset.h"

#include <cstdio>
#include <map>
#include <set>

namespace GameBalance::detail {

using Need = FieldReader::Need;
// Short names for the flag that follows the target in the calls below. Numbers after the flag are
// the accepted range, lower bound first; without them the call sets no range.
constexpr Need Req = FieldReader::Required;
constexpr Need Opt = FieldReader::Optional;

namespace {

// Serves both regime types, which hold the same AiConfig. The four target point fields are given
// no range, unlike the speeds, times and sensitivities around them.
void ReadAiConfig(FieldReader& in, AiConfig& c) {
  in.Float("MaxSpeed", c.MaxSpeed, Opt, 0.f);
  in.Float("MinSpeed", c.MinSpeed, Opt, 0.f);
  in.Float("AccelSensitivity", c.AccelSensitivity, Opt, 0.f);
  in.Float("BrakeSensitivity", c.BrakeSensitivity, Opt, 0.f);
  in.Float("ReverceWaitTime", c.ReverceWaitTime, Opt, 0.f);
  in.Float("ReverceTime", c.ReverceTime, Opt, 0.f);
  in.Float("BetweenReverceTimeForReset", c.BetweenReverceTimeForReset, Opt, 0.f);
  in.Float("OffsetToFirstTargetPoint", c.OffsetToFirstTargetPoint);
  in.Float("SpeedFactorToFirstTargetPoint", c.SpeedFactorToFirstTargetPoint);
  in.Float("OffsetToSecondTargetPoint", c.OffsetToSecondTargetPoint);
  in.Float("SpeedFactorToSecondTargetPoint", c.SpeedFactorToSecondTargetPoint);
  in.Float("LookAngleSppedFactor", c.LookAngleSppedFactor, Opt, 0.f);
  in.Float("SetSteerAngleSensitivity", c.SetSteerAngleSensitivity, Opt, 0.f);
}

void ReadWheelConfig(FieldReader& in, WheelColliderConfig& w) {
  in.Bool("IsFoldout", w.IsFoldout);
  in.Bool("IsFullConfig", w.IsFullConfig);
  in.Float("Mass", w.Mass);
  in.Float("Radius", w.Radius);
  in.Float("WheelDampingRate", w.WheelDampingRate);
  in.Float("SuspensionDistance", w.SuspensionDistance);
  in.Float("ForceAppPointDistance", w.ForceAppPointDistance);
  // The list goes into a local first, so Center changes only when it holds exactly 3 numbers. With
  // [0, 1] the fault is filed and Center keeps the value it had.
  std::vector<float> center;
  if (in.Floats("Center", center)) {
    if (center.size() == 3) w.Center = {center[0], center[1], center[2]};
    else in.Fault(in.Path("Center"), "must be a list of 3 numbers [x, y, z]");
  }
  in.Float("Spring", w.Spring);
  in.Float("Damper", w.Damper);
  in.Float("TargetPoint", w.TargetPoint);
  in.Float("ForwardFriction", w.ForwardFriction);
  in.Float("SidewaysFriction", w.SidewaysFriction);
}

// The torque curve: a list of [rpm, factor] points, rpm rising, factor in 0..1.
void ReadTorqueCurve(FieldReader& in, CarConfig& c) {
  const nlohmann::json* v = in.Find("MotorTorqueFromRpmCurve");
  in.Skip("MotorTorqueFromRpmCurve");
  const std::string field = in.Path("MotorTorqueFromRpmCurve");
  // Each return here files a fault and leaves at once, so the curve in c stays as it was.
  if (!v) return in.Fault(field, "required field is missing");
  if (!v->is_array() || v->size() < 2) return in.Fault(field, "must be a list of at least 2 [rpm, factor] points");
  // Points are gathered here and handed to the curve only after the last one has passed. A bad
  // point anywhere therefore leaves no half-built curve behind, and only the first bad point is
  // reported.
  std::vector<std::pair<float, float>> points;
  for (std::size_t i = 0; i < v->size(); ++i) {
    const auto& p = (*v)[i];
    const std::string at = field + "[" + std::to_string(i) + "]";
    // The order of the tests matters: the array and its size are checked before p[0] and p[1] are
    // looked at, and both must be numbers before get<float>() is called, which throws on other
    // JSON types.
    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
      return in.Fault(at, "must be a point [rpm, factor]");
    const float rpm = p[0].get<float>();
    const float factor = p[1].get<float>();
    // The rise must be strict. For [[1000, 0.5], [1000, 0.8]] the second point is refused at index
    // [1], since 1000 <= 1000. The first point has nothing to be compared with, and back() must
    // not be called on an empty list.
    if (!points.empty() && rpm <= points.back().first) return in.Fault(at, "rpm must rise from point to point");
    if (factor < 0 || factor > 1) return in.Fault(at, "factor must be between 0 and 1");
    points.emplace_back(rpm, factor);
  }
  // Smooth is reached with at least two points whose rpm strictly rises and whose factors lie in
  // 0..1.
  c.MotorTorqueFromRpmCurve = engine::AnimationCurve::Smooth(points);
}

// Reads the fields one by one first and compares them with each other at the end, when all of them
// have their final values.
void ReadCarConfig(FieldReader& in, CarConfig& c) {
  in.Float("MaxSteerAngle", c.MaxSteerAngle, Opt, 1.f, 70.f);
  in.Enum("DriveType", c.DriveType, {{"AWD", DriveType::AWD}, {"FWD", DriveType::FWD}, {"RWD", DriveType::RWD}}, Req);
  in.Bool("AutomaticGearBox", c.AutomaticGearBox);
  in.Float("MaxMotorTorque", c.MaxMotorTorque, Req, 1.f);
  ReadTorqueCurve(in, c);
  in.Float("MaxRPM", c.MaxRPM, Opt, 1.f);
  in.Float("MinRPM", c.MinRPM, Opt, 0.f);
  in.Float("RpmToNextGear", c.RpmToNextGear, Opt, 0.f);
  in.Float("RpmToPrevGear", c.RpmToPrevGear, Opt, 0.f);
  in.Float("MaxForwardSlipToBlockChangeGear", c.MaxForwardSlipToBlockChangeGear, Opt, 0.f);
  in.Float("RpmEngineToRpmWheelsLerpSpeed", c.RpmEngineToRpmWheelsLerpSpeed, Opt, 0.f);
  // The gears are examined only when the list itself could be read. Each bad ratio gets its own
  // fault with its index: [3.5, 0, 1.2] is reported at GearsRatio[1], and the loop goes on to the
  // remaining gears.
  if (in.Floats("GearsRatio", c.GearsRatio, Req)) {
    if (c.GearsRatio.empty()) in.Fault(in.Path("GearsRatio"), "must list at least one gear");
    for (std::size_t i = 0; i < c.GearsRatio.size(); ++i)
      if (c.GearsRatio[i] <= 0) in.Fault(in.Path("GearsRatio") + "[" + std::to_string(i) + "]", "must be above 0");
  }
  in.Float("MainRatio", c.MainRatio, Req, 0.1f);
  in.Float("ReversGearRatio", c.ReversGearRatio, Req, 0.1f);
  in.Float("MaxBrakeTorque", c.MaxBrakeTorque, Opt, 0.f);
  in.Float("TargetSpeedIfBrakingGround", c.TargetSpeedIfBrakingGround, Opt, 0.f);
  in.Float("BrakingSpeedOneWheelTime", c.BrakingSpeedOneWheelTime, Opt, 0.f);
  // These rules compare what the struct holds by now, so a record that gives only one field of a
  // pair is checked against the value the other one has. Equality differs between them: with
  // MaxRPM at 7000, a RpmToNextGear of 7000 passes, but a MinRPM of 7000 or a RpmToPrevGear equal
  // to RpmToNextGear is a fault.
  if (c.MinRPM >= c.MaxRPM) in.Fault(in.Path("MinRPM"), "must be below MaxRPM");
  if (c.RpmToPrevGear >= c.RpmToNextGear) in.Fault(in.Path("RpmToPrevGear"), "must be below RpmToNextGear");
  if (c.RpmToNextGear > c.MaxRPM) in.Fault(in.Path("RpmToNextGear"), "must not be above MaxRPM");
}

// Divisors here are read as they stand: the content check reports those at or below 0.
void ReadCarPresentation(FieldReader& in, CarPresentation& p) {
  // PitchOffset is the one field given a range here. Among the others, MaxTiltOnSpeed is tested
  // later by CheckEffectsDivisors.
  in.Float("MaxAngle", p.MaxAngle);
  in.Float("AngleVelocityMultiplier", p.AngleVelocityMultiplier);
  in.Float("RearAngleVelocityMultiplier", p.RearAngleVelocityMultiplier);
  in.Float("MaxTiltOnSpeed", p.MaxTiltOnSpeed);
  in.Float("PitchOffset", p.PitchOffset, Opt, -2.f, 2.f);
}

// Each size has a range of its own, but two sizes within their ranges can still contradict each
// other, which the two comparisons at the end look for.
void ReadCarBody(FieldReader& in, CarBody& b) {
  in.Float("Mass", b.Mass, Opt, 50.f, 10000.f);
  in.Float("Length", b.Length, Opt, 1.f, 10.f);
  in.Float("Width", b.Width, Opt, 0.5f, 4.f);
  in.Float("WheelBase", b.WheelBase, Opt, 0.5f, 8.f);
  in.Float("TrackWidth", b.TrackWidth, Opt, 0.5f, 4.f);
  in.Float("CenterOfMassHeight", b.CenterOfMassHeight, Opt, 0.f, 3.f);
  in.Float("WeightFront", b.WeightFront, Opt, 0.f, 1.f);
  in.Float("WheelRadius", b.WheelRadius, Opt, 0.1f, 1.5f);
  in.Float("TyreGrip", b.TyreGrip, Opt, 0.1f, 3.f);
  in.Float("TyrePeakSlipAngle", b.TyrePeakSlipAngle, Opt, 1.f, 45.f);
  in.Float("TyreSlideGrip", b.TyreSlideGrip, Opt, 0.f, 1.f);
  in.Float("DragArea", b.DragArea, Opt, 0.f, 5.f);
  in.Float("RollingResistance", b.RollingResistance, Opt, 0.f, 0.5f);
  in.Float("YawInertiaScale", b.YawInertiaScale, Opt, 0.1f, 10.f);
  // The wheel base must be strictly shorter than the body, while the track may be exactly as wide
  // as it: Length 4 with WheelBase 4 is a fault, Width 1.8 with TrackWidth 1.8 is not.
  if (b.WheelBase >= b.Length) in.Fault(in.Path("WheelBase"), "must be shorter than Length");
  if (b.TrackWidth > b.Width) in.Fault(in.Path("TrackWidth"), "must not be wider than Width");
}

}  // namespace

// The fields every kind of asset reads. Field names are the records' own, letter for letter.
namespace {

// Reads the unlock rule that tracks and cars share. Unlock must be read first, because its value
// decides which of the two fields after it is required.
void ReadLocked(FieldReader& in, kit::UnlockType& unlock, int& price, AssetRef<TrackPreset>& track) {
  in.Enum("Unlock", unlock,
          {{"Unlocked", kit::UnlockType::Unlocked},
           {"UnlockByMoney", kit::UnlockType::UnlockByMoney},
           {"UnlockByTrackComleted", kit::UnlockType::UnlockByTrackComleted}});
  // With UnlockByMoney the price is required and the track optional; with UnlockByTrackComleted it
  // is the other way round; with Unlocked both may be left out.
  in.Int("Price", price, unlock == kit::UnlockType::UnlockByMoney ? Req : Opt, 0);
  in.Ref("CompleteTrackForUnlock", track, "TrackPreset",
         unlock == kit::UnlockType::UnlockByTrackComleted ? Req : Opt);
}

}  // namespace

// Makes an empty asset of the class the type name stands for, holding that class's starting values
// until Read fills it. An unknown name gives nullptr, which the caller must handle before calling
// Read. A new asset type needs a line here and a branch in Read under the same name.
std::shared_ptr<Asset> AssetParsers::Create(const std::string& type) {
  if (type == "Settings") return std::make_shared<Settings>();
  if (type == "GameSettings") return std::make_shared<GameSettings>();
  if (type == "GraphicsSettings") return std::make_shared<GraphicsSettings>();
  if (type == "LayerSettings") return std::make_shared<LayerSettings>();
  if (type == "SoundSettings") return std::make_shared<SoundSettings>();
  if (type == "ResourcesSettings") return std::make_shared<ResourcesSettings>();
  if (type == "MultiplayerSettings") return std::make_shared<MultiplayerSettings>();
  if (type == "RegimeSettings") return std::make_shared<RegimeSettings>();
  if (type == "DriftRegimeSettings") return std::make_shared<DriftRegimeSettings>();
  if (type == "TrackPreset") return std::make_shared<TrackPreset>();
  if (type == "CarPreset") return std::make_shared<CarPreset>();
  if (type == "AdsSettings") return std::make_shared<AdsSettings>();
  return nullptr;
}

// The asset must have been made by Create with the same type string. The static_casts below do no
// check at run time, so a mismatched pair would be undefined behaviour. A name that fits no branch
// reads no fields.
void AssetParsers::Read(Asset& asset, const std::string& type, FieldReader& in) {
  in.Skip("type");
  if (type == "Settings") {
    auto& s = static_cast<Settings&>(asset);
    // All six references are required, since everything else is reached through this asset and its
    // getters return plain pointers.
    in.Ref("m_GameSettings", s.m_GameSettings, "GameSettings", Req);
    in.Ref("m_GraphicsSettings", s.m_GraphicsSettings, "GraphicsSettings", Req);
    in.Ref("m_LayerSettings", s.m_LayerSettings, "LayerSettings", Req);
    in.Ref("m_SoundSettings", s.m_SoundSettings, "SoundSettings", Req);
    in.Ref("m_ResourcesSettings", s.m_ResourcesSettings, "ResourcesSettings", Req);
    in.Ref("m_MultiplayerSettings", s.m_MultiplayerSettings, "MultiplayerSettings", Req);
  } else if (type == "GameSettings") {
    auto& s = static_cast<GameSettings&>(asset);
    in.String("m_MainMenuSceneName", s.m_MainMenuSceneName, Opt, false);
    in.Ref("m_DefaultRegimeSettings", s.m_DefaultRegimeSettings, "RegimeSettings", Req);
    in.Ref("m_RaceRegimeSettings", s.m_RaceRegimeSettings, "RegimeSettings", Req);
    in.Ref("m_DriftRegimeSettings", s.m_DriftRegimeSettings, "DriftRegimeSettings", Req);
    in.RefList("m_Tracks", s.m_Tracks, "TrackPreset", Req);
    in.Strings("m_BotNames", s.m_BotNames);
  } else if (type == "GraphicsSettings") {
    auto& s = static_cast<GraphicsSettings&>(asset);
    in.Int("m_TargetFPSStandalone", s.m_TargetFPSStandalone, Opt, 1, 1000);
    in.Int("m_TargetFPSMobile", s.m_TargetFPSMobile, Opt, 1, 1000);
  } else if (type == "LayerSettings") {
    auto& s = static_cast<LayerSettings&>(asset);
    // The road mask may be left out because nothing reads it; the braking ground mask is required.
    in.Mask("m_RoadMask", s.m_RoadMask.value);
    in.Mask("m_BrakingGroundMask", s.m_BrakingGroundMask.value, Req);
  } else if (type == "SoundSettings") {
    auto& s = static_cast<SoundSettings&>(asset);
    in.Named("m_StandartSnapshot", s.m_StandartSnapshot);
    in.Named("m_PauseSnapshot", s.m_PauseSnapshot);
    in.Named("m_MuteSnapshot", s.m_MuteSnapshot);
    in.Named("m_AsphaltSlip", s.m_AsphaltSlip);
    in.Named("m_GroundSlip", s.m_GroundSlip);
    // The bound here is 0 itself; the stricter rule, above 0, belongs to CheckEffectsDivisors.
    in.Float("m_CollisionSoundMultiplier", s.m_CollisionSoundMultiplier, Opt, 0.f);
    // The layers arrive as plain ints and are turned into Layer values by assign. The member is
    // replaced only when the read succeeds.
    std::vector<int> layers;
    if (in.Layers("m_Layers", layers)) s.m_Layers.assign(layers.begin(), layers.end());
    std::vector<std::string> clips;
    if (in.Strings("m_AudioClips", clips)) {
      // Cleared first so that the clips read replace the list rather than extend it, which would
      // shift the pairing with m_Layers.
      s.m_AudioClips.clear();
      for (auto& c : clips) s.m_AudioClips.push_back({std::move(c)});
    }
    // A mismatch is only a warning, because SoundSettings::GetAudioClipCollision pairs up to the
    // shorter list. With 3 layers and 2 clips the first two layers are paired and the third adds
    // no entry to the table.
    if (s.m_Layers.size() != s.m_AudioClips.size())
      in.Warn(in.Path("m_AudioClips"), "lists " + std::to_string(s.m_AudioClips.size()) + " clips for " +
                                           std::to_string(s.m_Layers.size()) + " layers in m_Layers");
  } else if (type == "AdsSettings") {
    auto& s = static_cast<AdsSettings&>(asset);
    in.String("m_AppId", s.m_AppId, Opt, false);
    in.String("m_InterstitialAdId", s.m_InterstitialAdId, Opt, false);
    in.String("m_BannerAdId", s.m_BannerAdId, Opt, false);
    in.String("m_AdaptiveBannerAdId", s.m_AdaptiveBannerAdId, Opt, false);
    in.String("m_TestDeviceId", s.m_TestDeviceId);
    in.String("m_EmulatorTestDevice", s.m_EmulatorTestDevice);
    in.Strings("m_Keywords", s.m_Keywords);
    // The table maps each name to the same text, so it works as a list of accepted words and the
    // chosen one is stored as written.
    in.Enum("m_Gender", s.m_Gender, {{"Male", std::string("Male")}, {"Female", std::string("Female")},
                                     {"Unknown", std::string("Unknown")}});
    std::string birthday;
    if (in.String("m_Birthday", birthday)) {
      int y = 0, m = 0, d = 0;
      char tail = 0;
      // The trailing %c is there to catch leftovers: \"2000-01-15\" converts 3 items and passes,
      // while \"2000-01-15x\" converts 4 and is refused. \"2000-13-01\" converts 3 but fails the
      // month test. The text itself is stored, not the parsed numbers.
      if (std::sscanf(birthday.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) == 3 && m >= 1 && m <= 12 && d >= 1 && d <= 31)
        s.m_Birthday = birthday;
      else
        in.Fault(in.Path("m_Birthday"), "must be a date YYYY-MM-DD, not \"" + birthday + "\"");
    }
    in.Bool("m_ChildDirected", s.m_ChildDirected);
    if (const nlohmann::json* extras = in.Find("m_Extras")) {
      in.Skip("m_Extras");
      bool ok = extras->is_object();
      // All values are checked before the first is stored, so {\"a\": \"1\", \"b\": 2} files a
      // fault and leaves m_Extras untouched. Having ok in the loop condition stops at the first
      // value that is not text and keeps the loop from running when extras is no object.
      for (auto it = extras->begin(); ok && it != extras->end(); ++it) ok = it.value().is_string();
      if (ok) {
        s.m_Extras.clear();
        for (auto it = extras->begin(); it != extras->end(); ++it) s.m_Extras[it.key()] = it.value().get<std::string>();
      } else {
        in.Fault(in.Path("m_Extras"), "must be an object of text values");
      }
    }
    in.Bool("m_Fill", s.m_Fill);
    in.Int("m_FailFirstLoads", s.m_FailFirstLoads, Opt, 0);
    in.Float("m_LoadDelay", s.m_LoadDelay, Opt, 0.f, 60.f);
    in.Float("m_OpenBannerAfter", s.m_OpenBannerAfter);
    in.Float("m_CloseInterstitialAfter", s.m_CloseInterstitialAfter);
  } else if (type == "ResourcesSettings") {
    auto& s = static_cast<ResourcesSettings&>(asset);
    in.Named("m_SoundControllerInUI", s.m_SoundControllerInUI);
    in.Named("m_LoadingScreenUI", s.m_LoadingScreenUI);
    in.Named("m_MessageBox", s.m_MessageBox);
  } else if (type == "MultiplayerSettings") {
    auto& s = static_cast<MultiplayerSettings&>(asset);
    // Each entry is collected in locals and then built in one go, because ServerName has no
    // setters. CheckAll later refuses empty and repeated tokens; the address may be left out,
    // which marks a region that cannot be reached.
    in.Objects("m_Servers", [&](FieldReader& e, std::size_t) {
      std::string caption, token, address;
      e.String("m_ServerCaption", caption, Req, false);
      e.String("m_ServerToken", token, Req);
      e.String("m_ServerAddress", address, Opt);
      s.m_Servers.emplace_back(caption, token, address);
    }, Req);
    in.Float("m_PingUpdateSettings", s.m_PingUpdateSettings, Opt, 0.01f);
    in.Named("m_BadPingSprite", s.m_BadPingSprite);
    in.Named("m_MediumPingSprite", s.m_MediumPingSprite);
    in.Named("m_GoodPingSprite", s.m_GoodPingSprite);
    in.Named("m_VeryGoodPingSprite", s.m_VeryGoodPingSprite);
    in.Int("m_MediumPing", s.m_MediumPing, Opt, 0);
    in.Int("m_GoodPing", s.m_GoodPing, Opt, 0);
    in.Int("m_VeryGoodPing", s.m_VeryGoodPing, Opt, 0);
    in.RefList("m_AvailableTracksForMultiplayer", s.m_AvailableTracksForMultiplayer, "TrackPreset", Req);
    in.RefList("m_AvailableCarsForMultiplayer", s.m_AvailableCarsForMultiplayer, "CarPreset", Req);
    in.Byte("m_MaxPlayersInRoom", s.m_MaxPlayersInRoom);
    in.Float("m_WaitOtherPlayersTime", s.m_WaitOtherPlayersTime, Opt, 0.f);
    in.Int("m_SecondsToEndGame", s.m_SecondsToEndGame, Opt, 0);
    // The four lerp factors are fractions, hence the range 0..1; the two distances after them have
    // only a lower bound.
    in.Float("m_SlowPosSyncLerp", s.m_SlowPosSyncLerp, Opt, 0.f, 1.f);
    in.Float("m_SlowRotSyncLerp", s.m_SlowRotSyncLerp, Opt, 0.f, 1.f);
    in.Float("m_FastPosSyncLerp", s.m_FastPosSyncLerp, Opt, 0.f, 1.f);
    in.Float("m_FastRotSyncLerp", s.m_FastRotSyncLerp, Opt, 0.f, 1.f);
    in.Float("m_DistanceFastSync", s.m_DistanceFastSync, Opt, 0.f);
    in.Float("m_DistanceTeleport", s.m_DistanceTeleport, Opt, 0.f);
    std::string key;
    // Content names the key as text. An unknown name is a fault and leaves the field with the key
    // it had, which is Tab on a fresh asset.
    if (in.String("m_ShowNickNameCode", key)) {
      if (auto code = engine::KeyCodeFromName(key)) s.m_ShowNickNameCode = *code;
      else in.Fault(in.Path("m_ShowNickNameCode"), "unknown key \"" + key + "\" (key names such as \"Tab\", \"F1\", \"LeftShift\")");
    }
    in.Named("m_NickNameInWorld", s.m_NickNameInWorld);
    in.Float("m_NickNameY", s.m_NickNameY);
    in.Colors("m_NickNameColors", s.m_NickNameColors);
    in.Bool("m_EnableAiForDebug", s.m_EnableAiForDebug);
  } else if (type == "RegimeSettings" || type == "DriftRegimeSettings") {
    // Both regime types pass through this branch: the shared fields are read through the base
    // class, so a field added here reaches race and drift regimes alike.
    auto& s = static_cast<RegimeSettings&>(asset);
    in.String("m_RegimeSceneName", s.m_RegimeSceneName, Req, false);
    in.RefList("m_AvailableCars", s.m_AvailableCars, "CarPreset", Req);
    in.Object("m_AiConfog", [&](FieldReader& c) { ReadAiConfig(c, s.m_AiConfog); });
    in.String("m_RegimeCaption", s.m_RegimeCaption, Req, false);
    in.Named("m_RegimeImage", s.m_RegimeImage);
    in.Bool("m_EnableSteerAngleMultiplier", s.m_EnableSteerAngleMultiplier);
    in.Float("m_MinSteerAngleMultiplier", s.m_MinSteerAngleMultiplier);
    in.Float("m_MaxSteerAngleMultiplier", s.m_MaxSteerAngleMultiplier);
    in.Float("m_MaxSpeedForMinAngleMultiplier", s.m_MaxSpeedForMinAngleMultiplier, Opt, 1.f);
    in.Float("m_SteerAngleChangeSpeed", s.m_SteerAngleChangeSpeed, Opt, 0.f);
    in.Float("m_MinSpeedForSteerHelp", s.m_MinSpeedForSteerHelp, Opt, 0.f);
    in.Float("m_HelpSteerPower", s.m_HelpSteerPower, Opt, 0.f, 1.f);
    in.Float("m_OppositeVelocityHelpPower", s.m_OppositeVelocityHelpPower);
    in.Float("m_PositiveAngularVelocityHelpPower", s.m_PositiveAngularVelocityHelpPower);
    in.Float("m_MaxAngularVelocityHelpAngle", s.m_MaxAngularVelocityHelpAngle);
    in.Float("m_AngularVelucityInMaxAngle", s.m_AngularVelucityInMaxAngle);
    in.Float("m_AngularVelucityInMinAngle", s.m_AngularVelucityInMinAngle);
    in.Float("m_HandBrakeForwardStiffness", s.m_HandBrakeForwardStiffness, Opt, 0.f);
    in.Float("m_HandBrakeSidewaysStiffness", s.m_HandBrakeSidewaysStiffness, Opt, 0.f);
    in.Object("m_FrontWheelsConfig", [&](FieldReader& c) { ReadWheelConfig(c, s.m_FrontWheelsConfig); });
    in.Object("m_RearWheelsConfig", [&](FieldReader& c) { ReadWheelConfig(c, s.m_RearWheelsConfig); });
    // The cast down is valid because Create makes a DriftRegimeSettings for this name; d and s
    // refer to the same object.
    if (type == "DriftRegimeSettings") {
      auto& d = static_cast<DriftRegimeSettings&>(asset);
      in.Float("m_WaitDriftTime", d.m_WaitDriftTime, Opt, 0.f);
      in.Float("m_WaitEndDriftTime", d.m_WaitEndDriftTime, Opt, 0.f);
      in.Float("m_MinAngle", d.m_MinAngle, Opt, 0.f, 180.f);
      in.Float("m_MaxAngle", d.m_MaxAngle, Opt, 0.f, 180.f);
      in.Float("m_MinSpeed", d.m_MinSpeed, Opt, 0.f);
      in.Float("m_ScorePerMeter", d.m_ScorePerMeter, Opt, 0.f);
      in.Int("m_MaxMultiplier", d.m_MaxMultiplier, Opt, 1);
      in.Float("m_MinScoreForIncMultiplier", d.m_MinScoreForIncMultiplier, Opt, 0.f);
      in.Float("m_MoneyForDriftMultiplier", d.m_MoneyForDriftMultiplier, Opt, 0.f);
    }
  } else if (type == "TrackPreset") {
    auto& s = static_cast<TrackPreset&>(asset);
    ReadLocked(in, s.Unlock, s.Price, s.CompleteTrackForUnlock);
    in.String("m_TrackName", s.m_TrackName, Req, false);
    in.Named("m_TrackIcon", s.m_TrackIcon);
    in.String("m_SceneName", s.m_SceneName, Req, false);
    in.Named("m_GameController", s.m_GameController);
    // Laps and computer cars must be stated in the record, although a fresh TrackPreset starts
    // with 3 of each. At least one lap is needed, while 0 computer cars is allowed.
    in.Int("m_LapsCount", s.m_LapsCount, Req, 1, 99);
    in.Int("m_AIsCount", s.m_AIsCount, Req, 0, 31);
    in.Ref("m_RegimeSettings", s.m_RegimeSettings, "RegimeSettings", Req);
    in.Float("m_MoneyForFirstPlace", s.m_MoneyForFirstPlace, Opt, 0.f);
  } else if (type == "CarPreset") {
    auto& s = static_cast<CarPreset&>(asset);
    ReadLocked(in, s.Unlock, s.Price, s.CompleteTrackForUnlock);
    in.String("m_CarCaption", s.m_CarCaption, Req, false);
    in.Named("m_CarTemplateForSelectMenu", s.m_CarTemplateForSelectMenu);
    // The car's name, config and body are required; the presentation may be left out. Each nested
    // object is read through its own FieldReader, so the helpers use plain field names.
    in.Object("m_CarTemplate", [&](FieldReader& t) {
      t.String("name", s.m_CarTemplate.name, Req, false);
      t.Object("config", [&](FieldReader& c) { ReadCarConfig(c, s.m_CarTemplate.config); }, Req);
      t.Object("body", [&](FieldReader& b) { ReadCarBody(b, s.m_CarTemplate.body); }, Req);
      t.Object("presentation", [&](FieldReader& p) { ReadCarPresentation(p, s.m_CarTemplate.presentation); });
    }, Req);
    in.Objects("m_AvailibleColors", [&](FieldReader& e, std::size_t) {
      // These locals are made anew for each entry, so a colour without m_Smoothness gets 0.5 and
      // not the value of the entry before it.
      engine::Color color;
      float smoothness = 0.5f;
      e.ColorValue("m_Color", color, Req);
      e.Float("m_Smoothness", smoothness, Opt, 0.f, 1.f);
      s.m_AvailibleColors.emplace_back(color, smoothness);
    }, Req);
    in.String("m_Description", s.m_Description);
  }
}

namespace {

// A preset listed twice in one list would be offered twice (and counted twice in a vote).
template <class T>
void CheckListedOnce(const std::vector<AssetRef<T>>& list, const Asset& owner, const std::string& field,
                     ContentReport& report) {
  // Maps each preset to the first position it was found at. Presets are compared by address, so
  // two different assets are not taken for one, whatever their names.
  std::map<const T*, std::size_t> seen;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // References that lead nowhere are passed over: they have no name to report, and two of them
    // would otherwise count as the same preset.
    if (!list[i]) continue;
    // emplace does not overwrite, so later repeats all point to the first place. For [A, B, A, A]
    // the faults are at [2] and [3], both naming [0].
    auto [it, added] = seen.emplace(list[i].get(), i);
    if (!added)
      report.Fault(owner.file(), field + "[" + std::to_string(i) + "]",
                   "\"" + list[i]->name() + "\" is listed twice (also at [" + std::to_string(it->second) + "])");
  }
}

}  // namespace

// Runs after reading, when references lead to their assets. The duplicate checks come first and
// use the private lists directly, because accessors such as AvailableCars() clean the list in
// place and would shift the indexes named in the faults.
void AssetParsers::CheckAll(const AssetDatabase& db, ContentReport& report) {
  for (const auto& game : db.AllOf<GameSettings>()) CheckListedOnce(game->m_Tracks, *game, "m_Tracks", report);
  for (const auto& regime : db.AllOf<RegimeSettings>())
    CheckListedOnce(regime->m_AvailableCars, *regime, "m_AvailableCars", report);
  for (const auto& mp : db.AllOf<MultiplayerSettings>()) {
    CheckListedOnce(mp->m_AvailableTracksForMultiplayer, *mp, "m_AvailableTracksForMultiplayer", report);
    CheckListedOnce(mp->m_AvailableCarsForMultiplayer, *mp, "m_AvailableCarsForMultiplayer", report);
  }
  // A track preset no list offers cannot be raced: most likely it was meant to be listed.
  for (const auto& track : db.AllOf<TrackPreset>()) {
    // Being in any one of the lists is enough. The tracks are compared by address, and the result
    // is a warning against the file as a whole, hence the empty field name.
    bool listed = false;
    for (const auto& game : db.AllOf<GameSettings>())
      for (const auto& ref : game->m_Tracks) listed = listed || ref.get() == track.get();
    for (const auto& mp : db.AllOf<MultiplayerSettings>())
      for (const auto& ref : mp->m_AvailableTracksForMultiplayer) listed = listed || ref.get() == track.get();
    if (!listed)
      report.Warn(track->file(), "", "track preset \"" + track->name() +
                                         "\" is listed neither in m_Tracks of the game settings nor in the multiplayer "
                                         "settings' m_AvailableTracksForMultiplayer, so no race can use it");
  }
  // Track captions are what the player chooses between: two alike cannot be told apart.
  std::map<std::string, std::string> trackCaptions;
  for (const auto& track : db.AllOf<TrackPreset>()) {
    // Tracks without a caption are left out, or two of them would be reported as sharing the empty
    // text.
    if (track->TrackName().empty()) continue;
    // The map remembers the file that used a caption first, so a third track with the same caption
    // is also reported against the first.
    auto [it, added] = trackCaptions.emplace(track->TrackName(), track->file());
    if (!added)
      report.Fault(track->file(), "m_TrackName",
                   "caption \"" + track->TrackName() + "\" is already used by " + it->second);
  }
  // Car captions are the cars' names between players: they must be unique.
  std::map<std::string, std::string> captions;
  for (const auto& car : db.AllOf<CarPreset>()) {
    // The comparison is exact: \"GT\" and \"gt\" count as two different captions. As with tracks,
    // the fault goes to the later car and names the file of the earlier one.
    auto [it, added] = captions.emplace(car->CarCaption(), car->file());
    if (!added)
      report.Fault(car->file(), "m_CarCaption",
                   "caption \"" + car->CarCaption() + "\" is already used by " + it->second);
  }
  for (const auto& track : db.AllOf<TrackPreset>()) {
    // The reference matters only under this unlock rule, so a track with another rule may still
    // name itself without a fault.
    if (track->GetUnlockType() == kit::UnlockType::UnlockByTrackComleted &&
        track->GetCompleteTrackForUnlock() == track.get())
      report.Fault(track->file(), "CompleteTrackForUnlock", "a track cannot be unlocked by completing itself");
  }
  for (const auto& regime : db.AllOf<RegimeSettings>()) {
    // AvailableCars() removes references to deleted cars before the list is tested, so a list of
    // nothing but such references also counts as empty.
    if (regime->AvailableCars().empty())
      report.Warn(regime->file(), "m_AvailableCars", "lists no car; this regime cannot be played");
  }
  for (const auto& mp : db.AllOf<MultiplayerSettings>()) {
    // The set is made anew for each settings asset, so a token has to be unique only within its
    // own server list.
    std::set<std::string> tokens;
    for (std::size_t i = 0; i < mp->Servers().size(); ++i) {
      const std::string& token = mp->Servers()[i].ServerToken();
      const std::string field = "m_Servers[" + std::to_string(i) + "].m_ServerToken";
      // Empty tokens are tested first and never enter the set, so two of them give two \"must not
      // be empty\" faults and no \"listed twice\". For tokens \"a\", \"b\", \"a\" the insert fails
      // at the third and the fault names m_Servers[2].
      if (token.empty())
        report.Fault(mp->file(), field, "must not be empty (the empty token means the best region and is not listed)");
      else if (!tokens.insert(token).second)
        report.Fault(mp->file(), field, "token \"" + token + "\" is listed twice");
    }
  }
}

}  // namespace GameBalance::detail
