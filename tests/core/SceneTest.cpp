// Scene files, templates, copies, data assets and their errors.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/DataAsset.h"
#include "engine/core/FieldIO.h"
#include "engine/core/JsonFileCache.h"
#include "engine/core/Paths.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneLoader.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using testing_support::TempDir;
using testing_support::TestWorld;

namespace {

class Mover : public Component {
 public:
  // The defaults here matter: a member that the JSON leaves out keeps the value the component was
  // built with.
  float speed = 1;
  int count = 0;
  std::string label;
  vec3 offset{0.f};
  Color tint;
  Ref<SceneObject> target;
  Ref<Mover> buddy;
  std::vector<int> steps;
  // Not declared in Fields, so neither a scene file nor a copy carries it; it tells what this very
  // instance saw when it woke.
  bool awakeSawTarget = false;
  void Fields(FieldVisitor& v) override {
    v("speed", speed);
    v("count", count);
    v("label", label);
    v("offset", offset);
    v("tint", tint);
    v("target", target);
    v("buddy", buddy);
    v("steps", steps);
  }
  // A target that is set here proves that references are resolved before Awake runs, not merely by
  // the time loading returns.
  void Awake() override { awakeSawTarget = static_cast<bool>(target); }
};

// Fields a direct copy must treat as the written form does: a rotation read
// back normalised, a value set through a setter, a list of references.
class Odd : public Component {
 public:
  quat turn{1, 0, 0, 0};
  float size = 1;
  std::vector<Ref<SceneObject>> marks;
  // Counts visits of Fields. It is not a declared field, so a copy starts again from 0 and shows
  // how often its own Fields ran.
  float setCount = 0;
  float scaled() const { return size * 2; }
  void Fields(FieldVisitor& v) override {
    v("turn", turn);
    v("marks", marks);
    // The visitor sees a local, not the member: when writing, size 0.3 goes out as 0.6; when
    // reading, the visitor replaces the local and the next step halves it back into size. A copier
    // that only moved declared members by address would miss this last step.
    float twice = scaled();
    v("twice", twice);
    size = twice / 2;
    ++setCount;
  }
};

class Settings : public DataAsset {
 public:
  // Tests compare against these defaults, both in the written JSON and where a file names only
  // some of the fields.
  int volume = 5;
  float gain = 0.5f;
  std::string title = "x";
  void Fields(FieldVisitor& v) override {
    v("volume", volume);
    v("gain", gain);
    v("title", title);
  }
};

// Gives each test an empty content folder of its own. The registries and the content path are
// shared by the whole process, so the path must be put back after each test, while the
// registrations are simply repeated before the next one.
struct SceneFiles : ::testing::Test {
  TempDir content;
  void SetUp() override {
    ComponentRegistry::Global().Add<Mover>("Mover");
    ComponentRegistry::Global().Add<Odd>("Odd");
    DataAssetRegistry::Global().Add<Settings>("Tests.Settings");
    Paths::SetContentDir(content.path());
    std::filesystem::create_directories(content.path() / "scenes");
  }
  // Runs before the members are destroyed, so the content path has left the temporary folder by
  // the time that folder's owner goes away.
  void TearDown() override { Paths::SetContentDir(ZANDREL_CONTENT_DIR); }
  void Write(const std::string& rel, const std::string& text) {
    // An output stream does not create missing folders, so they are made first. The stream in the
    // next statement is a temporary: it closes at the end of that statement, and the text is on
    // disk when Write returns.
    std::filesystem::create_directories((content.path() / rel).parent_path());
    std::ofstream(content.path() / rel) << text;
  }
};

TEST_F(SceneFiles, LoadsObjectsFieldsAndReferencesBeforeAwake) {
  // The target is a path of names starting at a root object, while the buddy is an id marked with
  // #. The object with that id comes later in the file, so references can be resolved only after
  // the objects they name have been built.
  Write("scenes/s.json", R"({"objects": [
    {"name": "Root", "tag": "Player", "layer": 3,
     "transform": {"position": [1, 2, 0], "rotation": [0, 0, 90]},
     "components": [{"type": "Mover", "speed": 2.5, "count": 3, "label": "hi",
                     "offset": [1, 0, 0], "tint": "#ff0000", "target": "Root/Arm/Hand",
                     "buddy": "#other", "steps": [1, 2, 3]}],
     "children": [{"name": "Arm", "children": [{"name": "Hand", "active": false}]}]},
    {"name": "Other", "id": "other", "components": [{"type": "Mover", "enabled": false}]}]})");
  TestWorld tw;
  tw->LoadSceneNow("s");
  SceneObject* root = tw->FindByName("Root");
  ASSERT_NE(root, nullptr);
  auto* m = root->GetComponent<Mover>();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(root->tag(), "Player");
  EXPECT_EQ(root->layer(), 3);
  EXPECT_FLOAT_EQ(m->speed, 2.5f);
  EXPECT_EQ(m->count, 3);
  EXPECT_EQ(m->label, "hi");
  EXPECT_EQ(m->tint, Color(1, 0, 0, 1));
  EXPECT_EQ(m->steps, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(m->awakeSawTarget);
  // Hand is inactive, yet both the reference and the lookup by name must reach it.
  EXPECT_EQ(m->target.get(), tw->FindByName("Hand"));
  EXPECT_FALSE(m->target->activeInHierarchy());
  ASSERT_TRUE(m->buddy);
  EXPECT_FALSE(m->buddy->enabled());
  // A turn of 90 degrees about z takes up from (0,1,0) to (-1,0,0).
  EXPECT_NEAR(root->transform().up().x, -1.f, 1e-5f);
}

