#pragma once
// The key-value preference store: 32-bit integers and floats by text key,
// in prefs.sqlite in the data folder. Every write is committed when the
// call returns (SQLite WAL, synchronous=NORMAL), so a process killed at any
// moment loses no write it made. While another process holds the file's
// lock, a write waits 20 ms at most: it is then kept in memory (reads see
// it) and stored at a later write, at Save or at close. A store in a
// read-only folder is read into memory; changes then last for this run. A file that cannot be read is moved aside
// with a warning and the store starts empty; it never overwrites that file.
// A read is answered from memory only while nothing was committed to the
// file since it was read from it or written by this store, by any other
// connection or process: reads always see every write that has returned.
// A write of what the file is known to hold already is not made again.
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Service.h"

struct sqlite3_stmt;

namespace engine {

class PrefStore final : public Service {
 public:
  ServiceSlot slot() const override { return ServiceSlot::Prefs; }
  static constexpr const char* kFileName = "prefs.sqlite";

  PrefStore();  // Paths::DataDir() / kFileName
  explicit PrefStore(std::filesystem::path file);
  ~PrefStore() override;
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  // The stored value, or `defaultValue` when the key was never written with
  // that type (a key written as a float reads as missing through GetInt).
  int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
  void SetInt(std::string_view key, int32_t value);
  float GetFloat(std::string_view key, float defaultValue = 0.f) const;
  void SetFloat(std::string_view key, float value);
  // Writes are already committed; this also makes them safe from a power
  // cut. The disk sync (a checkpoint) runs on the store's own thread with a
  // connection of its own, so the caller does not wait for the disk; it has
  // finished once WaitForSave returns, and the store waits for it on close.
  void Save();
  // Blocks until the disk sync of every earlier Save has finished.
  void WaitForSave();

  const std::filesystem::path& file() const { return file_; }
  // False when the file could not be used at all, or only read (a read-only
  // folder); values then last for this run only.
  bool persistent() const { return persistent_; }
  // Writes that another process's lock held back: they are read from here
  // and retried at every write, at Save and when the store closes.
  size_t waitingWrites() const { return waiting_.size(); }

 private:
  struct Db;
  class Saver;
  enum class OpenResult { Ok, Unreadable, Failed };
  OpenResult Open(const std::filesystem::path& file, std::string& reason);
  bool OpenCopyOf(const std::filesystem::path& file, std::string& reason);
  void MoveAside(const std::string& reason);
  struct Waiting {
    int type;
    double value;
  };
  bool Prepare(std::string& reason);
  bool Write(std::string_view key, int type, double value);
  void Set(std::string_view key, int type, double value);
  bool Flush();
  struct Stored {
    bool found;    // a row of the type asked for, in range for it
    double value;  // NaN for a float stored as NaN
    bool asWritten = false;  // stored as a write of `value` with this type would store it
  };
  Stored Read(std::string_view key, int type) const;
  static Stored Decode(sqlite3_stmt* st, int col, int type);
  void RememberAll() const;

  // What was read since the last commit seen (stamp_: the log index's
  // header then), by type and key.
  mutable std::map<std::string, Stored, std::less<>> remembered_[2];
  mutable std::array<uint32_t, 12> stamp_{};
  mutable bool stamped_ = false;
  mutable bool complete_ = false;  // remembered_ held every row of the file at stamp_

  std::map<std::string, Waiting, std::less<>> waiting_;
  bool warnedLocked_ = false;
  std::chrono::steady_clock::time_point retryAfter_{};

  std::filesystem::path file_;
  std::unique_ptr<Db> db_;
  std::unique_ptr<Saver> saver_;  // started with a store on disk it may write
  bool persistent_ = false;
};

}  // namespace engine
