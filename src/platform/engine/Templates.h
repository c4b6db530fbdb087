#pragma once
// engine::Templates: the named templates of a game (the message box, the UI sound player, the
// loading screen ...), which settings name and the game copies at run time.
//
// Contract:
// - Register(name, build) registers a builder; the first Find(name) in a World makes the
//   template there: an object called `name`, inactive, kept across scene loads, which `build`
//   fills with components and children. Register(name, object) registers an existing object
//   (it is made inactive and kept across scene loads). A later Register replaces an earlier
//   one (a template already built from the earlier one stays until it is destroyed).
// - Find(name) is the template object, or nullptr for a name nobody registered (or an empty
//   name). Copy it with Instantiate; the copy is inactive like its template, so set it active.
// - One set of templates per game context.

#include <functional>
#include <map>
#include <string>

#include "platform/engine/Ref.h"

namespace engine {

class GameObject;

class Templates {
 public:
  using Builder = std::function<void(GameObject& root)>;

  static Templates& Current();

  void Register(const std::string& name, Builder build);
  void Register(const std::string& name, GameObject& object);
  bool Has(const std::string& name) const { return m_Entries.count(name) != 0; }
  GameObject* Find(const std::string& name);

 private:
  struct Entry {
    Builder build;
    Ref<GameObject> object;
  };
  std::map<std::string, Entry> m_Entries;
};

}  // namespace engine
