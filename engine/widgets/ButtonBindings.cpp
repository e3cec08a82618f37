/*
 * Keeps a process-wide table of callable operations per type, filled by Register through Add.
 * Scene loading looks up a type with Find, then picks an overload with FindOperation by name and
 * argument kind. DescribeOverloads supplies the text for errors when no overload fits.
 */
#include "engine/widgets/ButtonBindings.h"

#include <map>

namespace engine {

namespace {
// Built on first use, so registrations running during static initialisation find it ready. Map
// nodes do not move, so pointers from Find stay valid as more types are added.
std::map<std::type_index, ButtonBindings::TypeTable>& Tables() {
  static std::map<std::type_index, ButtonBindings::TypeTable> tables;
  return tables;
}
}  // namespace

const char* ButtonArgKindName(ButtonArgKind kind) {
  switch (kind) {
    case ButtonArgKind::None: return "no argument";
    case ButtonArgKind::Bool: return "bool";
    case ButtonArgKind::Int: return "int";
    case ButtonArgKind::Float: return "float";
    case ButtonArgKind::Text: return "text";
  }
  return "?";
}

void ButtonBindings::Add(std::type_index type, RefFinder finder, Operation op) {
  auto& tables = Tables();
  auto it = tables.find(type);
  if (it == tables.end()) it = tables.emplace(type, TypeTable{type, finder, {}}).first;
  auto& ops = it->second.operations;
  // Registering the same signature again replaces it.
  for (auto& existing : ops)
    if (existing->name == op.name && existing->argument == op.argument) {
      // A new object is swapped in, so calls already resolved keep the old operation alive and
      // unchanged.
      existing = std::make_shared<const Operation>(std::move(op));
      return;
    }
  ops.push_back(std::make_shared<const Operation>(std::move(op)));
}

const ButtonBindings::TypeTable* ButtonBindings::Find(std::type_index type) {
  auto& tables = Tables();
  auto it = tables.find(type);
  return it == tables.end() ? nullptr : &it->second;
}

std::shared_ptr<const ButtonBindings::Operation> ButtonBindings::FindOperation(const TypeTable& table,
                                                                              std::string_view name,
                                                                              ButtonArgKind kind) {
  // Held back until the loop ends: an exact int overload wins even when the float one was
  // registered first.
  std::shared_ptr<const Operation> widened;
  for (auto& op : table.operations) {
    if (op->name != name) continue;
    if (op->argument == kind) return op;
    if (kind == ButtonArgKind::Int && op->argument == ButtonArgKind::Float) widened = op;
  }
  return widened;
}

std::string ButtonBindings::DescribeOverloads(const TypeTable& table, std::string_view name) {
  std::string out;
  for (auto& op : table.operations) {
    if (op->name != name) continue;
    if (!out.empty()) out += ", ";
    out += op->name + "(" + (op->argument == ButtonArgKind::None ? "" : ButtonArgKindName(op->argument)) + ")";
  }
  return out;
}

}  // namespace engine
