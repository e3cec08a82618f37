#include "engine/core/SceneLoader.h"

#include <algorithm>
#include <bit>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/FileIO.h"
#include "engine/core/FieldIO.h"
#include "engine/core/JsonFileCache.h"
#include "engine/core/JsonText.h"
#include "engine/core/Paths.h"
#include "engine/core/World.h"

namespace engine {

namespace {
const std::set<std::string> kObjectKeys = {"name", "tag",        "layer",    "active",  "id",
                                           "transform", "template", "components", "children"};
const std::set<std::string> kComponentKeys = {"type", "enabled"};
constexpr int kMaxTemplateDepth = 16;
// Far beyond any real scene; keeps the builder's recursion (and the
// searches over the built tree) well inside the stack.
constexpr int kMaxObjectDepth = 64;
// Names become parts of file paths and log lines.
constexpr size_t kMaxNameLength = 255;
}  // namespace

// A template's objects as its first copy was built from the JSON: the
// names, places and values the structure gave, the merged form of pieces
// from other templates, and the JSON each component reads its fields from.
// Later copies follow it instead of walking and merging the JSON again;
// fields and references are still read per copy, as the JSON would give.
struct TemplatePlan {
  struct Move {
    enum Kind : uint8_t { kPosition, kRotation, kScale } kind;
    vec3 v{0.f};
    quat q{1, 0, 0, 0};
  };
  struct Part {
    const ComponentType* type;
    const Json* json;
    std::string file;   // the file that holds it, for errors
    std::string where;  // object path and type, for errors
    int8_t enabled = -1;  // its "enabled", read and checked when recorded; -1: none
  };
  struct Step {  // one object, in the order they are built
    std::string name, path;
    int parent = -1;  // the step of the parent; -1: the copy's root
    int scope = -1;   // the step whose paths this object's references start from; -1: the copy's root
    std::optional<std::string> tag, id;
    std::optional<int> layer;
    std::optional<bool> active;
    std::vector<Move> transform;  // in the file's order
    std::vector<Part> components;
  };
  Json source;  // the template's JSON it was built from
  std::filesystem::path contentDir;
  std::vector<std::pair<std::filesystem::path, std::shared_ptr<const Json>>> files;  // templates it starts from
  std::vector<std::unique_ptr<Json>> merged;  // JSON the steps point into, besides `source`
  std::vector<Step> steps;
};

namespace {
// Equal to the bit: numbers of another kind or sign read differently.
bool SameJson(const Json& a, const Json& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Json::value_t::object: {
      if (a.size() != b.size()) return false;
      for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
        if (x.key() != y.key() || !SameJson(*x, *y)) return false;
      return true;
    }
    case Json::value_t::array: {
      if (a.size() != b.size()) return false;
      for (size_t i = 0; i < a.size(); ++i)
        if (!SameJson(a[i], b[i])) return false;
      return true;
    }
    case Json::value_t::number_float:
      return std::bit_cast<uint64_t>(a.get<double>()) == std::bit_cast<uint64_t>(b.get<double>());
    default:
      return a == b;
  }
}

// Plans by template file, for the life of the process, as the parsed files are.
struct PlanCache {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<const TemplatePlan>> byFile;
  long made = 0;
};
PlanCache& ThePlans() {
  static PlanCache c;
  return c;
}

// The plan made for this template, if it still holds: the same JSON, the
// same content folder, and every template it starts from unchanged on disk.
std::shared_ptr<const TemplatePlan> CurrentPlan(const Template& t) {
  std::shared_ptr<const TemplatePlan> plan;
  {
    PlanCache& cache = ThePlans();
    std::lock_guard lock(cache.mutex);
    auto it = cache.byFile.find(t.source.string());
    if (it == cache.byFile.end()) return nullptr;
    plan = it->second;
  }
  if (plan->contentDir != Paths::ContentDir() || !SameJson(plan->source, t.json)) return nullptr;
  try {
    for (auto& [file, doc] : plan->files)
      if (JsonFileCache::Read(file) != doc) return nullptr;
  } catch (const ContentError&) {
    return nullptr;  // built again from the JSON, which reports it
  }
  for (const TemplatePlan::Step& s : plan->steps)
    for (const TemplatePlan::Part& part : s.components)
      if (auto it = part.json->find("type"); it == part.json->end() || *it != part.type->name) return nullptr;
  return plan;
}

void KeepPlan(const Template& t, std::shared_ptr<const TemplatePlan> plan) {
  PlanCache& cache = ThePlans();
  std::lock_guard lock(cache.mutex);
  cache.byFile[t.source.string()] = std::move(plan);
  ++cache.made;
}
}  // namespace

