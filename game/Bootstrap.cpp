/*
 * Prepares a world for the game. Component types go into the shared registries first, then the
 * random generator is seeded and the services are added one after another. The options choose
 * between silent and real audio and haptics, and also reach the outside clients.
 */
#include "game/Bootstrap.h"

#include <memory>

#include "demo/DemoComponents.h"
#include "engine/anim/AnimComponents.h"
#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioService.h"
#include "engine/camera/CameraComponents.h"
#include "engine/camera/CameraRig.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Renderer.h"
#include "engine/services/Analytics.h"
#include "engine/services/Haptics.h"
#include "engine/tween/Tweens.h"
#include "engine/widgets/WidgetComponents.h"
#include "game/services/AdsManager.h"
#include "game/GameComponents.h"
#include "game/services/OutsideClients.h"
#include "game/player/RagdollComponents.h"
#include "game/player/RagdollDriver.h"
#include "game/props/LevelProps.h"

namespace Zandrel {

namespace {
// Runs again for each world that is set up, so whatever is added here must stand being repeated in
// one process.
void RegisterComponents() {
  engine::RegisterPhysicsComponents();
  engine::RegisterRenderComponents();
  engine::RegisterWidgetComponents();
  engine::RegisterAudioComponents();
  engine::RegisterAnimComponents();
  engine::RegisterCameraComponents();
  RegisterDemoComponents();  // the widgets-demo scene
  RegisterGameComponents();
  RegisterPropComponents();
  RegisterRagdollComponents();
}
}  // namespace

void Bootstrap(engine::World& world, const BootstrapOptions& options) {
  RegisterComponents();
  // Seeded before the services are added, so anything that draws numbers while being set up gets
  // the same ones for the same seed.
  world.random().Seed(options.seed);
  world.AddService(std::make_unique<engine::PrefStore>());
  auto& physics = world.AddService(std::make_unique<engine::PhysicsWorld>());
  // The characters' jointed bodies only show the match: a world of their own.
  physics.SetLayerApart(kRigLayer);
  world.AddService(std::make_unique<engine::Tweens>(world));
  world.AddService(options.headless ? engine::AudioService::Headless() : engine::AudioService::WithMixer());
  world.AddService(std::make_unique<engine::CameraRig>());
  world.AddService(std::make_unique<engine::Haptics>(options.headless ? engine::Haptics::Backend::Null
                                                                      : engine::Haptics::Backend::Sdl));
  world.AddService(std::make_unique<engine::Analytics>(&world));
  // Gets the same seed as the world, so that both follow from the one number in the options.
  InstallOutsideClients(world, options.seed, options.headless, options.ads);
  // The flag is static and outlives a world; without this reset, a second world in the same
  // process could start with the value left by the first.
  AdsManager::isInitialised = false;  // a new world has no ads object yet
}

}  // namespace Zandrel
