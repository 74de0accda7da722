// One plug-in instance in the live viewer with the host framebuffer it draws
// into. Owns the framebuffer's GL names and the instance between Create and
// Destroy; every call needs the window's context current.
#pragma once

#include "host/CheckedInstance.h"
#include "host/Description.h"
#include "host/Framebuffer.h"
#include "tools/common/ParamArgs.h"
#include "tools/view/ViewLayout.h"

#include <string>
#include <vector>

namespace tools::view {

class ViewInstance {
  public:
    explicit ViewInstance(const host::Plugin& plugin) : instance(plugin) {}
    ViewInstance(const ViewInstance&) = delete;
    ViewInstance& operator=(const ViewInstance&) = delete;

    // Framebuffer of size, then InstantiateGL with the viewport {0, 0, size}.
    bool Create(common::Size size, host::PixelFormat format, std::string* error);
    // A new framebuffer of the new size, then the plug-in's resize call.
    // False when the plug-in refuses; the instance is still usable then.
    bool Resize(common::Size size, std::string* error);
    // Clears the target to transparent, as hosts do, and asks for a frame.
    bool Render(std::optional<double> time);
    void Destroy();

    bool Live() const { return instance.Id() != nullptr; }
    FFInstanceID Id() const { return instance.Id(); }
    const host::Framebuffer& Target() const { return target; }
    common::Size GetSize() const { return common::Size{target.Width(), target.Height()}; }

    // The values a host keeps across re-instantiation, and sending them back.
    std::vector<common::ParamValue> Capture(const std::vector<host::ParameterDescription>& parameters) const;
    void Apply(const std::vector<common::ParamValue>& values) const;

    // State deviations and GL errors seen around the plug-in's calls.
    std::vector<std::string> TakeProblems() { return instance.TakeProblems(); }

  private:
    host::CheckedInstance instance;
    host::Framebuffer target;
    host::PixelFormat format = host::PixelFormat::RGBA8;
};

} // namespace tools::view