TEST_F(SceneFiles, BrokenFilesAreClearErrorsNamingThePlace) {
  struct Case { const char* text; const char* expected; };
  const Case cases[] = {
      {R"({"objects": [ {"name": "A",]})", "not valid JSON"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})", "/A: unknown component type 'Nope'"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Mover", "sped": 1}]}]})",
       "/A: Mover: unknown field 'sped'"},
      {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Mover", "speed": "fast"}]}]}]})",
       "/A/B: Mover.speed: expected a number"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Mover", "target": "A/Missing"}]}]})",
       "/A: Mover: reference \"A/Missing\" names no object"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Mover", "buddy": "A/B"}], "children": [{"name": "B"}]}]})",
       "has no component of the needed type"},
      {R"({"objects": [{"name": "A", "layer": 40}]})", "/A: layer: expected a whole number from 0 to 31"},
      {R"({"objects": [{"name": "A", "colour": 1}]})", "/A: unknown key 'colour'"},
  };
  for (const auto& c : cases) {
    // Each case overwrites the same file, often within moments of the last, so the loader must
    // also notice that the content has changed.
    Write("scenes/bad.json", c.text);
    TestWorld tw;
    // Only ContentError is caught: an exception of another type leaves the loop and fails the
    // test, and so does a load that succeeds.
    try {
      tw->LoadSceneNow("bad");
      ADD_FAILURE() << "loaded: " << c.text;
    } catch (const ContentError& e) {
      const std::string msg = e.what();
      EXPECT_NE(msg.find("bad.json"), std::string::npos) << msg;
      EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
    }
    // The world is new for each case, so a count other than zero can come only from the failed
    // load.
    EXPECT_EQ(tw->ObjectCount(), 0u) << "half-built objects left behind for " << c.text;
  }
}

// The parsed-file cache gives a changed file's new content, whatever the
// change, and reads or parses no more than it must. "old" is a modification
// time an hour back, "fresh" one just now, "same" the first write's time.
TEST_F(SceneFiles, TheFileCacheReadsAChangedFileAgain) {
  struct Case {
    // A null second text leaves the file as the first write made it. The last two members are the
    // expected growth of the cache's counters during the second read, not totals.
    const char* name;
    const char* first;
    const char* firstTime;
    const char* second;
    const char* secondTime;
    long reads, parses;  // for the second read
  };
  // A matching size and an old time are enough to skip the read. A grown file shows by its size, 8
  // bytes against 9, even at the same time. A fresh time proves nothing, as a second write may
  // carry the same one, so the bytes are read again; if they equal the earlier bytes, the parse is
  // still spared.
  const Case cases[] = {
      {"old, unchanged: trusted", R"({"v": 1})", "old", nullptr, nullptr, 0, 0},
      {"old, grown, same time", R"({"v": 1})", "old", R"({"v": 12})", "same", 1, 1},
      {"old, rewritten at a new time", R"({"v": 1})", "old", R"({"v": 2})", "fresh", 1, 1},
      {"fresh, same size and time", R"({"v": 1})", "fresh", R"({"v": 2})", "same", 1, 1},
      {"fresh, same bytes again", R"({"v": 1})", "fresh", R"({"v": 1})", "same", 1, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A file name for each case keeps one case's cache entry from answering for another.
    const auto file = content.path() / ("cached" + std::to_string(n++) + ".json");
    auto write = [&](const char* text, const char* when, std::filesystem::file_time_type same) {
      // The text goes first and the time is set afterwards, because writing itself changes the
      // modification time. The last argument matters only for "same"; the first write of a case
      // never uses that word and can pass an empty value.
      std::ofstream(file, std::ios::trunc) << text;
      const auto now = std::filesystem::file_time_type::clock::now();
      const std::string w = when;
      std::filesystem::last_write_time(file, w == "old" ? now - std::chrono::hours(1) : w == "same" ? same : now);
    };
    write(c.first, c.firstTime, {});
    // Read back from the file, so that "same" repeats the time as the file system stored it.
    const auto firstTime = std::filesystem::last_write_time(file);
    const Json first = *JsonFileCache::Read(file);
    EXPECT_EQ(first, Json::parse(c.first)) << c.name;
    if (c.second) write(c.second, c.secondTime, firstTime);
    // The counters run on across cases, so only the difference around the second read is
    // meaningful.
    const auto before = JsonFileCache::counts();
    const Json second = *JsonFileCache::Read(file);
    const auto after = JsonFileCache::counts();
    EXPECT_EQ(second, Json::parse(c.second ? c.second : c.first)) << c.name;
    EXPECT_EQ(after.reads - before.reads, c.reads) << c.name;
    EXPECT_EQ(after.parses - before.parses, c.parses) << c.name;
  }
  // A file gone bad, or gone, is still an error naming it.
  Write("bad.json", "{\"v\": ");
  try {
    JsonFileCache::Read(content.path() / "bad.json");
    ADD_FAILURE() << "read a broken file";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("bad.json: not valid JSON"), std::string::npos) << e.what();
  }
  // This file was read in the first case with an hour-old time, the kind of entry that is answered
  // without a read. Once the file is gone, the kept content must not be returned.
  std::filesystem::remove(content.path() / "cached0.json");
  EXPECT_THROW(JsonFileCache::Read(content.path() / "cached0.json"), ContentError);
}

