/*
 * Turns the members of one JSON object into typed C++ values and records problems in a shared
 * report instead of throwing them. The typed readers fetch their member through Take, which also
 * marks the key as used, then check its type and range and write to the caller's variable only
 * when the value is accepted. Object and Objects build a child reader for nested data, with a
 * longer path prefix but the same LoadState, so faults from every depth land in one report. When a
 * reader is destroyed, it compares the object's keys with the used ones, so all reads must happen
 * before then.
 */
#include "settings/detail/FieldReader.h"

#include "common/PhysicsLayers.h"

#include <cmath>
#include <limits>

namespace GameBalance::detail {

using nlohmann::json;

namespace {

const char* JsonKind(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "a list";
    case json::value_t::object: return "an object";
    case json::value_t::number_float: return "a fractional number";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "a whole number";
    default: return "an unknown value";
  }
}

// std::to_string gives six decimals, so the zeros go first and then a bare point: 0.5 passes from
// "0.500000" to "0.5", and 100 from "100.000000" through "100." to "100". The zeros before the
// point survive because the loop stops at the point.
std::string Num(double v) {
  std::string s = std::to_string(v);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

// The object and the state are held by reference, so both must outlive the reader.
FieldReader::FieldReader(const json& object, std::string file, std::string prefix, LoadState& state)
    : m_Object(object), m_File(std::move(file)), m_Prefix(std::move(prefix)), m_State(state) {}

FieldReader::~FieldReader() {
  // A reader can be built on a value that is not an object; it has no keys to check, and Find
  // answers nullptr for every key.
  if (!m_Object.is_object()) return;
  for (auto it = m_Object.begin(); it != m_Object.end(); ++it) {
    if (!m_Used.count(it.key())) m_State.report.Warn(m_File, Path(it.key()), "unknown field, ignored");
  }
}

void FieldReader::Fault(const std::string& field, const std::string& message) {
  m_State.report.Fault(m_File, field, message);
}

void FieldReader::Warn(const std::string& field, const std::string& message) {
  m_State.report.Warn(m_File, field, message);
}

// Reports against the object itself rather than one of its fields. A child's prefix ends in a
// point for joining, so "waves[2]." is reported as "waves[2]"; at the top level the prefix may be
// empty and stays so.
void FieldReader::FaultHere(const std::string& message) {
  std::string field = m_Prefix;
  if (!field.empty() && field.back() == '.') field.pop_back();
  Fault(field, message);
}

// Looks without marking the key as used, so a field that is only peeked at here still draws the
// unknown field warning. The pointer leads into the JSON document and owns nothing.
const json* FieldReader::Find(const char* key) {
  if (!m_Object.is_object()) return nullptr;
  auto it = m_Object.find(key);
  return it == m_Object.end() ? nullptr : &*it;
}

const json* FieldReader::Take(const char* key, Need need) {
  // Marked before the lookup and whatever the outcome, so a field with a wrong type gets its fault
  // but no second message calling it unknown.
  m_Used.insert(key);
  const json* v = Find(key);
  // An absent optional field is silent: the caller gets false and its variable keeps the default
  // it had.
  if (!v && need == Required) Fault(Path(key), "required field is missing");
  return v;
}

void FieldReader::WrongType(const char* key, const char* expected, const json& value) {
  Fault(Path(key), std::string("must be ") + expected + ", not " + JsonKind(value));
}

bool FieldReader::Int(const char* key, int& out, Need need, std::optional<int> min, std::optional<int> max) {
  const json* v = Take(key, need);
  if (!v) return false;
  // Goes by how the number is stored, so 3 passes but 3.0 is refused as fractional.
  if (!v->is_number_integer()) {
    WrongType(key, "a whole number", *v);
    return false;
  }
  // Read wider than int so that the range check comes before narrowing: 3000000000 is reported as
  // above 2147483647 instead of being cut down to some other int.
  const long long n = v->get<long long>();
  const long long lo = min.value_or(std::numeric_limits<int>::min());
  const long long hi = max.value_or(std::numeric_limits<int>::max());
  if (n < lo || n > hi) {
    Fault(Path(key), "must be between " + std::to_string(lo) + " and " + std::to_string(hi) + ", not " +
                         std::to_string(n));
    return false;
  }
  out = static_cast<int>(n);
  return true;
}

bool FieldReader::Float(const char* key, float& out, Need need, std::optional<float> min, std::optional<float> max) {
  const json* v = Take(key, need);
  if (!v) return false;
  if (!v->is_number()) {
    WrongType(key, "a number", *v);
    return false;
  }
  const double d = v->get<double>();
  // Limits are inclusive and compared in double, before the value is rounded to float.
  if (!std::isfinite(d) || (min && d < static_cast<double>(*min)) || (max && d > static_cast<double>(*max))) {
    std::string range = min && max ? "between " + Num(*min) + " and " + Num(*max)
                        : min      ? "at least " + Num(*min)
                        : max      ? "at most " + Num(*max)
                                   : "a finite number";
    Fault(Path(key), "must be " + range + ", not " + Num(d));
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

bool FieldReader::Bool(const char* key, bool& out, Need need) {
  const json* v = Take(key, need);
  if (!v) return false;
  if (!v->is_boolean()) {
    WrongType(key, "true or false", *v);
    return false;
  }
  out = v->get<bool>();
  return true;
}

bool FieldReader::String(const char* key, std::string& out, Need need, bool allowEmpty) {
  const json* v = Take(key, need);
  if (!v) return false;
  if (!v->is_string()) {
    WrongType(key, "a string", *v);
    return false;
  }
  std::string s = v->get<std::string>();
  if (!allowEmpty && s.empty()) {
    Fault(Path(key), "must not be empty");
    return false;
  }
  out = std::move(s);
  return true;
}

bool FieldReader::Strings(const char* key, std::vector<std::string>& out, Need need) {
  const json* v = Take(key, need);
  if (!v) return false;
  if (!v->is_array()) {
    WrongType(key, "a list of strings", *v);
    return false;
  }
  std::vector<std::string> list;
  bool ok = true;
  // Goes on after a bad element, so one load reports every wrong entry with its index.
  for (std::size_t i = 0; i < v->size(); ++i) {
    const json& e = (*v)[i];
    if (!e.is_string()) {
      Fault(Path(key) + "[" + std::to_string(i) + "]", std::string("must be a string, not ") + JsonKind(e));
      ok = false;
      continue;
    }
    list.push_back(e.get<std::string>());
  }
  // All or nothing: one bad element leaves the caller's list untouched, while an empty JSON list
  // is valid and replaces it with an empty one.
  if (ok) out = std::move(list);
  return ok;
}

bool FieldReader::Floats(const char* key, std::vector<float>& out, Need need) {
  const json* v = Take(key, need);
  if (!v) return false;
  if (!v->is_array()) {
    WrongType(key, "a list of numbers", *v);
    return false;
  }
  std::vector<float> list;
  bool ok = true;
  for (std::size_t i = 0; i < v->size(); ++i) {
    const json& e = (*v)[i];
    if (!e.is_number()) {
      Fault(Path(key) + "[" + std::to_string(i) + "]", std::string("must be a number, not ") + JsonKind(e));
      ok = false;
      continue;
    }
    list.push_back(e.get<float>());
  }
  if (ok) out = std::move(list);
  return ok;
}

bool FieldReader::Byte(const char* key, std::uint8_t& out, Need need) {
  // Int needs an int to write to; the 0 to 255 limits make the cast back to a byte lossless.
  int n = out;
  if (!Int(key, n, need, 0, 255)) return false;
  out = static_cast<std::uint8_t>(n);
  return true;
}

namespace {

// [r, g, b] or [r, g, b, a], each in 0..1; an error text when it is not.
std::optional<std::string> ParseColor(const json& v, engine::Color& out) {
  if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return "must be a colour [r, g, b] or [r, g, b, a]";
  // Alpha starts at 1, so a three-part colour is opaque.
  float c[4] = {0, 0, 0, 1};
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) return "must be a colour of numbers in 0..1";
    const double d = v[i].get<double>();
    // Written as a negated "inside" test so that NaN, which fails every comparison, is refused
    // too.
    if (!(d >= 0 && d <= 1)) return "must be a colour with every part in 0..1, not " + Num(d);
    c[i] = static_cast<float>(d);
  }
  out = {c[0], c[1], c[2], c[3]};
  return std::nullopt;
}

}  // namespace

bool FieldReader::ColorValue(const char* key, engine::Color& out, Need need) {
  const json* v = Take(key, need);
  if (!v) return false;
  if (auto error = ParseColor(*v, out)) {
    Fault(Path(key), *error);
    return false;
  }
  return true;
}

bool FieldReader::Colors(const char* key, std::vector<engine::Color>& out, Need need) {
  const json* v = Take(key, need);
  if (!v) return false;
  if (!v->is_array()) {
    WrongType(key, "a list of colours", *v);
    return false;
  }
  // Sized up front so that each colour is parsed straight into the slot with its own index.
  std::vector<engine::Color> list(v->size());
  bool ok = true;
  for (std::size_t i = 0; i < v->size(); ++i) {
    if (auto error = ParseColor((*v)[i], list[i])) {
      Fault(Path(key) + "[" + std::to_string(i) + "]", *error);
      ok = false;
    }
  }
  if (ok) out = std::move(list);
  return ok;
}

bool FieldReader::Layers(const char* key, std::vector<int>& out, Need need) {
  std::vector<std::string> names;
  // Strings fails as a whole on any bad element, so past this point names[i] is still entry i of
  // the content list and the index in a fault is right.
  if (!Strings(key, names, need)) return false;
  std::vector<int> layers;
  bool ok = true;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (auto layer = PhysicsLayers::FromName(names[i])) {
      layers.push_back(*layer);
    } else {
      std::string known;
      for (const auto& n : PhysicsLayers::All) known += (known.empty() ? "" : ", ") + std::string(n.name);
      Fault(Path(key) + "[" + std::to_string(i) + "]", "unknown layer \"" + names[i] + "\" (known: " + known + ")");
      ok = false;
    }
  }
  if (ok) out = std::move(layers);
  return ok;
}

bool FieldReader::Mask(const char* key, std::uint32_t& out, Need need) {
  std::vector<int> layers;
  if (!Layers(key, layers, need)) return false;
  std::uint32_t mask = 0;
  // One bit per layer number: layers 0 and 3 give 1 | 8 = 9. A repeated name changes nothing, and
  // an empty list gives 0.
  for (int layer : layers) mask |= 1u << static_cast<unsigned>(layer);
  out = mask;
  return true;
}

bool FieldReader::Object(const char* key, const std::function<void(FieldReader&)>& read, Need need) {
  const json* v = Take(key, need);
  if (!v) return false;
  if (!v->is_object()) {
    WrongType(key, "an object", *v);
    return false;
  }
  // The child lives only for this call; its destructor warns about the nested object's unread keys
  // on return, so the callback must not keep the reader.
  FieldReader child(*v, m_File, Path(key) + ".", m_State);
  read(child);
  // True means that an object was there and was read; faults raised inside the callback show only
  // in the report.
  return true;
}

bool FieldReader::Objects(const char* key, const std::function<void(FieldReader&, std::size_t)>& read, Need need) {
  const json* v = Take(key, need);
  if (!v) return false;
  if (!v->is_array()) {
    WrongType(key, "a list of objects", *v);
    return false;
  }
  bool ok = true;
  for (std::size_t i = 0; i < v->size(); ++i) {
    const std::string path = Path(key) + "[" + std::to_string(i) + "]";
    if (!(*v)[i].is_object()) {
      Fault(path, std::string("must be an object, not ") + JsonKind((*v)[i]));
      ok = false;
      continue;
    }
    // The index passed on is the position in the JSON list, so skipped entries leave gaps: with a
    // bad entry 1 of three, the callback sees 0 and 2, and the result is false although those two
    // were read.
    FieldReader child((*v)[i], m_File, path + ".", m_State);
    read(child, i);
  }
  return ok;
}

}  // namespace GameBalance::detail