namespace {
// Copiers keep their room between copies (a burst, a dot, a coin: each copy
// would otherwise allocate it again); a copy made inside another takes a
// second one. The values of a copy are let go when it ends, as before.
class CopierLease {
 public:
  CopierLease() = default;
  CopierLease(const CopierLease&) = delete;
  CopierLease& operator=(const CopierLease&) = delete;
  ~CopierLease() {
    if (!held_) return;
    held_->Release();
    Spare().push_back(std::move(held_));
  }
  FieldCopier& get() {
    if (!held_) {
      auto& spare = Spare();
      if (spare.empty()) {
        held_ = std::make_unique<FieldCopier>();
      } else {
        held_ = std::move(spare.back());
        spare.pop_back();
      }
    }
    return *held_;
  }

 private:
  static std::vector<std::unique_ptr<FieldCopier>>& Spare() {
    thread_local std::vector<std::unique_ptr<FieldCopier>> spare;
    return spare;
  }
  std::unique_ptr<FieldCopier> held_;
};
}  // namespace

// One load: objects are built first, references resolved after, and only
// then does anything wake, so Awake sees a complete tree.
struct SceneLoader::Build final : FieldContext {
  struct Scope {
    SceneObject* root = nullptr;        // null: the scene's roots
    std::vector<SceneObject*>* roots = nullptr;
    int step = -1;  // while recording a plan: the step of `root`
  };
  struct Pending {
    RefBase* ref;
    Json value;
    RefFinder finder;
    const char* typeName;
    std::string where;
    Scope scope;
    std::string file;
    // A reference of a copied object: what `value` would say, without JSON.
    enum class Copied : uint8_t { kNo, kLocal, kLocalComponent, kExternal } copied = Copied::kNo;
    size_t local = 0, component = 0;
    Object* external = nullptr;
  };

  World& world;
  std::string file;
  std::vector<SceneObject*> created;  // preorder
  std::vector<SceneObject*> roots;
  std::map<std::string, SceneObject*> ids;
  std::vector<Pending> pending;
  const std::vector<RefBase>* external = nullptr;
  std::string where;
  Scope scope;
  // Copying a live subtree: its objects in preorder, as `created` will hold their copies.
  std::vector<const SceneObject*> sources;
  std::vector<size_t> sourceParents;
  std::vector<RefBase> relayed;  // references written while copying, read back by their index
  CopierLease copier;
  TemplatePlan* plan = nullptr;  // being recorded while building from the JSON
  // Copying a live subtree: errors name "copy of" its path, made only for an error.
  const SceneObject* copyOf = nullptr;

  Build(World& w, std::string f) : world(w), file(std::move(f)) {}

  [[noreturn]] void Fail(const std::string& place, const std::string& what) const {
    throw ContentError((copyOf ? "copy of " + copyOf->Path() : file) + ": " + place + ": " + what);
  }

  void ReadRef(const Json& j, RefBase& ref, RefFinder finder, const char* typeName) override {
    if (!sources.empty() && j.is_object() && j.contains("$copy")) {
      CopyRef(relayed.at(j["$copy"].get<size_t>()), ref, finder, typeName);
      return;
    }
    // The object forms are written only by Copy, never read from a file.
    const bool copied = external && j.is_object() && (j.contains("$local") || j.contains("$ext"));
    if (!j.is_null() && !j.is_string() && !copied)
      FieldFail("expected a reference (a path, \"#id\" or null), got " + j.dump());
    pending.push_back({&ref, j, finder, typeName, where, scope, file});
  }
  // Only while copying: a field type without a direct copy goes through its written form.
  Json WriteRef(const RefBase& ref) override {
    if (sources.empty()) return nullptr;
    relayed.push_back(ref);
    return Json{{"$copy", relayed.size() - 1}};
  }

  // As Serialize writes a reference and Resolve reads it back: inside the
  // subtree, to the copy of its object (or of the component at the same
  // place in the list); outside it, to the same target.
  void CopyRef(const RefBase& from, RefBase& to, RefFinder finder, const char* typeName) override {
    Pending p{&to, Json(), finder, typeName, {}, scope, {}};
    Object* o = from.GetObject();
    if (o) {
      p.copied = Pending::Copied::kExternal;
      p.external = o;
      if (auto* so = dynamic_cast<SceneObject*>(o)) {
        if (const size_t k = SourceIndex(so); k < sources.size()) {
          p.copied = Pending::Copied::kLocal;
          p.local = k;
        }
      } else if (auto* c = dynamic_cast<Component*>(o)) {
        if (const size_t k = SourceIndex(&c->gameObject()); k < sources.size()) {
          auto& list = c->gameObject().components();
          for (size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == c) {
              p.copied = Pending::Copied::kLocalComponent;
              p.local = k;
              p.component = i;
              break;
            }
        }
      }
    }
    pending.push_back(std::move(p));
  }
  size_t SourceIndex(const SceneObject* o) const {
    return static_cast<size_t>(std::find(sources.begin(), sources.end(), o) - sources.begin());
  }