// Each case: a template file, a scene using it, the file the error must name
// and the place in it.
TEST_F(SceneFiles, AnErrorNamesTheFileThatHoldsTheBadValue) {
  struct Case {
    const char* tpl;
    const char* scene;
    const char* file;
    const char* expected;
  };
  // Wraps an empty object in the given number of objects, each holding the next as its child.
  // Depth 1 gives {"name": "N", "children": [{}]} inside the objects list.
  auto nested = [](int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += R"({"name": "N", "children": [)";
    s += "{}";
    for (int i = 0; i < depth; ++i) s += "]}";
    return R"({"objects": [)" + s + "]}";
  };
  // Each level of children adds two levels of JSON, an object and an array. Depth 70 thus makes 2
  // + 140 + 1 = 143 levels, below the JSON limit of 256 but above the 64 for children; depth 20000
  // passes the JSON limit. The strings are named because the cases keep pointers into them.
  const std::string deepObjects = nested(70), deepJson = nested(20000);
  const std::string longName = R"({"objects": [{"name": ")" + std::string(300, 'x') + R"("}]})";
  // The place uses the instance's name, /I, even when the bad value sits in the template, so the
  // file name is what tells the two apart. 1e300 fits a double and fails the range check of the
  // field, while 1e400 does not fit and is refused as JSON.
  const Case cases[] = {
      {R"({"name": "T", "components": [{"type": "Mover", "speed": "fast"}]})",
       R"({"objects": [{"name": "I", "template": "templates/T"}]})", "T.json", "/I: Mover.speed: expected a number"},
      {R"({"name": "T", "components": [{"type": "Mover"}]})",
       R"({"objects": [{"name": "I", "template": "templates/T", "components": [{"type": "Mover", "count": 1.5}]}]})",
       "bad.json", "/I: Mover.count: expected a whole number"},
      {R"({"name": "T", "transform": {"position": [1, 2, 3]}, "children": [{"name": "C", "layer": 99}]})",
       R"({"objects": [{"name": "I", "template": "templates/T", "transform": {"scale": [1, 1, 1]}}]})", "T.json",
       "/I/C: layer: expected a whole number from 0 to 31"},
      {R"({"name": "T", "transform": {"position": [1, 2, 3]}})",
       R"({"objects": [{"name": "I", "template": "templates/T", "transform": {"position": [1, 1e300, 1]}}]})",
       "bad.json", "/I: transform.position: expected a number from -1e6 to 1e6"},
      {R"({"name": "T"})", R"({"objects": [{"name": "I", "template": "/etc/passwd"}]})", "bad.json",
       "/I: template: expected a file name inside content/"},
      {R"({"name": "T"})", R"({"objects": [{"name": "I", "transform": {"position": [1, 1e400, 1]}}]})", "bad.json",
       "not valid JSON"},
      {R"({"name": "T"})", deepObjects.c_str(), "bad.json", "children nest more than 64 levels deep"},
      {R"({"name": "T"})", deepJson.c_str(), "bad.json", "nested more than 256 levels deep"},
      {R"({"name": "T"})", longName.c_str(), "bad.json", "name: longer than 255 characters"},
      {R"({"name": "T"})", R"({"objects": [{"name": "A", "components": [{"type": "Mover", "target": {"$local": 9}}]}]})",
       "bad.json", "/A: Mover.target: expected a reference"},
  };
  for (const auto& c : cases) {
    Write("templates/T.json", c.tpl);
    Write("scenes/bad.json", c.scene);
    TestWorld tw;
    try {
      tw->LoadSceneNow("bad");
      // The deepest scene is over half a million characters long, so the output is cut; the
      // message is shortened below for the same reason.
      ADD_FAILURE() << "loaded: " << std::string(c.scene).substr(0, 200);
    } catch (const ContentError& e) {
      const std::string msg = std::string(e.what()).substr(0, 400);
      // The colon ties the match to the file the message names as the source, not to a mere
      // mention of it.
      EXPECT_NE(msg.find(std::string(c.file) + ": "), std::string::npos) << msg;
      EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
    }
    EXPECT_EQ(tw->ObjectCount(), 0u) << "half-built objects left behind";
  }
}

TEST_F(SceneFiles, CopiesPointInsideThemselvesAndOutsideAsBefore) {
  Write("scenes/s.json", R"({"objects": [
    {"name": "Outside"},
    {"name": "Tpl", "components": [{"type": "Mover", "target": "Tpl/Child", "buddy": "Tpl"}],
     "children": [{"name": "Child", "components": [{"type": "Mover", "target": "Outside"}]}]}]})");
  TestWorld tw;
  tw->LoadSceneNow("s");
  SceneObject& original = *tw->FindByName("Tpl");
  SceneObject& copy = tw->Instantiate(original, vec3(5, 0, 0), quat(1, 0, 0, 0));
  auto* m = copy.GetComponent<Mover>();
  EXPECT_EQ(copy.name(), "Tpl(Clone)");
  // The original's reference was written as Tpl/Child, but the copy's root is now called
  // Tpl(Clone). The reference follows the matching object inside the copy, not the old path.
  EXPECT_EQ(m->target.get(), copy.FindInHierarchy("Child"));
  EXPECT_EQ(m->buddy.get(), m);
  // Outside is not part of what was copied, so the copied child goes on pointing at the same
  // object as the original child.
  EXPECT_EQ(copy.FindInHierarchy("Child")->GetComponent<Mover>()->target.get(), tw->FindByName("Outside"));
  EXPECT_FLOAT_EQ(copy.transform().position().x, 5.f);
}

