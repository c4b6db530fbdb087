#pragma once
// Reads the fields of one JSON object of a content file into records, reporting every fault
// (missing required field, wrong type, value out of range) with file and field, and warning
// about fields nobody read. References to other assets are queued and resolved once every file
// has been read.

#include "platform/engine/Color.h"
#include "settings/Asset.h"
#include "settings/ContentReport.h"
#include "settings/NamedRef.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace GameBalance::detail {

// A reference waiting for its asset: assign answers false when the asset has the wrong type.
struct PendingRef {
  std::string file;
  std::string field;
  std::string target;    // asset name
  std::string expected;  // type name for the error
  std::function<bool(const std::shared_ptr<Asset>&)> assign;
};

struct LoadState {
  ContentReport report;
  std::vector<PendingRef> refs;
};

class FieldReader {
 public:
  FieldReader(const nlohmann::json& object, std::string file, std::string prefix, LoadState& state);
  ~FieldReader();  // warns about the fields that were never read
  FieldReader(const FieldReader&) = delete;
  FieldReader& operator=(const FieldReader&) = delete;

  enum Need { Optional, Required };

  bool Int(const char* key, int& out, Need need = Optional, std::optional<int> min = {}, std::optional<int> max = {});
  bool Float(const char* key, float& out, Need need = Optional, std::optional<float> min = {}, std::optional<float> max = {});
  bool Bool(const char* key, bool& out, Need need = Optional);
  bool String(const char* key, std::string& out, Need need = Optional, bool allowEmpty = true);
  bool Strings(const char* key, std::vector<std::string>& out, Need need = Optional);
  bool Floats(const char* key, std::vector<float>& out, Need need = Optional);
  bool Byte(const char* key, std::uint8_t& out, Need need = Optional);
  bool ColorValue(const char* key, engine::Color& out, Need need = Optional);
  bool Colors(const char* key, std::vector<engine::Color>& out, Need need = Optional);
  // A list of physics layer names turned into a mask.
  bool Mask(const char* key, std::uint32_t& out, Need need = Optional);
  bool Layers(const char* key, std::vector<int>& out, Need need = Optional);
  template <class Tag>
  bool Named(const char* key, NamedRef<Tag>& out, Need need = Optional) {
    return String(key, out.name, need);
  }
  // An enumeration written as one of the given names.
  template <class E>
  bool Enum(const char* key, E& out, const std::vector<std::pair<const char*, E>>& names, Need need = Optional);

  // A reference to another asset of type T.
  template <class T>
  void Ref(const char* key, AssetRef<T>& out, const char* typeName, Need need = Optional);
  template <class T>
  void RefList(const char* key, std::vector<AssetRef<T>>& out, const char* typeName, Need need = Optional);

  // A nested object (or each object of an array): calls read with a reader for it.
  bool Object(const char* key, const std::function<void(FieldReader&)>& read, Need need = Optional);
  bool Objects(const char* key, const std::function<void(FieldReader&, std::size_t index)>& read, Need need = Optional);

  // Marks a field as read without reading it (such as "type").
  void Skip(const char* key) { m_Used.insert(key); }
  void Fault(const std::string& field, const std::string& message);
  void FaultHere(const std::string& message);
  void Warn(const std::string& field, const std::string& message);
  const std::string& File() const { return m_File; }
  std::string Path(const std::string& key) const { return m_Prefix + key; }
  const nlohmann::json* Find(const char* key);

 private:
  const nlohmann::json* Take(const char* key, Need need);
  void WrongType(const char* key, const char* expected, const nlohmann::json& value);

  const nlohmann::json& m_Object;
  std::string m_File;
  std::string m_Prefix;
  LoadState& m_State;
  std::set<std::string> m_Used;
};

template <class E>
bool FieldReader::Enum(const char* key, E& out, const std::vector<std::pair<const char*, E>>& names, Need need) {
  const nlohmann::json* v = Take(key, need);
  if (!v) return false;
  std::string allowed;
  if (v->is_string()) {
    for (const auto& [name, value] : names) {
      if (v->get<std::string>() == name) {
        out = value;
        return true;
      }
    }
  }
  for (const auto& [name, value] : names) allowed += (allowed.empty() ? "" : ", ") + std::string("\"") + name + "\"";
  Fault(Path(key), "must be one of " + allowed + ", not " + v->dump());
  return false;
}

template <class T>
void FieldReader::Ref(const char* key, AssetRef<T>& out, const char* typeName, Need need) {
  std::string target;
  if (!String(key, target, need)) return;
  if (target.empty()) {  // "" is "none"
    if (need == Required) Fault(Path(key), std::string("must name a ") + typeName);
    return;
  }
  AssetRef<T>* slot = &out;
  m_State.refs.push_back({m_File, Path(key), target, typeName, [slot](const std::shared_ptr<Asset>& a) {
                            auto typed = std::dynamic_pointer_cast<T>(a);
                            if (!typed) return false;
                            *slot = typed;
                            return true;
                          }});
}

template <class T>
void FieldReader::RefList(const char* key, std::vector<AssetRef<T>>& out, const char* typeName, Need need) {
  std::vector<std::string> names;
  if (!Strings(key, names, need)) return;
  out.assign(names.size(), AssetRef<T>());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string field = Path(key) + "[" + std::to_string(i) + "]";
    if (names[i].empty()) {
      Fault(field, std::string("must name a ") + typeName);
      continue;
    }
    AssetRef<T>* slot = &out[i];
    m_State.refs.push_back({m_File, field, names[i], typeName, [slot](const std::shared_ptr<Asset>& a) {
                              auto typed = std::dynamic_pointer_cast<T>(a);
                              if (!typed) return false;
                              *slot = typed;
                              return true;
                            }});
  }
}

}  // namespace GameBalance::detail