  static std::string PathOf(const std::string& parentPath, const std::string& name) {
    return parentPath + "/" + name;
  }

  // An instance of a template takes what it names from its own file and the
  // rest from the template's: an error names the file that holds the value.
  struct Origin {
    std::string own, base;  // base empty: no template
    std::set<std::string> ownKeys, ownTransformKeys;
    size_t baseComponents = 0, baseChildren = 0;
    const std::string& Of(const std::string& key) const {
      return base.empty() || ownKeys.count(key) ? own : base;
    }
    const std::string& OfTransform(const std::string& key) const {
      return base.empty() || ownTransformKeys.count(key) ? own : base;
    }
    const std::string& OfItem(const char* list, size_t i) const {
      const size_t fromBase = std::string_view(list) == "components" ? baseComponents : baseChildren;
      return base.empty() || i >= fromBase ? own : base;
    }
  };

  // Reads `jIn` in place: only an instance of a template makes one merged
  // copy, so a deep tree costs no copy per level.
  SceneObject& BuildObject(const Json& jIn, Transform* parent, const std::string& parentPath, int depth,
                           int templateDepth = 0, int parentStep = -1) {
    if (depth >= kMaxObjectDepth)
      Fail(parentPath.empty() ? "/" : parentPath,
           "children nest more than " + std::to_string(kMaxObjectDepth) + " levels deep");
    if (!jIn.is_object()) Fail(parentPath.empty() ? "/" : parentPath, "an object must be a JSON object");
    const std::string provisional =
        PathOf(parentPath, jIn.contains("name") && jIn["name"].is_string() ? jIn["name"].get<std::string>() : "?");
    Origin origin;
    origin.own = file;
    const Json* jp = &jIn;
    Json merged;
    Scope saved = scope;
    bool newScope = false;
    if (jIn.contains("template")) {
      if (templateDepth >= kMaxTemplateDepth) Fail(provisional, "templates nest too deeply");
      if (!jIn["template"].is_string()) Fail(provisional, "template: expected a text");
      const auto tfile = TemplateFile(jIn["template"].get<std::string>(), provisional);
      std::shared_ptr<const Json> doc;
      try {
        doc = JsonFileCache::Read(tfile);
      } catch (const ContentError& e) {
        Fail(provisional, std::string("template: ") + e.what());
      }
      merged = *doc;
      if (plan && std::none_of(plan->files.begin(), plan->files.end(), [&](auto& f) { return f.second == doc; }))
        plan->files.emplace_back(tfile, doc);
      origin.base = tfile.string();
      if (!merged.is_object()) Fail(provisional, "template " + origin.base + " is not one object");
      if (merged.contains("template"))
        throw ContentError(origin.base + ": /: a template cannot itself start from a template");
      auto listSize = [&](const char* key) {
        return merged.contains(key) && merged[key].is_array() ? merged[key].size() : size_t{0};
      };
      origin.baseComponents = listSize("components");
      origin.baseChildren = listSize("children");
      for (auto it = jIn.begin(); it != jIn.end(); ++it) {
        if (it.key() == "template") continue;
        origin.ownKeys.insert(it.key());
        if ((it.key() == "components" || it.key() == "children") && merged.contains(it.key()) &&
            merged[it.key()].is_array() && it->is_array()) {
          for (auto& x : *it) merged[it.key()].push_back(x);
          origin.ownKeys.erase(it.key());  // item by item: the first ones are the template's
        } else if (it.key() == "transform" && merged.contains("transform") && it->is_object() &&
                   merged["transform"].is_object()) {
          merged["transform"].update(*it);
          origin.ownKeys.erase(it.key());
          for (auto t = it->begin(); t != it->end(); ++t) origin.ownTransformKeys.insert(t.key());
        } else {
          if (it.key() == "components") origin.baseComponents = 0;
          if (it.key() == "children") origin.baseChildren = 0;
          if (it.key() == "transform" && it->is_object())
            for (auto t = it->begin(); t != it->end(); ++t) origin.ownTransformKeys.insert(t.key());
          merged[it.key()] = *it;
        }
      }
      merged.erase("template");
      jp = &merged;
      if (plan) jp = plan->merged.emplace_back(std::make_unique<Json>(std::move(merged))).get();
      newScope = true;
    }
    const Json& j = *jp;
    for (auto it = j.begin(); it != j.end(); ++it)
      if (!kObjectKeys.count(it.key())) {
        file = origin.Of(it.key());
        Fail(provisional, "unknown key '" + it.key() + "'");
      }

    std::string name = "GameObject";
    if (j.contains("name")) {
      file = origin.Of("name");
      if (!j["name"].is_string()) Fail(provisional, "name: expected a text");
      name = j["name"].get<std::string>();
      if (name.size() > kMaxNameLength)
        Fail(provisional.substr(0, 64) + "...", "name: longer than " + std::to_string(kMaxNameLength) + " characters");
    }
    const std::string path = PathOf(parentPath, name);
    const int self = static_cast<int>(created.size());
    auto& o = world.AdoptObject(std::make_unique<SceneObject>(world, name));
    o.loading_ = true;
    created.push_back(&o);
    if (parent) o.transform().SetParent(parent, false);
    else roots.push_back(&o);
    if (newScope) scope = Scope{&o, nullptr, self};
    // The step's index is `self`: a plan is recorded only from an empty build.
    if (plan) {
      TemplatePlan::Step& s = plan->steps.emplace_back();
      s.name = name;
      s.path = path;
      s.parent = parentStep;
      s.scope = scope.step;
    }
    auto step = [&]() -> TemplatePlan::Step* { return plan ? &plan->steps[self] : nullptr; };

    if (j.contains("tag")) {
      file = origin.Of("tag");
      if (!j["tag"].is_string()) Fail(path, "tag: expected a text");
      o.SetTag(j["tag"].get<std::string>());
      if (plan) step()->tag = o.tag();
    }
    if (j.contains("layer")) {
      file = origin.Of("layer");
      if (!j["layer"].is_number_integer() || j["layer"].get<long long>() < 0 || j["layer"].get<long long>() > 31)
        Fail(path, "layer: expected a whole number from 0 to 31, got " + j["layer"].dump());
      o.SetLayer(j["layer"].get<int>());
      if (plan) step()->layer = j["layer"].get<int>();
    }
    if (j.contains("active")) {
      file = origin.Of("active");
      if (!j["active"].is_boolean()) Fail(path, "active: expected true or false");
      o.activeSelf_ = j["active"].get<bool>();
      o.OnParentChanged();
      if (plan) step()->active = o.activeSelf_;
    }
    if (j.contains("id")) {
      file = origin.Of("id");
      if (!j["id"].is_string()) Fail(path, "id: expected a text");
      if (!ids.emplace(j["id"].get<std::string>(), &o).second)
        Fail(path, "id '" + j["id"].get<std::string>() + "' is used twice");
      if (plan) step()->id = j["id"].get<std::string>();
    }
    if (j.contains("transform")) ReadTransform(j["transform"], o, path, origin, plan ? &step()->transform : nullptr);
    if (j.contains("components")) {
      file = origin.Of("components");
      if (!j["components"].is_array()) Fail(path, "components: expected a list");
      for (size_t i = 0; i < j["components"].size(); ++i) {
        file = origin.OfItem("components", i);
        ReadComponent(j["components"][i], o, path, step());
      }
    }
    if (j.contains("children")) {
      file = origin.Of("children");
      if (!j["children"].is_array()) Fail(path, "children: expected a list");
      const int childTemplateDepth = templateDepth + (origin.base.empty() ? 0 : 1);
      for (size_t i = 0; i < j["children"].size(); ++i) {
        file = origin.OfItem("children", i);
        BuildObject(j["children"][i], &o.transform(), path, depth + 1, childTemplateDepth, self);
      }
    }
    file = origin.own;
    scope = saved;
    return o;
  }

