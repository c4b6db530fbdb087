#pragma once
// Stored preferences: int, float and string values by key that survive restarts.
//
// Contract:
// - One Prefs per GameContext (Prefs::Current()). A default-made Prefs lives in memory, which is
//   what tests use; the game opens its profile's file with Prefs::ForProfile.
// - The file is SQLite in WAL mode with full sync: every write is its own transaction and is
//   durable when the call returns. What SQLite guarantees there: a commit is on disk in the
//   write-ahead log before the call returns, and the database file itself is only changed by a
//   checkpoint, which copies whole committed transactions from the log. Each log frame carries a
//   checksum chained over the frames before it; after a crash SQLite replays the log up to the
//   first frame that fails its checksum and drops the rest. A damaged frame therefore loses
//   the transactions from it to the log's end, never the database file's content and never
//   half a transaction. So the log is kept short: checkpointed after about 400 KiB of writes
//   (and cut back to 1 MiB on disk) and folded into the file on close, so that only the
//   writes since the last checkpoint ever stand in the log.
// - Several processes may use one profile at once (two game windows): a connection waits up to
//   kBusyTimeoutMs for another's lock, and each keeps every write it acknowledged.
// - Batch runs several writes as one transaction: all of them land or none does, even if the
//   process dies half way (a purchase lowers the money and marks the car bought at once).
// - Reading a key stored with another type answers the default and logs a warning; a missing
//   key answers the default. Nothing is ever thrown.
// - Only a file that fails SQLite's integrity check (or is not a database at all) counts as
//   corrupt: it is logged, moved aside under a timestamped name (never deleted) and replaced by
//   a fresh one, so the game starts from defaults (Storage::Reset). A file that is busy past
//   the time-out, or cannot be opened for another reason, is left as it is.
// - A profile that can be read but not written (a read-only file or folder) is read into
//   memory: this run sees its values and its own writes, and one warning line says that
//   nothing will be saved (Storage::ReadOnly). With no usable file at all the run keeps its
//   preferences in memory only, also said once (Storage::MemoryOnly).
// - Keys only ever reach SQL as bound parameters.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

namespace detail {
class PrefsStore;
}

class Prefs {
 public:
  enum class Type { Int = 0, Float = 1, String = 2 };

  // Where the values live.
  enum class Storage {
    Memory,      // in memory by design (a default-made Prefs)
    File,        // the profile's file
    Reset,       // the profile's file was corrupt: moved aside, a fresh one is in use
    ReadOnly,    // the profile's values, read into memory; nothing is saved
    MemoryOnly,  // no usable file: defaults in memory; nothing is saved
  };
  // "memory", "file", "reset", "read-only", "memory-only".
  static const char* StorageName(Storage storage);

  static constexpr int kBusyTimeoutMs = 5000;

  Prefs();  // in memory
  explicit Prefs(const std::filesystem::path& file);
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  // The file of a user profile: $XDG_DATA_HOME (or ~/.local/share)/countersteer/<profile>.db.
  // A profile name is letters, digits, '-' and '_' (1 to 64 of them); any other name is
  // refused with an error and "default" is used, so a name can never point outside the folder.
  static std::filesystem::path ProfilePath(std::string_view profile);
  static std::unique_ptr<Prefs> ForProfile(std::string_view profile);

  // The preferences of the current game context (created in memory on first use).
  static Prefs& Current();

  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Runs the writes as one transaction. When `writes` returns false (or throws) nothing of
  // it is kept. Answers whether the transaction was committed. Batches may nest; the inner
  // ones join the outer transaction.
  bool Batch(const std::function<bool()>& writes);

  // When set, called with the key after each SetInt, SetFloat or SetString has reached the
  // store (inside a Batch: before its commit). Tests stop the process there to show that a
  // batch cut short leaves nothing of itself behind.
  std::function<void(std::string_view key)> afterWrite;

  // The file in use; empty in memory (or when the file could not be used at all).
  const std::filesystem::path& File() const;
  Storage Status() const;

 private:
  std::unique_ptr<detail::PrefsStore> m_Store;
};

}  // namespace engine
