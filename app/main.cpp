#include <CLI/CLI.hpp>
#include <iostream>

#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

int main(int argc, char** argv) {
  CLI::App app{"Zandrel"};
  CLI11_PARSE(app, argc, argv);
  engine::World world;
  world.Frame(1.0 / 60);
  return 0;
}
