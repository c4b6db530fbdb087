/*
 * Tries once, without blocking, for an flock on a file beside the profile and keeps its descriptor
 * open while the object lives.
 */
#include "platform/engine/ProfileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <system_error>

namespace engine {

ProfileLock::ProfileLock(const std::filesystem::path& profileFile, Mode mode) {
  std::error_code ec;
  std::filesystem::create_directories(profileFile.parent_path(), ec);
  const std::filesystem::path file = profileFile.string() + ".lock";
  m_Fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (m_Fd < 0) return;
  m_Held = ::flock(m_Fd, (mode == Mode::Game ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0;
}

ProfileLock::~ProfileLock() {
  // The lock goes with the descriptor; the .lock file itself stays on disk.
  if (m_Fd >= 0) ::close(m_Fd);
}

}  // namespace engine
