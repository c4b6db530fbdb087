/*
 * Turns track JSON into TrackData and back, and maps scene names to files. Loading runs from
 * LoadTrackFile, which tests the path and size, through ParseTrack, which parses the text, to
 * Read, which walks the document and hands each helper the spelled-out place of its value. A
 * helper that meets a bad value throws through Fail, and ParseTrack turns that into the error
 * text, so a load gives either a whole track or the first problem found. Only form and limits are
 * tested here: a border with a single point loads, and is left for the track check to judge.
 */
#include "platform/kit/TrackFile.h"

#include "common/TextPosition.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kit {
namespace {

using nlohmann::json;

// Tracks are a few kilometres across; far larger numbers are a broken file, not a track.
constexpr float kMaxCoordinate = TrackFileLimits::kMaxCoordinate;

// A format fault at a place in the document; caught at the top and turned into the error text.
struct FormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An empty place stands for the top of the document and adds no prefix. Being marked as never
// returning, it lets callers such as Role end without a return value after it.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw FormatError(where.empty() ? what : where + ": " + what);
}

// The returned reference points into obj, so the document must stay alive while it is used. The
// type is tested first because find on a non-object simply finds nothing, which would be reported
// as a missing key.
const json& Member(const json& obj, const char* key, const std::string& where) {
  if (!obj.is_object()) Fail(where, "expected an object");
  auto it = obj.find(key);
  if (it == obj.end()) Fail(where, std::string("missing \"") + key + "\"");
  return *it;
}

// Join("borders[2]", "role") gives "borders[2].role"; with an empty place the key stands alone.
std::string Join(const std::string& where, const std::string& key) {
  return where.empty() ? key : where + "." + key;
}

// `where()` spells out the value's place in the document, called only when the value is at
// fault: building that text for each of a track's thousands of points cost more than reading
// the points.
template <class Where>
float NumberAt(const json& v, const Where& where) {
  // Whole numbers and decimals both pass, so 10 and 10.0 read alike; a number in quotes does not.
  if (!v.is_number()) Fail(where(), "expected a number");
  const double d = v.get<double>();
  if (!std::isfinite(d)) Fail(where(), "expected a finite number");
  return static_cast<float>(d);
}

float Number(const json& v, const std::string& where) {
  return NumberAt(v, [&] { return where; });
}

// The fallback covers an absent key only. A key that is present with another type, null included,
// is an error, so a mistyped setting does not quietly become the default.
float NumberOr(const json& obj, const char* key, float fallback, const std::string& where) {
  auto it = obj.find(key);
  return it == obj.end() ? fallback : Number(*it, Join(where, key));
}

bool BoolOr(const json& obj, const char* key, bool fallback, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) return fallback;
  // Only the JSON words true and false pass; 0, 1 and "true" are refused.
  if (!it->is_boolean()) Fail(Join(where, key), "expected true or false");
  return it->get<bool>();
}

// An explicit empty text is kept as it is; the fallback applies only when the key is absent.
std::string StringOr(const json& obj, const char* key, const std::string& fallback,
                     const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) return fallback;
  if (!it->is_string()) Fail(Join(where, key), "expected a text");
  return it->get<std::string>();
}

template <class Where>
glm::vec2 PointAt(const json& v, const Where& where) {
  if (!v.is_array() || v.size() != 2) Fail(where(), "expected a point [x, z]");
  // Each coordinate wraps where() in a further lambda that adds its index, so a bad z in the fifth
  // waypoint reads "waypoints[4][1]". The JSON pair [x, z] lands in p.x and p.y.
  const glm::vec2 p(NumberAt(v[0], [&] { return where() + "[0]"; }), NumberAt(v[1], [&] { return where() + "[1]"; }));
  // The bound applies to each axis on its own and includes the limit itself.
  if (std::abs(p.x) > kMaxCoordinate || std::abs(p.y) > kMaxCoordinate)
    Fail(where(), "points must lie within 100 km of the origin");
  return p;
}

