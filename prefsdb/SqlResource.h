#pragma once
// The SQL layer's reference to a resource kept in the database: accepted
// wherever a scene object, sprite or engine object is.
#include <cstdint>
#include <string>

struct SqlResource {
  std::string dataType;
  std::string name;
  std::string path;
  std::int64_t number = 0;
  friend bool operator==(const SqlResource&, const SqlResource&) = default;
};
