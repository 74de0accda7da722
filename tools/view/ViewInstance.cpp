// Values are read back from the plug-in rather than mirrored here, so what the
// panel shows is what the plug-in stored.
#include "tools/view/ViewInstance.h"

namespace tools::view {

namespace {

FFGLViewportStruct Viewport(common::Size size) {
    return FFGLViewportStruct{0, 0, static_cast<FFUInt32>(size.width), static_cast<FFUInt32>(size.height)};
}

} // namespace

bool ViewInstance::Create(common::Size size, host::PixelFormat f, std::string* error) {
    format = f;
    if (!target.Create(size.width, size.height, format, error))
        return false;
    if (!instance.InstantiateGL(Viewport(size))) {
        if (error)
            *error = "the plug-in refused to instantiate at " + std::to_string(size.width) + " x " +
                     std::to_string(size.height);
        target.Release();
        return false;
    }
    return true;
}

bool ViewInstance::Resize(common::Size size, std::string* error) {
    if (!target.Create(size.width, size.height, format, error))
        return false;
    if (!instance.Resize(Viewport(size))) {
        if (error)
            *error = "the plug-in refused the resize to " + std::to_string(size.width) + " x " +
                     std::to_string(size.height);
        return false;
    }
    return true;
}

bool ViewInstance::Render(std::optional<double> time) {
    // After a failed resize there may be no target; never draw into the window.
    if (!Live() || !target.Name())
        return false;
    if (time)
        instance.GetPlugin().SetTime(instance.Id(), *time);
    target.Clear(0, 0, 0, 0);
    return instance.ProcessOpenGL(target);
}

void ViewInstance::Destroy() {
    if (Live())
        instance.DeinstantiateGL();
    target.Release();
}

std::vector<common::ParamValue>
ViewInstance::Capture(const std::vector<host::ParameterDescription>& parameters) const {
    std::vector<common::ParamValue> values;
    if (!Live())
        return values;
    const host::Plugin& plugin = instance.GetPlugin();
    for (const auto& p : parameters) {
        common::ParamValue v;
        v.index = p.index;
        v.name = p.name;
        v.isText = host::IsTextType(p.type);
        // Buffers are the host's to fill and events are momentary: neither is
        // state to carry over.
        if (p.type == FF_TYPE_BUFFER || p.type == FF_TYPE_EVENT)
            continue;
        if (v.isText) {
            v.text = plugin.GetParameterText(instance.Id(), p.index).value_or("");
        } else {
            v.value = plugin.GetParameter(instance.Id(), p.index);
        }
        values.push_back(v);
    }
    return values;
}

void ViewInstance::Apply(const std::vector<common::ParamValue>& values) const {
    if (!Live())
        return;
    const host::Plugin& plugin = instance.GetPlugin();
    for (const auto& v : values) {
        if (v.isText)
            plugin.SetParameterText(instance.Id(), v.index, v.text.c_str());
        else
            plugin.SetParameter(instance.Id(), v.index, v.value);
    }
}

} // namespace tools::view
