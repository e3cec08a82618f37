#pragma once
// Types by name and by C++ type, for the things content files name (component
// types, data-asset types). Entries keep their address once added, so a
// pointer from Find stays good; adding a name or type again replaces it.
#include <memory>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

// Entry has `std::string name` and `std::type_index type`.
template <class Entry>
class TypeRegistry {
 public:
  void Add(Entry entry) {
    for (auto& e : entries_)
      if (e->name == entry.name || e->type == entry.type) {
        *e = std::move(entry);  // registering twice is harmless
        return;
      }
    entries_.push_back(std::make_unique<Entry>(std::move(entry)));
  }
  const Entry* Find(std::string_view name) const {
    for (auto& e : entries_)
      if (e->name == name) return e.get();
    return nullptr;
  }
  const Entry* Find(std::type_index type) const {
    for (auto& e : entries_)
      if (e->type == type) return e.get();
    return nullptr;
  }
  template <class F>
  void ForEach(F&& f) const {
    for (auto& e : entries_) f(*e);
  }

 private:
  std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace engine