glm::vec2 Point(const json& v, const std::string& where) {
  return PointAt(v, [&] { return where; });
}

// Any number of points passes, none included; how many a border or polygon needs is decided by the
// track check.
std::vector<glm::vec2> Points(const json& v, const std::string& where) {
  if (!v.is_array()) Fail(where, "expected a list of points");
  std::vector<glm::vec2> out;
  out.reserve(v.size());
  for (std::size_t i = 0; i < v.size(); ++i)
    out.push_back(PointAt(v[i], [&] { return where + "[" + std::to_string(i) + "]"; }));
  return out;
}

// An absent optional list is answered with a shared static empty array, because the function
// returns a reference and a local one would dangle. The required flag matters only for absence: a
// value that is not a list fails either way.
const json& List(const json& obj, const char* key, const std::string& where, bool required) {
  static const json empty = json::array();
  auto it = obj.find(key);
  if (it == obj.end()) {
    if (required) Fail(where, std::string("missing \"") + key + "\"");
    return empty;
  }
  if (!it->is_array()) Fail(Join(where, key), "expected a list");
  return *it;
}

// Called before the entries are converted, so an oversized list is refused without building its
// parts.
void Bound(const json& list, std::size_t limit, const std::string& where) {
  if (list.size() > limit)
    Fail(where, fmt::format("holds {} entries; a track file may hold at most {}", list.size(), limit));
}

// The size of a list member of obj, 0 when it is not a list.
std::size_t ListSize(const json& obj, const char* key) {
  // Wrong types count as 0 instead of failing, because Read meets the same value later and reports
  // it with its exact place.
  if (!obj.is_object()) return 0;
  auto it = obj.find(key);
  return it != obj.end() && it->is_array() ? it->size() : 0;
}

// Refuses a file with more points than TrackFileLimits::kMaxPoints before any is read.
void CheckPointCount(const json& doc) {
  // The 2 stands for the ends of the finish line. With 100 waypoints, 8 start positions and one
  // border of 40 points the total is 100 + 8 + 2 + 40 = 150.
  std::size_t points = ListSize(doc, "waypoints") + ListSize(doc, "startPositions") + 2;
  const auto each = [&](const json& list, const char* key) {
    if (!list.is_array()) return;
    for (const json& item : list) points += ListSize(item, key);
  };
  if (auto it = doc.find("borders"); it != doc.end()) each(*it, "points");
  if (auto it = doc.find("speedLimitZones"); it != doc.end()) each(*it, "polygon");
  if (auto it = doc.find("objects"); it != doc.end()) each(*it, "polygon");
  if (auto ground = doc.find("ground"); ground != doc.end() && ground->is_object())
    if (auto it = ground->find("areas"); it != ground->end()) each(*it, "polygon");
  if (points > TrackFileLimits::kMaxPoints)
    Fail("", fmt::format("holds {} points; a track file may hold at most {}", points, TrackFileLimits::kMaxPoints));
}

// The match is exact, so "Outer" is refused rather than treated as "other".
BorderRole Role(const std::string& text, const std::string& where) {
  if (text == "outer") return BorderRole::Outer;
  if (text == "inner") return BorderRole::Inner;
  if (text == "other") return BorderRole::Other;
  Fail(where, "role must be \"outer\", \"inner\" or \"other\", not \"" + text + "\"");
}

// The inverse of Role, so the text written here reads back as the same value. The return after the
// switch covers a value outside the enum.
const char* RoleText(BorderRole role) {
  switch (role) {
    case BorderRole::Outer: return "outer";
    case BorderRole::Inner: return "inner";
    case BorderRole::Other: return "other";
  }
  return "other";
}

std::string At(const char* list, std::size_t i) { return std::string(list) + "[" + std::to_string(i) + "]"; }