TEST_F(SceneFiles, ADirectCopyIsTheCopyThroughTheWrittenFormOrTheSameError) {
  TestWorld tw;
  SceneObject& outside = tw->CreateObject("Outside");
  SceneObject& original = tw->CreateObject("Tpl");
  SceneObject& child = tw->CreateObject("Child", &original.transform());
  auto& odd = child.AddComponent<Odd>();
  // One entry of each kind: the copied root, an object outside the copy, none, and the component's
  // own object. Indexes 0 and 3 must move to the copy, 1 must stay, and 2 must add no outside
  // reference.
  odd.marks = {&original, &outside, nullptr, &child};
  odd.size = 0.3f;
  // The length is about 1.005, so a copier that took the bits over without normalising would
  // differ from the written form.
  original.transform().SetLocalRotation(quat(0.5f, 0.5f, 0.5f, 0.51f));  // off unit length
  struct Case {
    const char* what;
    quat turn;
    float size;
    const char* error;  // null: copies
  };
  // The declared value is twice the size: 6e5 is within the limit itself, but 1.2e6 is not. The
  // tiny case gives 2e-31, which lies between the limits named in the message and is still
  // refused, so the direct copy has to share that rule as well.
  const Case cases[] = {
      {"an off-unit rotation", quat(2, 0.1f, 0, 0), 0.3f, nullptr},
      {"a tiny number", quat(1, 0, 0, 0), 1e-31f, "Odd.twice: expected a number from -1e6 to 1e6"},
      {"a huge number", quat(1, 0, 0, 0), 6e5f, "Odd.twice: expected a number from -1e6 to 1e6"},
      {"no rotation", quat(0, 0, 0, 0), 1, "Odd.turn: expected a rotation of length more than zero"},
  };
  SceneLoader loader(tw.world());
  for (const Case& c : cases) {
    odd.turn = c.turn;
    odd.size = c.size;
    if (c.error) {
      // If a copy wrongly succeeds, its string stays empty and the checks below fail. Comparing
      // the two whole messages extends the check of the expected text to the written form.
      std::string direct, written;
      try { loader.Copy(original, nullptr); } catch (const ContentError& e) { direct = e.what(); }
      try { loader.CopyThroughJson(original, nullptr); } catch (const ContentError& e) { written = e.what(); }
      EXPECT_NE(direct.find(c.error), std::string::npos) << c.what << ": " << direct;
      EXPECT_EQ(direct, written) << c.what;
      continue;
    }
    SceneObject& a = loader.Copy(original, &outside.transform());
    SceneObject& b = loader.CopyThroughJson(original, &outside.transform());
    auto* copied = a.FindInHierarchy("Child")->GetComponent<Odd>();
    // Checked before anything is serialised, since any further visit of the copy's Fields would
    // raise the count.
    EXPECT_EQ(copied->setCount, 1) << c.what << ": the setter runs once on the copy";
    // Serialize puts references that leave the copied tree into these lists, so equal JSON alone
    // would not show that both copies point at the same outside object; the lists are compared
    // too.
    std::vector<RefBase> ra, rb;
    EXPECT_EQ(SceneLoader::Serialize(a, ra).dump(), SceneLoader::Serialize(b, rb).dump()) << c.what;
    ASSERT_EQ(ra.size(), 1u) << c.what;  // Outside; the rest point inside
    EXPECT_EQ(ra[0].GetObject(), rb[0].GetObject());
    EXPECT_EQ(copied->marks[0].get(), &a) << c.what;
    EXPECT_EQ(copied->marks[3].get(), a.FindInHierarchy("Child")) << c.what;
    tw->DestroyImmediate(a);
    tw->DestroyImmediate(b);
  }
  // An error below the root names the copy and the place as the written form does.
  odd.turn = quat(1, 0, 0, 0);
  // The last case left a zero rotation, which would fail first and hide the error this part is
  // after.
  odd.size = 0.3f;
  SceneObject& grandchild = tw->CreateObject("Grandchild", &child.transform());
  // SetName takes a name of 300 characters, but reading one back allows 255, so the copy fails two
  // levels down, after its upper objects have been dealt with.
  grandchild.SetName(std::string(300, 'g'));
  std::string direct, written;
  try { loader.Copy(original, nullptr); } catch (const ContentError& e) { direct = e.what(); }
  try { loader.CopyThroughJson(original, nullptr); } catch (const ContentError& e) { written = e.what(); }
  EXPECT_NE(direct.find("copy of /Tpl: /Tpl/Child/ggg"), std::string::npos) << direct;
  EXPECT_EQ(direct, written);
  tw->DestroyImmediate(grandchild);
  // The two roots are Outside and Tpl. The failing copies were asked for without a parent, so a
  // leftover would show up here as a third root.
  EXPECT_EQ(tw->RootObjects().size(), 2u) << "a failed copy leaves nothing behind";
}

