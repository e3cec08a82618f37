/*
 * Fills the process-wide component registry and equips a world before a scene is loaded into it.
 * Registration takes no world, while installing seeds the given world's random generator and then
 * hands it four services, each passed over as a unique_ptr, so the caller keeps no handle to them.
 */
#include "app/Modules.h"

#include "engine/anim/AnimComponents.h"
#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioService.h"
#include "engine/camera/CameraComponents.h"
#include "engine/camera/CameraRig.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tweens.h"
#include "engine/widgets/WidgetComponents.h"
#include "game/demo/DemoComponents.h"

void RegisterComponents() {
  engine::RegisterRenderComponents();
  engine::RegisterWidgetComponents();
  engine::RegisterAudioComponents();
  engine::RegisterAnimComponents();
  engine::RegisterCameraComponents();
  Zandrel::RegisterDemoComponents();
}

void InstallServices(engine::World& world, const RunOptions& options) {
  world.random().Seed(options.seed);
  world.AddService(std::make_unique<engine::PrefStore>());
  world.AddService(std::make_unique<engine::Tweens>(world));
  // Both branches yield one audio service, so a headless world still has one to find.
  world.AddService(options.headless ? engine::AudioService::Headless() : engine::AudioService::WithMixer());
  world.AddService(std::make_unique<engine::CameraRig>());
}