// Optional values pass the field's own initial value as the fallback, so those defaults live in
// TrackData alone. Parts are read in a fixed order, which decides the fault reported when there
// are several.
TrackData Read(const json& doc) {
  if (!doc.is_object()) Fail("", "expected an object at the top");
  TrackData t;
  // Must follow the object test above, since it searches doc directly, and comes before any part
  // is read so that a huge file is refused early.
  CheckPointCount(doc);
  const json& name = Member(doc, "sceneName", "");
  if (!name.is_string() || name.get<std::string>().empty()) Fail("sceneName", "expected the scene's name");
  t.SceneName = name.get<std::string>();
  t.RouteTolerance = NumberOr(doc, "routeTolerance", t.RouteTolerance, "");
  if (auto it = doc.find("startSlot"); it != doc.end()) {
    if (!it->is_object()) Fail("startSlot", "expected an object");
    t.StartSlot.Length = NumberOr(*it, "length", t.StartSlot.Length, "startSlot");
    t.StartSlot.Width = NumberOr(*it, "width", t.StartSlot.Width, "startSlot");
  }

  const json& borders = List(doc, "borders", "", true);
  Bound(borders, TrackFileLimits::kMaxParts, "borders");
  for (std::size_t i = 0; i < borders.size(); ++i) {
    const std::string where = At("borders", i);
    TrackBorder b;
    // An unnamed border takes its place as its name, such as "borders[2]", so later messages can
    // still point to it. An entry that is not an object yields defaults from the first three
    // helpers and is then refused by Member on "points".
    b.Name = StringOr(borders[i], "name", where, where);
    b.Role = Role(StringOr(borders[i], "role", "other", where), Join(where, "role"));
    b.Closed = BoolOr(borders[i], "closed", true, where);
    b.Points = Points(Member(borders[i], "points", where), Join(where, "points"));
    t.Borders.push_back(std::move(b));
  }

  const json& waypoints = Member(doc, "waypoints", "");
  // The guard keeps Bound from counting the entries of something that is not a list; Points
  // refuses such a value just below with a clearer message.
  if (waypoints.is_array()) Bound(waypoints, TrackFileLimits::kMaxWaypoints, "waypoints");
  t.Waypoints = Points(waypoints, "waypoints");

  const json& starts = List(doc, "startPositions", "", true);
  Bound(starts, TrackFileLimits::kMaxStartPositions, "startPositions");
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::string where = At("startPositions", i);
    TrackStartPosition s;
    s.Position = Point(Member(starts[i], "position", where), Join(where, "position"));
    s.Heading = NumberOr(starts[i], "heading", 0.0f, where);
    t.StartPositions.push_back(s);
  }

  const json& finish = Member(doc, "finishLine", "");
  // Member also refuses a finishLine that is not an object, so finish needs no type test of its
  // own.
  t.FinishLine.From = Point(Member(finish, "from", "finishLine"), "finishLine.from");
  t.FinishLine.To = Point(Member(finish, "to", "finishLine"), "finishLine.to");

  // Passing false makes the section optional: when it is absent the loop runs over an empty list.
  const json& zones = List(doc, "speedLimitZones", "", false);
  Bound(zones, TrackFileLimits::kMaxParts, "speedLimitZones");
  for (std::size_t i = 0; i < zones.size(); ++i) {
    const std::string where = At("speedLimitZones", i);
    TrackSpeedLimitZone z;
    z.Name = StringOr(zones[i], "name", where, where);
    z.Polygon = Points(Member(zones[i], "polygon", where), Join(where, "polygon"));
    z.Limit = NumberOr(zones[i], "limit", z.Limit, where);
    z.Brake = BoolOr(zones[i], "brake", false, where);
    t.SpeedLimitZones.push_back(std::move(z));
  }

  const json& objects = List(doc, "objects", "", false);
  Bound(objects, TrackFileLimits::kMaxParts, "objects");
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const std::string where = At("objects", i);
    TrackTaggedObject o;
    o.Name = StringOr(objects[i], "name", where, where);
    // A missing tag loads as an empty text and is not an error here; the track check reports it.
    // The layer of a ground area is handled the same way.
    o.Tag = StringOr(objects[i], "tag", "", where);
    o.Trigger = BoolOr(objects[i], "trigger", false, where);
    o.Polygon = Points(Member(objects[i], "polygon", where), Join(where, "polygon"));
    t.Objects.push_back(std::move(o));
  }

  // Without this section the default layer keeps its initial value and there are no ground areas.
  if (auto it = doc.find("ground"); it != doc.end()) {
    if (!it->is_object()) Fail("ground", "expected an object");
    t.DefaultGroundLayer = StringOr(*it, "defaultLayer", t.DefaultGroundLayer, "ground");
    const json& areas = List(*it, "areas", "ground", false);
    Bound(areas, TrackFileLimits::kMaxParts, "ground.areas");
    for (std::size_t i = 0; i < areas.size(); ++i) {
      // The prefix makes a fault read "ground.areas[1].polygon", the full path from the top of the
      // document.
      const std::string where = "ground." + At("areas", i);
      TrackGroundArea a;
      a.Name = StringOr(areas[i], "name", where, where);
      a.Layer = StringOr(areas[i], "layer", "", where);
      a.Polygon = Points(Member(areas[i], "polygon", where), Join(where, "polygon"));
      t.GroundAreas.push_back(std::move(a));
    }
  }
  return t;
}