namespace {
// Holds what a copy's field copier keeps for a while: a shared asset and a list.
class Holder : public Component {
 public:
  // The use count of this pointer shows whether a copier still holds on to a value after the copy
  // is done.
  std::shared_ptr<DataAsset> asset;
  std::vector<std::string> words;
  void Fields(FieldVisitor& v) override {
    v("asset", asset);
    v("words", words);
  }
};
// Its copy copies `what` while it wakes: a copy made inside another.
class CopiesOnAwake : public Component {
 public:
  Ref<SceneObject> what;
  // Not a declared field, so a copy starts with null here and sets it only if its own Awake makes
  // an object.
  SceneObject* made = nullptr;
  void Fields(FieldVisitor& v) override { v("what", what); }
  void Awake() override {
    // The name test keeps an original from copying anything when it wakes. It also needs the
    // copy's name and its reference to be in place before Awake. A itself has no such component,
    // so the nesting ends after one level.
    if (what && gameObject().name().ends_with("(Clone)")) made = &world().Instantiate(*what);
  }
};
}  // namespace

// Copies one after another and one inside another each get every field, and
// nothing of a copy's values outlives it.
TEST_F(SceneFiles, CopiesInTurnAndInsideEachOtherHoldOnlyTheirOwnValues) {
  ComponentRegistry::Global().Add<Holder>("Tests.Holder");
  ComponentRegistry::Global().Add<CopiesOnAwake>("Tests.CopiesOnAwake");
  TestWorld tw;
  Write("s.asset", R"({"type": "Tests.Settings"})");
  std::shared_ptr<DataAsset> asset = Resources::SharedAsset("s");  // the library keeps one too
  SceneObject& a = tw->CreateObject("A");
  auto& held = a.AddComponent<Holder>();
  held.asset = asset;
  held.words = {"one", "two", "three"};
  SceneObject& b = tw->CreateObject("B");
  b.AddComponent<Holder>().words = {"four"};
  SceneObject& n = tw->CreateObject("N");
  n.AddComponent<CopiesOnAwake>().what = &a;
  // Returns the words by value, so the comparisons work on a snapshot.
  auto wordsOf = [](SceneObject& o) { return o.GetComponent<Holder>()->words; };
  SceneObject& n2 = tw->Instantiate(n);  // copies A while it wakes
  SceneObject* inner = n2.GetComponent<CopiesOnAwake>()->made;
  ASSERT_NE(inner, nullptr);
  // A lies outside N, so the outer copy keeps pointing at the original even though a copy of A was
  // made meanwhile.
  EXPECT_EQ(n2.GetComponent<CopiesOnAwake>()->what.get(), &a);
  EXPECT_EQ(wordsOf(*inner), held.words);
  EXPECT_EQ(inner->GetComponent<Holder>()->asset, asset);
  EXPECT_EQ(asset.use_count(), 4) << "the library's, the test's, A's and the inner copy's";
  SceneObject& b2 = tw->Instantiate(b);
  EXPECT_EQ(wordsOf(b2), std::vector<std::string>{"four"});
  // B holds no asset, and its copy follows one that did: a value left over from the earlier copy
  // would appear here.
  EXPECT_EQ(b2.GetComponent<Holder>()->asset, nullptr);
  SceneObject& a2 = tw->Instantiate(a);
  EXPECT_EQ(wordsOf(a2), held.words);
  EXPECT_EQ(asset.use_count(), 5);
  tw->DestroyImmediate(a2);
  tw->DestroyImmediate(*inner);
  // Both copies gave up their share at once, without a step of the world. What remains is the
  // library's, the test's and A's.
  EXPECT_EQ(asset.use_count(), 3);
}

TEST_F(SceneFiles, TemplatesInNaturalOrderWithPathsFromTheirRoot) {
  // Plain string order would put Level10 before Level2, as '1' sorts before '2'; the result has to
  // be by number.
  Write("Levels/Level10.json", R"({"name": "L10"})");
  // Paths inside a template start below its root, so the child is plain Goal and not L2/Goal. It
  // must still resolve once the copy hangs under another parent.
  Write("Levels/Level2.json", R"({"name": "L2", "components": [{"type": "Mover", "target": "Goal"}],
                                   "children": [{"name": "Goal"}]})");
  const auto templates = Resources::LoadAll("Levels");
  ASSERT_EQ(templates.size(), 2u);
  // The template is named after its file; the L2 in the JSON is the name of the object.
  EXPECT_EQ(templates[0]->name, "Level2");
  TestWorld tw;
  auto& parent = tw->CreateObject("Holder");
  SceneObject& level = tw->Instantiate(*templates[0], &parent.transform());
  EXPECT_EQ(level.transform().parent(), &parent.transform());
  EXPECT_EQ(level.GetComponent<Mover>()->target.get(), level.FindInHierarchy("Goal"));
}

TEST_F(SceneFiles, DataAssetJsonOverwritesOnlyTheNamedFields) {
  Settings s;
  s.SetName("audio");
  s.volume = 9;
  // The asset's own name is not among the written fields, and the keys come out in alphabetical
  // order, not in the order in which Fields declares them.
  EXPECT_EQ(s.ToJson(), R"({"gain":0.5,"title":"x","volume":9})");
  s.FromJson(R"({"title": "loud"})");
  EXPECT_EQ(s.volume, 9);
  EXPECT_EQ(s.title, "loud");
  EXPECT_THROW(s.FromJson(R"({"volume": "high"})"), ContentError);
  Write("Settings/a.asset", R"({"type": "Tests.Settings", "volume": 1})");
  Write("Other/b.asset", R"({"type": "Tests.Settings", "volume": 2})");
  EXPECT_EQ(Resources::LoadAssets<Settings>("Settings").size(), 1u);
  // An empty folder name covers the whole content folder, including its subfolders.
  const auto all = Resources::LoadAssets<Settings>("");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->name(), "b");  // Other/ before Settings/
  EXPECT_EQ(all[1]->volume, 1);
}