  // The subtree to copy in preorder, with each object's parent; what
  // Serialize would refuse is refused before anything is built.
  void CollectSources(const SceneObject& o, size_t parent, int depth) {
    if (depth >= kMaxObjectDepth) {
      std::string parentPath;
      for (size_t at = parent;; at = sourceParents[at]) {
        parentPath = PathOf("", sources[at]->name()) + parentPath;
        if (at == 0) break;
      }
      Fail(parentPath, "children nest more than " + std::to_string(kMaxObjectDepth) + " levels deep");
    }
    for (auto& c : o.components())
      if (!c->type()) throw std::logic_error("cannot copy " + o.Path() + ": a component type is not registered");
    const size_t self = sources.size();
    sources.push_back(&o);
    sourceParents.push_back(parent);
    for (Transform* c : o.transform().children())
      CollectSources(c->gameObject(), self, depth + 1);
  }

  // Builds the copy of `sources` as BuildObject builds the written form
  // Serialize gives (the same objects, calls and order), copying the fields
  // directly.
  // The path of source `i` from the copy's root, for errors.
  std::string SourcePath(size_t i) const {
    std::string path;
    for (size_t at = i;; at = sourceParents[at]) {
      path = PathOf("", sources[at]->name()) + path;
      if (at == 0) break;
    }
    return path;
  }

