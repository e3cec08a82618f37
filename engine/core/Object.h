#pragma once
// Base of everything that can die while others still point at it (scene
// objects, components, data assets). Ref<T> is the handle that knows.
#include <memory>
#include <string>

namespace engine {

class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  // Shared by every Ref to this object; expires when the object is deleted.
  const std::shared_ptr<char>& Life() const { return life_; }

 private:
  std::shared_ptr<char> life_ = std::make_shared<char>(0);
};

class RefBase {
 public:
  RefBase() = default;
  explicit RefBase(Object* o) { Reset(o); }
  Object* GetObject() const { return (ptr_ && !life_.expired()) ? ptr_ : nullptr; }
  void Reset(Object* o = nullptr) {
    ptr_ = o;
    life_ = o ? std::weak_ptr<char>(o->Life()) : std::weak_ptr<char>();
  }
  bool operator==(const RefBase& other) const { return GetObject() == other.GetObject(); }

 private:
  Object* ptr_ = nullptr;
  std::weak_ptr<char> life_;
};

// A non-owning handle: get() is null once the object is gone.
template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* o) : RefBase(o) {}
  T* get() const { return static_cast<T*>(GetObject()); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  Ref& operator=(T* o) {
    Reset(o);
    return *this;
  }
};

}  // namespace engine