// A template's later copies follow what the build of its first copy did.
// Each case changes something between two copies: the second must equal a
// copy built from the JSON then (or fail with the same error), and the
// template is built from its JSON again only when the change calls for it.
TEST_F(SceneFiles, LaterCopiesOfATemplateEqualItsJsonWhateverChangedBetween) {
  // Tip is a path below the piece's root, and the dot names the root itself.
  const std::string piece = R"({"name": "Piece", "tag": "Wall", "layer": 3, "transform": {"rotation": [0, 90, 0]},
    "components": [{"type": "Mover", "speed": 2, "target": "Tip", "buddy": "."}],
    "children": [{"name": "Tip", "active": false, "components": [{"type": "Mover", "enabled": false}]}]})";
  // Mixes the ways of naming an object: # for an id, including ids that come later in the file; a
  // plain path from the template's root; and a leading slash for an object in the world outside
  // it. A and B share one piece but override it differently, and C carries a negative zero in its
  // scale.
  const std::string level = R"({"name": "L", "id": "root", "components": [{"type": "Mover", "target": "#extra"}],
    "children": [
     {"name": "A", "template": "templates/Piece", "transform": {"position": [1, 2, 3]},
      "components": [{"type": "Mover", "target": "/Outside", "label": "a"}]},
     {"name": "B", "template": "templates/Piece", "children": [{"name": "Extra", "id": "extra",
      "components": [{"type": "Odd", "turn": [10, 20, 30], "marks": ["#c", "Tip", "/Outside", null]}]}]},
     {"name": "C", "id": "c", "transform": {"scale": [-0.0, 1, 2], "rotation": [0, 0, 0.6, 0.8]},
      "components": [{"type": "Mover", "target": "B", "steps": [1, 2]}]}]})";
  enum class Change { kNone, kPieceRewritten, kJsonInMemory, kZeroOfOtherSign, kOtherContentFolder, kOutsideGone, kPieceGone };
  struct Case {
    const char* what;
    Change change;
    // A count of 1 means the second copy reused the plan or failed before a new one was made; 2
    // means it had to be planned afresh.
    long plans;         // made over both copies
    const char* error;  // of the second copy, both ways; null: it copies
  };
  // A lost Outside changes the world and not the template, so the plan stands and only resolving
  // the reference fails. A missing piece stops the second build before it can count as a plan.
  const Case cases[] = {
      {"nothing", Change::kNone, 1, nullptr},
      {"a piece's file rewritten", Change::kPieceRewritten, 2, nullptr},
      {"the template's JSON changed in memory", Change::kJsonInMemory, 2, nullptr},
      {"a zero of the other sign", Change::kZeroOfOtherSign, 2, nullptr},
      {"another content folder", Change::kOtherContentFolder, 2, nullptr},
      {"an object it names gone", Change::kOutsideGone, 1, "reference \"/Outside\" names no object"},
      {"a piece's file gone", Change::kPieceGone, 1, "Piece.json: cannot open the file"},
  };
  // Takes the root folder as an argument, unlike the fixture's Write, because one case has to fill
  // a second content folder.
  auto write = [](const std::filesystem::path& root, const std::string& rel, const std::string& text) {
    std::filesystem::create_directories((root / rel).parent_path());
    std::ofstream(root / rel) << text;
  };
  int n = 0;
  for (const Case& c : cases) {
    // Folders of its own for each case keep a rewritten or removed piece from affecting the cases
    // that follow.
    const auto dir = content.path() / ("case" + std::to_string(n)), other = content.path() / ("other" + std::to_string(n));
    ++n;
    write(dir, "templates/Piece.json", piece);
    write(dir, "Levels/L.json", level);
    // Set on every round, which also undoes the switch made by the case with another content
    // folder.
    Paths::SetContentDir(dir);
    TestWorld tw;
    SceneObject& outside = tw->CreateObject("Outside");
    SceneObject& holder = tw->CreateObject("Holder");
    SceneLoader loader(tw.world());
    Template t = SceneLoader::LoadTemplate(dir / "Levels/L.json");
    // Taken before the first copy, so the plan for that copy is part of the expected count.
    const long before = SceneLoader::TemplatePlansMade();
    loader.Instantiate(t, &holder.transform());
    switch (c.change) {
      case Change::kNone: break;
      case Change::kPieceRewritten:
        // The replacement is as long as the text it replaces, 10 characters, so the file's size
        // does not give the change away.
        write(dir, "templates/Piece.json", std::string(piece).replace(piece.find("\"layer\": 3"), 10, "\"layer\": 4"));
        break;
      case Change::kJsonInMemory: t.json["children"][0]["transform"]["position"] = {4, 5, 6}; break;
      // -0.0 and 0.0 compare equal as numbers, so noticing this change takes more than comparing
      // the JSON values with ==.
      case Change::kZeroOfOtherSign: t.json["children"][2]["transform"]["scale"][0] = 0.0; break;
      case Change::kOtherContentFolder:
        // The template stays the same; only the place where its piece is looked up moves, and the
        // piece found there has speed 7.
        write(other, "templates/Piece.json", std::string(piece).replace(piece.find("\"speed\": 2"), 10, "\"speed\": 7"));
        Paths::SetContentDir(other);
        break;
      case Change::kOutsideGone: tw->DestroyImmediate(outside); break;
      case Change::kPieceGone: std::filesystem::remove(dir / "templates/Piece.json"); break;
    }
    SceneObject *second = nullptr, *fromJson = nullptr;
    std::string secondError, jsonError;
    // Both ways are tried in the same state of files and world, and neither error stops the other
    // attempt, so results and messages can be compared side by side.
    try { second = &loader.Instantiate(t, &holder.transform()); } catch (const ContentError& e) { secondError = e.what(); }
    try { fromJson = &loader.InstantiateThroughJson(t, &holder.transform()); } catch (const ContentError& e) { jsonError = e.what(); }
    // The copy through JSON has run by now as well, so this also shows that it adds no plan to the
    // count.
    EXPECT_EQ(SceneLoader::TemplatePlansMade() - before, c.plans) << c.what;
    EXPECT_EQ(secondError, jsonError) << c.what;
    if (c.error) {
      EXPECT_NE(secondError.find(c.error), std::string::npos) << c.what << ": " << secondError;
      // The one child is the first copy, made before the change.
      EXPECT_EQ(holder.transform().children().size(), 1u) << c.what << ": a failed copy leaves nothing behind";
      continue;
    }
    ASSERT_TRUE(second && fromJson) << c.what << ": " << secondError;
    std::vector<RefBase> ra, rb;
    const Json a = SceneLoader::Serialize(*second, ra), b = SceneLoader::Serialize(*fromJson, rb);
    EXPECT_EQ(a.dump(), b.dump()) << c.what;
    ASSERT_EQ(ra.size(), rb.size()) << c.what;
    // The outside references must match in order too, not just in number.
    for (size_t i = 0; i < ra.size(); ++i) EXPECT_EQ(ra[i].GetObject(), rb[i].GetObject()) << c.what;
    EXPECT_EQ(ra.size(), 2u) << c.what << ": Outside, from A's Mover and from Extra's marks";
    // What each change changed, seen in the copy that followed it.
    const Json& pieceA = a["children"][0];
    EXPECT_EQ(pieceA["layer"], c.change == Change::kPieceRewritten ? 4 : 3) << c.what;
    // The level overrides the target and label of A's Mover but not its speed, so this value still
    // comes from the piece's file.
    EXPECT_EQ(pieceA["components"][0]["speed"], c.change == Change::kOtherContentFolder ? 7.0 : 2.0) << c.what;
    EXPECT_EQ(pieceA["transform"]["position"][0], c.change == Change::kJsonInMemory ? 4.0 : 1.0) << c.what;
    // The sign bit is read because == cannot tell the two zeros apart.
    EXPECT_EQ(std::signbit(second->FindInHierarchy("C")->transform().localScale().x), c.change != Change::kZeroOfOtherSign)
        << c.what;
    EXPECT_EQ(second->GetComponent<Mover>()->target.get(), second->FindInHierarchy("Extra")) << c.what;
  }
}

}  // namespace

