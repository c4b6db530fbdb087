#pragma once
// engine::ProfileLock: who holds a player profile (a stored-preferences file). A running game holds its profile shared (two game
// windows may share one); `countersteer profile` needs it alone and refuses while a game
// holds it, so that it never changes money or unlocks under a running game. The lock is an
// advisory lock (flock) on "<profile file>.lock", released when the holder ends, even by a
// crash.

#include <filesystem>

namespace engine {

class ProfileLock {
 public:
  enum class Mode { Game, Alone };
  // Takes the lock without waiting; held() says whether it was got.
  ProfileLock(const std::filesystem::path& profileFile, Mode mode);
  ~ProfileLock();
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;

  bool held() const { return m_Held; }

 private:
  int m_Fd = -1;
  bool m_Held = false;
};

}  // namespace engine