  void CopyTree(Transform* parent) {
    for (size_t i = 0; i < sources.size(); ++i) {
      const SceneObject& src = *sources[i];
      const std::string& name = src.name();
      if (name.size() > kMaxNameLength)
        Fail(SourcePath(i).substr(0, 64) + "...", "name: longer than " + std::to_string(kMaxNameLength) + " characters");
      auto& o = world.AdoptObject(std::make_unique<SceneObject>(world, name));
      o.loading_ = true;
      created.push_back(&o);
      if (i > 0) o.transform().SetParent(&created[sourceParents[i]]->transform(), false);
      else if (parent) o.transform().SetParent(parent, false);
      else roots.push_back(&o);
      o.SetTag(src.tag());
      o.SetLayer(src.layer());
      o.activeSelf_ = src.activeSelf();
      o.OnParentChanged();
      CopyTransform(src.transform(), o, i);
      for (auto& c : src.components()) CopyComponent(*c, o, i);
    }
  }

  void CopyTransform(const Transform& from, SceneObject& o, size_t source) {
    NoRefContext none;
    const char* key = "position";
    try {
      vec3 p, sc;
      quat r;
      FieldTraits<vec3>::Copy(from.localPosition(), p, none);
      o.transform().SetLocalPosition(p);
      key = "rotation";
      FieldTraits<quat>::Copy(from.localRotation(), r, none);
      o.transform().SetLocalRotation(r);
      key = "scale";
      FieldTraits<vec3>::Copy(from.localScale(), sc, none);
      o.transform().SetLocalScale(sc);
    } catch (const FieldError& e) {
      Fail(SourcePath(source), std::string("transform.") + key + ": " + e.what());
    }
  }

  void CopyComponent(Component& from, SceneObject& o, size_t source) {
    const ComponentType* type = from.type();
    auto c = type->create();
    Component& comp = *c;
    comp.type_ = type;
    comp.enabled_ = from.enabled();
    o.components_.push_back(std::move(c));
    ++o.componentsVersion_;
    o.AttachComponent(comp);
    const char* unknown = nullptr;
    try {
      unknown = copier.get().Copy(from, comp, *this);
    } catch (const FieldError& e) {
      Fail(SourcePath(source), type->name + "." + e.what());
    }
    if (unknown) Fail(SourcePath(source), type->name + ": unknown field '" + unknown + "'");
  }

  std::filesystem::path TemplateFile(const std::string& name, const std::string& place) const {
    // A template is named like "templates/Player": a path inside content/.
    const bool ok = !name.empty() && name.size() <= kMaxNameLength && name.front() != '/' &&
                    name.find("..") == std::string::npos && name.find('\\') == std::string::npos &&
                    name.find('\0') == std::string::npos;
    if (!ok) Fail(place, "template: expected a file name inside content/, got '" + name.substr(0, 80) + "'");
    return Paths::ContentDir() / (name + ".json");
  }

  void ReadTransform(const Json& t, SceneObject& o, const std::string& path, const Origin& origin,
                     std::vector<TemplatePlan::Move>* record) {
    file = origin.Of("transform");
    if (!t.is_object()) Fail(path, "transform: expected an object");
    NoRefContext none;
    for (auto it = t.begin(); it != t.end(); ++it) {
      file = origin.OfTransform(it.key());
      try {
        if (it.key() == "position") {
          vec3 p;
          FieldTraits<vec3>::Read(*it, p, none);
          o.transform().SetLocalPosition(p);
          if (record) record->push_back({TemplatePlan::Move::kPosition, p});
        } else if (it.key() == "rotation") {
          quat r;
          FieldTraits<quat>::Read(*it, r, none);
          o.transform().SetLocalRotation(r);
          if (record) record->push_back({TemplatePlan::Move::kRotation, vec3(0.f), r});
        } else if (it.key() == "scale") {
          vec3 s;
          FieldTraits<vec3>::Read(*it, s, none);
          o.transform().SetLocalScale(s);
          if (record) record->push_back({TemplatePlan::Move::kScale, s});
        } else {
          Fail(path, "transform: unknown key '" + it.key() + "'");
        }
      } catch (const FieldError& e) {
        Fail(path, "transform." + it.key() + ": " + e.what());
      }
    }
  }