namespace {
// A chain of three types plus one unrelated type. Base and Middle can be derived from, so a lookup
// by either must also accept the types below it; Leaf and Other are final, so an exact match is
// enough for them.
class Base : public Component {};
class Middle : public Base {};
class Leaf final : public Middle {};
class Other final : public Component {};
}  // namespace

// Lookups by a final type, a base type and the type itself agree on which
// component answers, first in order, in one object and through children.
TEST(ComponentLookup, FindsByExactFinalTypeAndByAnyBase) {
  TestWorld tw;
  SceneObject& o = tw->CreateObject("O");
  auto& middle = o.AddComponent<Middle>();
  auto& leaf = o.AddComponent<Leaf>();
  SceneObject& child = tw->CreateObject("Child", &o.transform());
  auto& other = child.AddComponent<Other>();
  auto& leaf2 = child.AddComponent<Leaf>();
  for (int ask = 0; ask < 2; ++ask) {  // the second time from the answers each component keeps
    SCOPED_TRACE(ask);
    // Both components on O are a Base; middle answers because it was added first.
    EXPECT_EQ(o.GetComponent<Base>(), &middle);
    EXPECT_EQ(o.GetComponent<Middle>(), &middle);
    EXPECT_EQ(o.GetComponent<Leaf>(), &leaf);
    EXPECT_EQ(static_cast<const SceneObject&>(o).GetComponent<const Leaf>(), &leaf);
    EXPECT_EQ(o.GetComponent<Other>(), nullptr);
    EXPECT_EQ(o.GetComponentInChildren<Other>(), &other);
    // The search starts at the object itself, so the child's own Leaf wins over the Middle on its
    // parent.
    EXPECT_EQ(child.GetComponentInParent<Middle>(), &leaf2);
    EXPECT_EQ(o.GetComponentsInChildren<Leaf>(), (std::vector<Leaf*>{&leaf, &leaf2}));
    // Middle and the two leaves count; Other derives directly from Component and does not.
    EXPECT_EQ(o.GetComponentsInChildren<Base>().size(), 3u);
  }
  // The lookups above have already been answered with middle. Once it is gone, the same questions
  // must move on to leaf and not repeat a kept answer.
  tw->Destroy(middle);
  tw.Step();
  EXPECT_EQ(o.GetComponent<Base>(), &leaf);
  EXPECT_EQ(o.GetComponent<Middle>(), &leaf);
  EXPECT_EQ(child.GetComponent<Base>(), &leaf2);
}

