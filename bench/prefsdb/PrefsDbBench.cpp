// The store's PlayerSet and PlayerGet against the very same statement texts
// run straight through sqlite3, and against prepared statements (the floor).
// Argument: 1 = auto-save on (each operation commits), 0 = off (one open
// transaction, as the store keeps it).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "prefsdb/QuenbySQL.h"

namespace {

constexpr int kArray = 16;

// A fresh data folder holding a database with two keys and player 2.
class Fixture {
 public:
  // Order matters here. mkdtemp writes the real name over the X's in pattern, the data folder is
  // pointed at it, and then the store is created, which is given no path itself.
  Fixture() {
    engine::Log::SetConsoleEnabled(false);
    std::string pattern = (std::filesystem::temp_directory_path() / "zandrel-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir_ = pattern;
    engine::Paths::SetDataDir(dir_);
    QuenbySQL store;
    store.SQL("Insert into Pref (Title,Type) values ('lives','int')");   // 1
    store.SQL("Insert into Pref (Title,Type) values ('scores','int')");  // 2
    player_ = store.GetPlayerByName("alice");
    // Both keys get values up front, so the read benchmarks find rows. The direct and prepared
    // routes also depend on it: they look up the link between player and key but never create it.
    store.PlayerSet(player_, "lives", 1);
    store.PlayerSet(player_, "scores", std::vector<int>(kArray, 1));
  }
  ~Fixture() {
    std::error_code ec;
    // The error_code form does not throw, which matters inside a destructor.
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path File() const { return dir_ / "Quenby.db"; }
  int player() const { return player_; }

 private:
  std::filesystem::path dir_;
  int player_ = 0;
};

// ---- the store ------------------------------------------------------------

void StoreSetInt(benchmark::State& state) {
  // Declared before the store, so it is destroyed after it and the folder goes away once the store
  // is gone. The other benchmarks keep the same order.
  Fixture f;
  QuenbySQL store;
  store.AutoSave(state.range(0) != 0);
  int i = 0;
  for (auto _ : state)
    if (!store.PlayerSet(f.player(), "lives", ++i)) state.SkipWithError("set failed");
  // Runs once after the timed loop, so its cost is not in the reported rate.
  store.Save();
  state.SetItemsProcessed(state.iterations());
}

void StoreGetInt(benchmark::State& state) {
  Fixture f;
  QuenbySQL store;
  store.AutoSave(state.range(0) != 0);
  PrefValue v;
  for (auto _ : state) {
    if (!store.PlayerGet(f.player(), "lives", v)) state.SkipWithError("get failed");
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations());
}

void StoreSetArray(benchmark::State& state) {
  Fixture f;
  QuenbySQL store;
  store.AutoSave(state.range(0) != 0);
  std::vector<int> values(kArray);
  int i = 0;
  for (auto _ : state) {
    // Counts on through the passes, 1 to 16 and then 17 to 32, so a pass never writes the values
    // already there.
    for (int& x : values) x = ++i;
    if (!store.PlayerSet(f.player(), "scores", values)) state.SkipWithError("set failed");
  }
  store.Save();
  // An array of 16 counts as one item, so the rate is in whole operations, as for a single int.
  state.SetItemsProcessed(state.iterations());
}

void StoreGetArray(benchmark::State& state) {
  Fixture f;
  QuenbySQL store;
  store.AutoSave(state.range(0) != 0);
  PrefValue v;
  for (auto _ : state) {
    if (!store.PlayerGet(f.player(), "scores", v)) state.SkipWithError("get failed");
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations());
}

// ---- the same texts, straight through sqlite3 ------------------------------

class Direct {
 public:
  Direct(const std::filesystem::path& file, bool autoSave) : autoSave_(autoSave) {
    sqlite3_open(file.c_str(), &db_);
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    // With auto-save off one transaction stays open from here to the destructor. IMMEDIATE takes
    // the write lock at once instead of at the first write.
    if (!autoSave_) Run("BEGIN IMMEDIATE");
  }
  ~Direct() {
    if (!autoSave_) Run("COMMIT");
    sqlite3_close(db_);
  }
  // Runs one text; returns the first column of the first row (or of every
  // row, into `all`), as a caller reading what it needs would.
  long long Run(const std::string& sql, int column = 0, std::vector<long long>* all = nullptr) {
    // The text is compiled, run and finalized on each call, so SQL parsing is part of what the
    // direct benchmarks measure.
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr);
    // -1 doubles as "no row yet" and as the result when there are none, so callers need IDs and
    // values that are not negative.
    long long first = -1;
    while (sqlite3_step(st) == SQLITE_ROW) {
      long long v = sqlite3_column_int64(st, column);
      if (first < 0) first = v;
      if (all) all->push_back(v);
    }
    // An unfinalized statement would make sqlite3_close refuse to close the connection.
    sqlite3_finalize(st);
    return first;
  }
  // Does nothing with auto-save off, because the constructor's transaction is already open and
  // SQLite does not nest BEGIN.
  void Begin() {
    if (autoSave_) Run("BEGIN IMMEDIATE");
  }
  void Commit() {
    if (autoSave_) Run("COMMIT");
  }
  sqlite3* db() { return db_; }

 private:
  sqlite3* db_ = nullptr;
  bool autoSave_;
};

// Swaps apostrophes for backticks so that none ends the literal early: it's becomes 'it`s'. The
// text is therefore changed, not escaped.
std::string Quote(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c == '\'') c = '`';
  return "'" + out + "'";
}

// The association of player and key, through the store's two selects.
long long DirectAssociation(Direct& d, int player, const std::string& key) {
  // Run reads column 0 by default, so this relies on the ID being the first column of both tables.
  long long pref = d.Run("Select * from Pref where Title=" + Quote(key));
  return d.Run("Select * from PlayerPref where PlayerID=" + std::to_string(player) +
               " and PrefID=" + std::to_string(pref));
}

void DirectSetInt(benchmark::State& state) {
  Fixture f;
  Direct d(f.File(), state.range(0) != 0);
  int i = 0;
  for (auto _ : state) {
    // Groups the two selects, the delete and the insert into one commit when auto-save is on.
    d.Begin();
    const std::string a = std::to_string(DirectAssociation(d, f.player(), "lives"));
    // A single value lives at Seq 0, so replacing it means deleting that row and inserting a new
    // one.
    d.Run("Delete from PlayerPrefValue where PlayerPrefID=" + a + " and Seq=0");
    d.Run("Insert into PlayerPrefValue (PlayerPrefID, Seq, IntVal) values (" + a + ",0," +
          std::to_string(++i) + ")");
    d.Commit();
  }
  state.SetItemsProcessed(state.iterations());
}

void DirectGetInt(benchmark::State& state) {
  Fixture f;
  Direct d(f.File(), state.range(0) != 0);
  for (auto _ : state) {
    // Reads go without Begin and Commit: with auto-save on, each select is its own implicit
    // transaction; with it off, they run inside the one already open.
    long long a = DirectAssociation(d, f.player(), "lives");
    benchmark::DoNotOptimize(
        d.Run("Select * from PlayerPrefValue where PlayerPrefID=" + std::to_string(a) + " Order By Seq", 3));
  }
  state.SetItemsProcessed(state.iterations());
}

void DirectSetArray(benchmark::State& state) {
  Fixture f;
  Direct d(f.File(), state.range(0) != 0);
  int i = 0;
  for (auto _ : state) {
    d.Begin();
    const std::string a = std::to_string(DirectAssociation(d, f.player(), "scores"));
    // Clears the old rows whatever their number before 16 inserts. With the two selects that makes
    // 19 statements compiled per pass, plus BEGIN and COMMIT with auto-save on.
    d.Run("Delete from PlayerPrefValue where PlayerPrefID=" + a);
    for (int seq = 0; seq < kArray; ++seq)
      d.Run("Insert into PlayerPrefValue (PlayerPrefID, Seq, IntVal) values (" + a + "," +
            std::to_string(seq) + "," + std::to_string(++i) + ")");
    d.Commit();
  }
  state.SetItemsProcessed(state.iterations());
}

void DirectGetArray(benchmark::State& state) {
  Fixture f;
  Direct d(f.File(), state.range(0) != 0);
  std::vector<long long> values;
  for (auto _ : state) {
    // clear keeps the capacity, so passes after the first do not allocate for the values again.
    values.clear();
    long long a = DirectAssociation(d, f.player(), "scores");
    // Column 3 of the full row is read as the value, so this depends on the table's column order;
    // the prepared version names IntVal instead.
    d.Run("Select * from PlayerPrefValue where PlayerPrefID=" + std::to_string(a) + " Order By Seq", 3,
          &values);
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations());
}

// ---- prepared statements: the floor ----------------------------------------

class Prepared {
 public:
  // Borrows the connection from Direct, and with it the journal settings and any open transaction.
  // The Direct must outlive this object, since the statements have to be finalized before the
  // connection closes.
  explicit Prepared(Direct& d) : db_(d.db()) {
    sqlite3_prepare_v2(db_, "Select ID from Pref where Title=?", -1, &pref_, nullptr);
    sqlite3_prepare_v2(db_, "Select ID from PlayerPref where PlayerID=? and PrefID=?", -1, &assoc_, nullptr);
    sqlite3_prepare_v2(db_, "Delete from PlayerPrefValue where PlayerPrefID=? and Seq=?", -1, &delOne_, nullptr);
    sqlite3_prepare_v2(db_, "Delete from PlayerPrefValue where PlayerPrefID=?", -1, &delAll_, nullptr);
    sqlite3_prepare_v2(db_, "Insert into PlayerPrefValue (PlayerPrefID, Seq, IntVal) values (?,?,?)", -1,
                       &insert_, nullptr);
    sqlite3_prepare_v2(db_, "Select IntVal from PlayerPrefValue where PlayerPrefID=? Order By Seq", -1,
                       &values_, nullptr);
    sqlite3_prepare_v2(db_, "BEGIN IMMEDIATE", -1, &begin_, nullptr);
    sqlite3_prepare_v2(db_, "COMMIT", -1, &commit_, nullptr);
  }
  ~Prepared() {
    for (sqlite3_stmt* s : {pref_, assoc_, delOne_, delAll_, insert_, values_, begin_, commit_})
      sqlite3_finalize(s);
  }
  static long long Step(sqlite3_stmt* s, std::vector<long long>* all = nullptr) {
    long long first = -1;
    while (sqlite3_step(s) == SQLITE_ROW) {
      long long v = sqlite3_column_int64(s, 0);
      if (first < 0) first = v;
      if (all) all->push_back(v);
    }
    // Reset readies the statement for its next run and ends its hold on the database; the bound
    // values stay until they are bound again.
    sqlite3_reset(s);
    return first;
  }
  long long Association(int player, const char* key) {
    // SQLITE_STATIC means SQLite keeps the pointer without copying, so key must stay valid while
    // the statement can run. The callers pass string literals.
    sqlite3_bind_text(pref_, 1, key, -1, SQLITE_STATIC);
    // The first lookup's ID feeds the second, the same two steps as DirectAssociation.
    long long pref = Step(pref_);
    sqlite3_bind_int64(assoc_, 1, player);
    sqlite3_bind_int64(assoc_, 2, pref);
    return Step(assoc_);
  }
  sqlite3* db_;
  sqlite3_stmt *pref_ = nullptr, *assoc_ = nullptr, *delOne_ = nullptr, *delAll_ = nullptr,
               *insert_ = nullptr, *values_ = nullptr, *begin_ = nullptr, *commit_ = nullptr;
};

// Replaces count values under a key: 1 deletes the row at Seq 0, a larger count deletes the key's
// rows as a whole. New rows then go in at Seq 0 to count - 1.
void PreparedSet(benchmark::State& state, const char* key, int count) {
  Fixture f;
  const bool autoSave = state.range(0) != 0;
  Direct d(f.File(), autoSave);
  Prepared p(d);
  int i = 0;
  for (auto _ : state) {
    // Uses the prepared BEGIN rather than Direct's Begin, which would compile its text on every
    // pass.
    if (autoSave) Prepared::Step(p.begin_);
    long long a = p.Association(f.player(), key);
    sqlite3_stmt* del = count == 1 ? p.delOne_ : p.delAll_;
    sqlite3_bind_int64(del, 1, a);
    // The delete for a whole key has a single parameter, so Seq is bound for the one-row delete
    // alone.
    if (count == 1) sqlite3_bind_int(del, 2, 0);
    Prepared::Step(del);
    for (int seq = 0; seq < count; ++seq) {
      sqlite3_bind_int64(p.insert_, 1, a);
      sqlite3_bind_int(p.insert_, 2, seq);
      sqlite3_bind_int(p.insert_, 3, ++i);
      Prepared::Step(p.insert_);
    }
    if (autoSave) Prepared::Step(p.commit_);
  }
  state.SetItemsProcessed(state.iterations());
}

void PreparedGet(benchmark::State& state, const char* key) {
  Fixture f;
  Direct d(f.File(), state.range(0) != 0);
  Prepared p(d);
  std::vector<long long> values;
  for (auto _ : state) {
    values.clear();
    // The association is looked up on each pass, so the figure covers three selects, like the
    // direct version.
    sqlite3_bind_int64(p.values_, 1, p.Association(f.player(), key));
    Prepared::Step(p.values_, &values);
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations());
}

// A registered benchmark takes just the state, so these wrappers fix the key and the count.
void PreparedSetInt(benchmark::State& s) { PreparedSet(s, "lives", 1); }
void PreparedGetInt(benchmark::State& s) { PreparedGet(s, "lives"); }
void PreparedSetArray(benchmark::State& s) { PreparedSet(s, "scores", kArray); }
void PreparedGetArray(benchmark::State& s) { PreparedGet(s, "scores"); }

}  // namespace

// Wall-clock rates: a commit's file writes count as time spent.
#define PREFS_BENCH(fn) BENCHMARK(fn)->ArgName("autosave")->Arg(1)->Arg(0)->UseRealTime()
// Registered by operation, with store, direct and prepared in turn, so the figures to compare
// stand together in the output. Each line gives two runs, auto-save on first.
PREFS_BENCH(StoreSetInt);
PREFS_BENCH(DirectSetInt);
PREFS_BENCH(PreparedSetInt);
PREFS_BENCH(StoreGetInt);
PREFS_BENCH(DirectGetInt);
PREFS_BENCH(PreparedGetInt);
PREFS_BENCH(StoreSetArray);
PREFS_BENCH(DirectSetArray);
PREFS_BENCH(PreparedSetArray);
PREFS_BENCH(StoreGetArray);
PREFS_BENCH(DirectGetArray);
PREFS_BENCH(PreparedGetArray);

BENCHMARK_MAIN();
