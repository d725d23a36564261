/*
 * Keeps one global pointer to the latest Application constructed, and asks Device for the
 * language.
 */
#include "engine/platform/Application.h"

#include "engine/platform/Device.h"

namespace engine {

Application* Application::instance_ = nullptr;

Application::Application() { instance_ = this; }

Application::~Application() {
    // Destroying an older object leaves a newer one's pointer alone.
    if (instance_ == this) instance_ = nullptr;
}

Application* Application::getInstance() { return instance_; }

std::string Application::getCurrentLanguageCode() const { return Device::getLanguageCode(); }

}  // namespace engine
