#pragma once
// A dictionary addressed by two keys: an outer dictionary from T1 to inner
// dictionaries from T2 to T3, which it owns. Reading d[key1] creates an empty
// inner dictionary for a new key1 (and leaves it there); every other
// operation is the outer dictionary's own.
#include <unordered_map>

template <class T1, class T2, class T3>
class MultiKeyDictionary : public std::unordered_map<T1, std::unordered_map<T2, T3>> {
 public:
  using Inner = std::unordered_map<T2, T3>;
  using Outer = std::unordered_map<T1, Inner>;
  using Outer::Outer;

  bool ContainsKey(const T1& key1) const { return this->contains(key1); }
  // Looks key1 up without creating anything.
  bool ContainsKey(const T1& key1, const T2& key2) const {
    auto it = this->find(key1);
    return it != this->end() && it->second.contains(key2);
  }
};