  void ReadComponent(const Json& cj, SceneObject& o, const std::string& path, TemplatePlan::Step* record) {
    if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
      Fail(path, "a component must be an object with a \"type\" text");
    const std::string typeName = cj["type"].get<std::string>();
    const ComponentType* type = ComponentRegistry::Global().Find(typeName);
    if (!type) Fail(path, "unknown component type '" + typeName + "'");
    if (type->onePerObject)
      for (auto& existing : o.components_)
        if (existing->type_ == type) Fail(path, "a second " + typeName + ": an object holds at most one");
    where = path + ": " + typeName;
    if (record) record->components.push_back({type, &cj, file, where});
    FillComponent(cj, *type, o, path);
    if (record && cj.contains("enabled")) record->components.back().enabled = cj["enabled"].get<bool>();
  }

  // A component of a known type, its fields read from `cj` (`where` set);
  // `part`: as recorded, its "enabled" already checked.
  void FillComponent(const Json& cj, const ComponentType& type, SceneObject& o, const std::string& path,
                     const TemplatePlan::Part* part = nullptr) {
    const std::string& typeName = type.name;
    auto c = type.create();
    Component& comp = *c;
    comp.type_ = &type;
    if (part) {
      if (part->enabled >= 0) comp.enabled_ = part->enabled == 1;
    } else if (cj.contains("enabled")) {
      if (!cj["enabled"].is_boolean()) Fail(path, typeName + ".enabled: expected true or false");
      comp.enabled_ = cj["enabled"].get<bool>();
    }
    o.components_.push_back(std::move(c));
    ++o.componentsVersion_;
    o.AttachComponent(comp);
    JsonFieldReader reader(cj, *this);
    try {
      comp.Fields(reader);
    } catch (const FieldError& e) {
      Fail(path, typeName + "." + e.what());
    }
    const std::string unknown = reader.FirstUnknown(kComponentKeys);
    if (!unknown.empty()) Fail(path, typeName + ": unknown field '" + unknown + "'");
  }

  // Builds what BuildObject built when `p` was recorded, in the same order
  // and with the same calls, reading only the components' fields.
  SceneObject& Replay(const TemplatePlan& p, Transform* parent) {
    const std::string own = file;
    for (const TemplatePlan::Step& s : p.steps) {
      auto& o = world.AdoptObject(std::make_unique<SceneObject>(world, s.name));
      o.loading_ = true;
      created.push_back(&o);
      if (s.parent >= 0) o.transform().SetParent(&created[s.parent]->transform(), false);
      else if (parent) o.transform().SetParent(parent, false);
      else roots.push_back(&o);
      scope = s.scope >= 0 ? Scope{created[s.scope], nullptr, s.scope} : Scope{};
      if (s.tag) o.SetTag(*s.tag);
      if (s.layer) o.SetLayer(*s.layer);
      if (s.active) {
        o.activeSelf_ = *s.active;
        o.OnParentChanged();
      }
      if (s.id) ids.emplace(*s.id, &o);
      for (const TemplatePlan::Move& m : s.transform) {
        if (m.kind == TemplatePlan::Move::kPosition) o.transform().SetLocalPosition(m.v);
        else if (m.kind == TemplatePlan::Move::kRotation) o.transform().SetLocalRotation(m.q);
        else o.transform().SetLocalScale(m.v);
      }
      for (const TemplatePlan::Part& part : s.components) {
        file = part.file;
        where = part.where;
        FillComponent(*part.json, *part.type, o, s.path, &part);
      }
    }
    file = own;
    scope = Scope{};
    return *created.front();
  }

  SceneObject* Walk(SceneObject* from, const std::vector<SceneObject*>* rootList,
                    const std::string& path) const {
    std::stringstream ss(path);
    std::string part;
    SceneObject* at = from;
    bool first = true;
    while (std::getline(ss, part, '/')) {
      if (part.empty() || part == ".") {
        first = false;
        continue;
      }
      SceneObject* next = nullptr;
      if (!at) {
        if (rootList)
          for (SceneObject* r : *rootList)
            if (r->name() == part) { next = r; break; }
      } else {
        for (Transform* c : at->transform().children())
          if (c->gameObject().name() == part) { next = &c->gameObject(); break; }
      }
      if (!next) return nullptr;
      at = next;
      first = false;
    }
    (void)first;
    return at;
  }

