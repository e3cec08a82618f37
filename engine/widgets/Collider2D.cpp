/*
 * Ties a collider's lifetime to the widget service's contact tracking. Enabling adds it and stores
 * the returned id; disabling keeps the service pointer, which OnDestroy still needs to remove it.
 */
#include "engine/widgets/Collider2D.h"

#include "engine/core/Fields.h"
#include "engine/core/World.h"
#include "engine/widgets/WidgetService.h"

namespace engine {

void Collider2D::OnEnable() {
  service_ = world().GetService<WidgetService>();
  if (service_) id_ = service_->contacts().Add(*this);
}

void Collider2D::OnDisable() {
  if (service_) service_->contacts().Disable(*this);
}

void Collider2D::OnDestroy() {
  if (service_) service_->contacts().Remove(*this);
  service_ = nullptr;
}

void Collider2D::Fields(FieldVisitor& v) {
  v("isTrigger", isTrigger);
  v("offset", offset);
}

}  // namespace engine