namespace {
// Declares "a", optionally "a" again, "enabled" as a field of its own, and
// `extra` numbered fields "f0", "f1", ...
struct Declared {
  bool twice = false, enabledField = false;
  int extra = 0;
  // Index 0 belongs to "a" and index i + 1 to the field numbered i, so extra may be at most 39.
  float values[40] = {};
  void Fields(FieldVisitor& v) {
    v("a", values[0]);
    if (twice) v("a", values[0]);
    // The value read goes into a local and is dropped; what counts is that the member was
    // declared.
    bool on = true;
    if (enabledField) v("enabled", on);
    // The strings are static so that the character pointers handed to the visitor stay valid after
    // Fields returns, when the reader is asked for unknown members.
    static const std::vector<std::string> names = [] {
      std::vector<std::string> n;
      for (int i = 0; i < 39; ++i) n.push_back("f" + std::to_string(i));
      return n;
    }();
    for (int i = 0; i < extra; ++i) v(names[i].c_str(), values[1 + i]);
  }
};
}  // namespace

// The first member no field declares, in the object's order, skipping the
// ignored keys, whatever the fields and how many read their member.
TEST(FieldReading, TheFirstUnknownMemberIsTheOneNoFieldDeclares) {
  struct Case {
    const char* json;
    bool twice, enabledField;
    int extra;
    const char* unknown;
  };
  // Counting reads against members is not enough. With "a" read twice, {"a": 1, "b": 2} has two
  // reads and two members, yet b is unknown. The last case repeats this at full size: 41 reads, 41
  // members, and f39 still undeclared.
  const Case cases[] = {
      {R"({})", false, false, 0, ""},
      {R"({"a": 1})", false, false, 0, ""},
      {R"({"a": 1, "type": "T", "enabled": true})", false, false, 0, ""},
      {R"({"a": 1, "b": 2})", false, false, 0, "b"},
      {R"({"a": 1, "b": 2, "enabled": false, "type": "T"})", false, false, 0, "b"},
      {R"({"enabled": false, "type": "T"})", false, false, 0, ""},
      {R"({"a": 1, "Z": 2, "b": 2})", false, false, 0, "Z"},
      {R"({"b": 2})", false, false, 0, "b"},
      // A field read twice counts once: the other member is still unknown.
      {R"({"a": 1, "b": 2})", true, false, 0, "b"},
      {R"({"a": 1})", true, false, 0, ""},
      // A field named like an ignored key reads that member.
      {R"({"a": 1, "enabled": true, "c": 0})", false, true, 0, "c"},
      {R"({"a": 1, "enabled": true})", false, true, 0, ""},
      // Declared fields the object lacks.
      {R"({"f3": 1, "g": 0})", false, false, 5, "g"},
      // More fields read than kept without an allocation.
      {R"({"a": 1, "f0": 1, "f1": 1, "f2": 1, "f3": 1, "f4": 1, "f5": 1, "f6": 1, "f7": 1, "f8": 1, "f9": 1,
           "f10": 1, "f11": 1, "f12": 1, "f13": 1, "f14": 1, "f15": 1, "f16": 1, "f17": 1, "f18": 1, "f19": 1,
           "f20": 1, "f21": 1, "f22": 1, "f23": 1, "f24": 1, "f25": 1, "f26": 1, "f27": 1, "f28": 1, "f29": 1,
           "f30": 1, "f31": 1, "f32": 1, "f33": 1, "f34": 1, "f35": 1, "f36": 1, "f37": 1, "f38": 1})",
       true, false, 39, ""},
      {R"({"a": 1, "f0": 1, "f1": 1, "f2": 1, "f3": 1, "f4": 1, "f5": 1, "f6": 1, "f7": 1, "f8": 1, "f9": 1,
           "f10": 1, "f11": 1, "f12": 1, "f13": 1, "f14": 1, "f15": 1, "f16": 1, "f17": 1, "f18": 1, "f19": 1,
           "f20": 1, "f21": 1, "f22": 1, "f23": 1, "f24": 1, "f25": 1, "f26": 1, "f27": 1, "f28": 1, "f29": 1,
           "f30": 1, "f31": 1, "f32": 1, "f33": 1, "f34": 1, "f35": 1, "f36": 1, "f37": 1, "f38": 1, "f39": 1})",
       true, false, 39, "f39"},
  };
  const std::set<std::string> ignore = {"type", "enabled"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const Json j = Json::parse(c.json);
    Declared d;
    d.twice = c.twice;
    d.enabledField = c.enabledField;
    d.extra = c.extra;
    NoRefContext ctx;
    JsonFieldReader reader(j, ctx);
    // Must come before the question below, since the reader learns which names are declared only
    // by being visited.
    d.Fields(reader);
    EXPECT_EQ(reader.FirstUnknown(ignore), c.unknown);
    EXPECT_EQ(reader.FirstUnknown(ignore), c.unknown);  // asking again gives the same
    // Where "a" is present its value is 1 in every case, so finding unknown members must not have
    // kept the field from being read, and an absent one keeps its 0.
    EXPECT_EQ(d.values[0], j.contains("a") ? 1.f : 0.f);
  }
}