  void Resolve() {
    std::vector<SceneObject*> worldRoots;
    for (auto& p : pending) {
      switch (p.copied) {
        case Pending::Copied::kNo:
          break;
        case Pending::Copied::kExternal:
          p.ref->Reset(p.external);
          continue;
        case Pending::Copied::kLocal:
          p.ref->Reset(p.finder(*created[p.local]));
          continue;
        case Pending::Copied::kLocalComponent: {
          auto& list = created[p.local]->components_;
          p.ref->Reset(p.component < list.size() ? list[p.component].get() : nullptr);
          continue;
        }
      }
      const Json& v = p.value;
      Object* target = nullptr;
      std::string shown = v.dump();
      if (v.is_null()) {
        p.ref->Reset();
        continue;
      }
      if (v.is_object()) {
        if (v.contains("$ext")) {
          const size_t k = v["$ext"].get<size_t>();
          p.ref->Reset(external && k < external->size() ? (*external)[k].GetObject() : nullptr);
          continue;
        }
        SceneObject* o = created.at(v["$local"].get<size_t>());
        if (v.contains("$comp")) {
          const size_t k = v["$comp"].get<size_t>();
          target = k < o->components_.size() ? o->components_[k].get() : nullptr;
        } else {
          target = p.finder(*o);
        }
        p.ref->Reset(target);
        continue;
      }
      const std::string s = v.get<std::string>();
      SceneObject* o = nullptr;
      if (!s.empty() && s[0] == '#') {
        auto it = ids.find(s.substr(1));
        o = it == ids.end() ? nullptr : it->second;
      } else if (!s.empty() && s[0] == '/') {
        if (worldRoots.empty()) worldRoots = world.RootObjects();
        o = Walk(nullptr, &worldRoots, s);
      } else if (p.scope.root) {
        o = Walk(p.scope.root, nullptr, s);
      } else {
        o = Walk(nullptr, &roots, s);
      }
      file = p.file;
      if (!o) Fail(p.where, "reference " + shown + " names no object");
      target = p.finder(*o);
      if (!target) Fail(p.where, "reference " + shown + " has no " + p.typeName + " of the needed type");
      p.ref->Reset(target);
    }
  }

  void Activate() {
    for (SceneObject* o : created) o->loading_ = false;
    for (SceneObject* o : created)
      if (o->activeInHierarchy() && !o->destroyed()) world.Wake(*o);
  }

  // Leaves no half-built objects behind after an error.
  void Discard() {
    for (SceneObject* o : created) o->loading_ = false;
    for (SceneObject* r : roots) world.DestroyImmediate(*r);
    // A copy placed under a parent is no root of its own.
    if (roots.empty() && !created.empty()) world.DestroyImmediate(*created.front());
  }

  // Builds, resolves references and wakes what was built; an error on the
  // way leaves nothing behind and is passed on.
  template <class F>
  void Finish(F&& build) {
    try {
      build();
      Resolve();
    } catch (...) {
      Discard();
      throw;
    }
    Activate();
  }
};

Json SceneLoader::ReadJsonFile(const std::filesystem::path& file) {
  const std::optional<std::string> text = ReadWholeFile(file);
  if (!text) throw ContentError(file.string() + ": cannot open the file");
  return ParseJsonText(*text, file.string());
}

Template SceneLoader::LoadTemplate(const std::filesystem::path& file) {
  Template t;
  t.source = file;
  t.name = file.stem().string();
  t.json = *JsonFileCache::Read(file);
  if (!t.json.is_object()) throw ContentError(file.string() + ": a template must be one object");
  return t;
}

void SceneLoader::LoadScene(const std::filesystem::path& file) {
  Build b(world_, file.string());
  const auto doc = JsonFileCache::Read(file);
  const Json& j = *doc;
  b.Finish([&] {
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
      b.Fail("/", "a scene must be an object with an \"objects\" list");
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "objects") b.Fail("/", "unknown key '" + it.key() + "'");
    for (auto& o : j["objects"]) b.BuildObject(o, nullptr, "", 0);
  });
}

SceneObject& SceneLoader::Instantiate(const Template& t, Transform* parent, const vec3* position,
                                      const quat* rotation) {
  // The first copy of a template is built from its JSON and recorded.
  const std::shared_ptr<const TemplatePlan> plan = CurrentPlan(t);
  std::shared_ptr<TemplatePlan> recording;
  if (!plan) recording = std::make_shared<TemplatePlan>();
  SceneObject& root = Place(t, plan.get(), recording.get(), parent, position, rotation);
  if (recording) KeepPlan(t, std::move(recording));
  return root;
}

long SceneLoader::TemplatePlansMade() {
  PlanCache& cache = ThePlans();
  std::lock_guard lock(cache.mutex);
  return cache.made;
}

SceneObject& SceneLoader::InstantiateThroughJson(const Template& t, Transform* parent) {
  return Place(t, nullptr, nullptr, parent, nullptr, nullptr);
}