json PointJson(glm::vec2 p) {
  // Centimetres are plenty for track geometry and keep the files readable.
  auto round = [](float v) { return std::round(static_cast<double>(v) * 100.0) / 100.0; };
  return json::array({round(p.x), round(p.y)});
}

json PointsJson(const std::vector<glm::vec2>& points) {
  json out = json::array();
  for (auto p : points) out.push_back(PointJson(p));
  return out;
}

// Shared by the whole-track writer and the zones-only writer, so both give zones the same form.
json ZonesJson(const std::vector<TrackSpeedLimitZone>& zones) {
  json out = json::array();
  for (const auto& z : zones)
    out.push_back({{"name", z.Name}, {"polygon", PointsJson(z.Polygon)}, {"limit", z.Limit}, {"brake", z.Brake}});
  return out;
}

}  // namespace

TrackLoadResult ParseTrack(std::string_view text, std::string_view fileName) {
  TrackLoadResult result;
  // Repeats the size test of LoadTrackFile, for callers that already hold the text.
  if (text.size() > TrackFileLimits::kMaxFileBytes) {
    result.Error = fmt::format("{}: is {:.1f} MiB; a track file may be at most {} MiB", fileName,
                               static_cast<double>(text.size()) / (1024.0 * 1024.0),
                               TrackFileLimits::kMaxFileBytes / (1024 * 1024));
    return result;
  }
  json doc;
  // Syntax errors have a handler of their own because they are placed by line and column in the
  // text, while the errors of Read are placed by their path in the document.
  try {
    doc = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    // The parser's byte is one past the character it stopped at.
    const std::size_t at = e.byte > 0 ? e.byte - 1 : 0;
    result.Error = fmt::format("{}: not valid JSON at {}", fileName, common::LineAndColumn(text, at));
    return result;
  }
  try {
    // Assigned only if Read returns normally, so on a fault result.Track stays unset and
    // result.Error is filled in below.
    result.Track = Read(doc);
  } catch (const FormatError& e) {
    result.Error = std::string(fileName) + ": " + e.what();
  } catch (const json::exception& e) {
    result.Error = std::string(fileName) + ": " + e.what();
  }
  return result;
}