SceneObject& SceneLoader::Place(const Template& t, const TemplatePlan* plan, TemplatePlan* recording,
                                Transform* parent, const vec3* position, const quat* rotation) {
  Build b(world_, t.source.string());
  SceneObject* root = nullptr;
  b.Finish([&] {
    // A template's paths are relative to its own root.
    b.scope = Build::Scope{nullptr, nullptr};
    if (plan) {
      root = &b.Replay(*plan, parent);
    } else {
      const Json* from = &t.json;
      if (recording) {
        recording->source = t.json;
        recording->contentDir = Paths::ContentDir();
        from = &recording->source;
        b.plan = recording;
      }
      // A copy's root keeps no id of the template's (most have none: no copy).
      Json withoutId;
      if (from->contains("id")) {
        Json& stripped = recording ? *recording->merged.emplace_back(std::make_unique<Json>()) : withoutId;
        stripped = *from;
        stripped.erase("id");
        from = &stripped;
      }
      root = &b.BuildObject(*from, parent, "", 0);
    }
    for (auto& p : b.pending)
      if (!p.scope.root) p.scope.root = root;
    root->SetName(root->name() + "(Clone)");
    if (position) root->transform().SetPosition(*position);
    if (rotation) root->transform().SetRotation(*rotation);
  });
  return *root;
}

namespace {
struct SerializeContext final : FieldContext {
  std::map<const SceneObject*, size_t> index;
  std::vector<RefBase>* external;
  void ReadRef(const Json&, RefBase&, RefFinder, const char*) override {}
  Json WriteRef(const RefBase& ref) override {
    Object* o = ref.GetObject();
    if (!o) return nullptr;
    if (auto* so = dynamic_cast<SceneObject*>(o)) {
      auto it = index.find(so);
      if (it != index.end()) return Json{{"$local", it->second}};
    } else if (auto* c = dynamic_cast<Component*>(o)) {
      auto it = index.find(&c->gameObject());
      if (it != index.end()) {
        auto& list = c->gameObject().components();
        for (size_t k = 0; k < list.size(); ++k)
          if (list[k].get() == c) return Json{{"$local", it->second}, {"$comp", k}};
      }
    }
    external->push_back(RefBase(o));
    return Json{{"$ext", external->size() - 1}};
  }
};

void IndexTree(const SceneObject& o, std::map<const SceneObject*, size_t>& index) {
  const size_t n = index.size();
  index[&o] = n;
  for (Transform* c : o.transform().children()) IndexTree(c->gameObject(), index);
}

Json WriteObject(const SceneObject& o, SerializeContext& ctx) {
  Json j;
  j["name"] = o.name();
  j["tag"] = o.tag();
  j["layer"] = o.layer();
  j["active"] = o.activeSelf();
  const Transform& t = o.transform();
  const quat r = t.localRotation();
  j["transform"] = {{"position", {t.localPosition().x, t.localPosition().y, t.localPosition().z}},
                    {"rotation", {r.x, r.y, r.z, r.w}},
                    {"scale", {t.localScale().x, t.localScale().y, t.localScale().z}}};
  Json comps = Json::array();
  for (auto& c : o.components()) {
    if (!c->type())
      throw std::logic_error("cannot copy " + o.Path() + ": a component type is not registered");
    JsonFieldWriter w(ctx);
    c->Fields(w);
    Json cj = std::move(w.Result());
    cj["type"] = c->type()->name;
    cj["enabled"] = c->enabled();
    comps.push_back(std::move(cj));
  }
  j["components"] = std::move(comps);
  Json children = Json::array();
  for (Transform* c : t.children()) children.push_back(WriteObject(c->gameObject(), ctx));
  j["children"] = std::move(children);
  return j;
}
}  // namespace

Json SceneLoader::Serialize(const SceneObject& root, std::vector<RefBase>& external) {
  SerializeContext ctx;
  ctx.external = &external;
  IndexTree(root, ctx.index);
  return WriteObject(root, ctx);
}

SceneObject& SceneLoader::Copy(const SceneObject& original, Transform* parent, const vec3* position,
                               const quat* rotation) {
  Build b(world_, {});
  b.copyOf = &original;
  SceneObject* root = nullptr;
  b.CollectSources(original, 0, 0);
  b.Finish([&] {
    b.CopyTree(parent);
    root = b.created.front();
    root->SetName(original.name() + "(Clone)");
    if (!parent && !position) {
      root->transform().SetPositionAndRotation(original.transform().position(), original.transform().rotation());
      root->transform().SetLocalScale(original.transform().lossyScale());
    }
    if (position) root->transform().SetPosition(*position);
    if (rotation) root->transform().SetRotation(*rotation);
  });
  return *root;
}

SceneObject& SceneLoader::CopyThroughJson(const SceneObject& original, Transform* parent) {
  std::vector<RefBase> external;
  const Json j = Serialize(original, external);
  Build b(world_, "copy of " + original.Path());
  b.external = &external;
  SceneObject* root = nullptr;
  b.Finish([&] {
    root = &b.BuildObject(j, parent, "", 0);
    root->SetName(original.name() + "(Clone)");
  });
  return *root;
}

}  // namespace engine