TrackLoadResult LoadTrackFile(const std::filesystem::path& path) {
  std::error_code ec;
  // On some platforms a folder can be opened as a stream and fails only on reading, so it is told
  // apart first.
  if (std::filesystem::is_directory(path, ec)) {
    TrackLoadResult result;
    result.Error = path.string() + ": is a folder, not a track file";
    return result;
  }
  // Looks at the size before reading, so an oversized file is not pulled into memory. If the size
  // cannot be had, ec is set, the test is skipped, and opening the file decides.
  if (const auto size = std::filesystem::file_size(path, ec); !ec && size > TrackFileLimits::kMaxFileBytes) {
    TrackLoadResult result;
    result.Error = fmt::format("{}: is {:.1f} MiB; a track file may be at most {} MiB", path.string(),
                               static_cast<double>(size) / (1024.0 * 1024.0), TrackFileLimits::kMaxFileBytes / (1024 * 1024));
    return result;
  }
  // Binary mode leaves line endings untranslated, so offsets in the text match the bytes of the
  // file.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    TrackLoadResult result;
    result.Error = path.string() + ": cannot be read";
    return result;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return ParseTrack(text.str(), path.string());
}

// Writes an object holding only this section, under the same key a track file uses.
std::string SpeedLimitZonesToJson(const std::vector<TrackSpeedLimitZone>& zones) {
  return json{{"speedLimitZones", ZonesJson(zones)}}.dump(1);
}

// Writes the form that Read accepts, with every optional section and setting spelled out even when
// it holds its default. Only point coordinates are rounded; headings, sizes and limits go out as
// stored.
std::string TrackToJson(const TrackData& t) {
  json doc;
  doc["sceneName"] = t.SceneName;
  doc["routeTolerance"] = t.RouteTolerance;
  // The JSON library takes a braced list of pairs that each start with a text as an object, so
  // this gives {"length": ..., "width": ...} and not a nested array.
  doc["startSlot"] = {{"length", t.StartSlot.Length}, {"width", t.StartSlot.Width}};
  doc["borders"] = json::array();
  for (const auto& b : t.Borders)
    doc["borders"].push_back({{"name", b.Name}, {"role", RoleText(b.Role)}, {"closed", b.Closed},
                              {"points", PointsJson(b.Points)}});
  doc["waypoints"] = PointsJson(t.Waypoints);
  doc["startPositions"] = json::array();
  for (const auto& s : t.StartPositions)
    doc["startPositions"].push_back({{"position", PointJson(s.Position)}, {"heading", s.Heading}});
  doc["finishLine"] = {{"from", PointJson(t.FinishLine.From)}, {"to", PointJson(t.FinishLine.To)}};
  doc["speedLimitZones"] = ZonesJson(t.SpeedLimitZones);
  doc["objects"] = json::array();
  for (const auto& o : t.Objects)
    doc["objects"].push_back({{"name", o.Name}, {"tag", o.Tag}, {"trigger", o.Trigger},
                              {"polygon", PointsJson(o.Polygon)}});
  json areas = json::array();
  for (const auto& a : t.GroundAreas)
    areas.push_back({{"name", a.Name}, {"layer", a.Layer}, {"polygon", PointsJson(a.Polygon)}});
  doc["ground"] = {{"defaultLayer", t.DefaultGroundLayer}, {"areas", areas}};
  return doc.dump(1);
}

std::filesystem::path TrackFolder(const std::filesystem::path& contentDir) { return contentDir / "tracks"; }

// Accepts ASCII letters, digits, "_" and "-". With no dots or separators allowed, the name cannot
// add a folder step or an extension of its own: "City_2" passes, "a/b" and "City.v2" do not.
bool IsPlainSceneName(std::string_view sceneName) {
  if (sceneName.empty()) return false;
  for (char c : sceneName) {
    // Spelled-out ranges give the same answer under every locale, which the character functions of
    // the C library do not promise.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// An empty path means the name was refused, so callers test for it before use. The file itself is
// not looked for here.
std::filesystem::path TrackFilePath(const std::filesystem::path& contentDir, std::string_view sceneName) {
  if (!IsPlainSceneName(sceneName)) return {};
  return TrackFolder(contentDir) / (std::string(sceneName) + ".json");
}

}  // namespace kit
