// Host function codes on top of CFFGLPlugin and the registration record. The
// state here (prototype, live instances, log callback) is what any FFGL module
// must keep process-wide. Hosts may render instances on several threads, each
// with its own context, so the table and the prototype are under one lock;
// an instance's own calls are not (a host calls one instance from one thread
// at a time).
#include "ffgl/Dispatch.h"

#include "ffgl/FFGLPluginSDK.h"
#include "ffgl/InitGlew.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace ffgl {

namespace {

struct Framework {
    // Guards prototype and instances; held for lookups and changes only,
    // never around a call into an instance.
    std::mutex lock;
    // Deleted at unload if the host never de-initialised; it never had GL.
    std::unique_ptr<CFFGLPlugin> prototype;
    // Instances the host still holds. Left alone at unload: their GL objects
    // belong to a context that may be gone.
    std::vector<CFFGLPlugin*> instances;
    std::atomic<LogCallbackFn> logCallback{nullptr};
};

Framework& State() {
    static Framework framework;
    return framework;
}

FFMixed Value(FFUInt32 value) {
    FFMixed result;
    std::memset(&result, 0, sizeof result);
    result.UIntValue = value;
    return result;
}

FFMixed Pointer(const void* pointer) {
    FFMixed result;
    std::memset(&result, 0, sizeof result);
    result.PointerValue = const_cast<void*>(pointer);
    return result;
}

FFMixed Float(float value) {
    return Value(FloatToBits(value));
}

bool IsText(unsigned int type) {
    return type == FF_TYPE_TEXT || type == FF_TYPE_FILE;
}

CFFGLPlugin* Prototype() {
    Framework& state = State();
    // Made once, however many threads ask first.
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.prototype)
        return state.prototype.get();
    CFFGLPluginInfo* info = CFFGLPluginInfo::Current();
    if (!info || !info->GetFactory())
        return nullptr;
    if (info->GetInitialiseLib() && info->GetInitialiseLib()() == FF_FAIL)
        return nullptr;
    CFFGLPlugin* made = nullptr;
    // A factory that fails owns whatever it made; only a success hands it over.
    if (info->GetFactory()(&made) == FF_FAIL || !made)
        return nullptr;
    state.prototype.reset(made);
    return made;
}

CFFGLPlugin* Find(FFInstanceID instance) {
    if (!instance)
        return nullptr;
    Framework& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    const std::vector<CFFGLPlugin*>& live = state.instances;
    auto found = std::find(live.begin(), live.end(), static_cast<CFFGLPlugin*>(instance));
    return found == live.end() ? nullptr : *found;
}

// Adds a built instance to the table; false, with nothing added, when there
// is no room for it.
bool Keep(CFFGLPlugin* plugin) {
    Framework& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    try {
        state.instances.push_back(plugin);
    } catch (...) {
        return false;
    }
    return true;
}

// Takes an instance out of the table; null when it is not there.
CFFGLPlugin* Release(FFInstanceID instance) {
    Framework& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    std::vector<CFFGLPlugin*>& live = state.instances;
    auto found = std::find(live.begin(), live.end(), static_cast<CFFGLPlugin*>(instance));
    if (!instance || found == live.end())
        return nullptr;
    CFFGLPlugin* plugin = *found;
    live.erase(found);
    return plugin;
}

// The declarations a query reads: the instance's own, or the prototype's.
const CFFGLPlugin* Declarations(FFInstanceID instance) {
    return instance ? Find(instance) : Prototype();
}

// Null both when no prototype can be made and when the index is undeclared:
// the callers answer FF_FAIL for either.
const CFFGLPlugin::ParamInfo* PrototypeParam(FFUInt32 index) {
    const CFFGLPlugin* plugin = Prototype();
    return plugin ? plugin->FindParam(index) : nullptr;
}

// Group and display-name answers: no terminator, at most maxToWrite characters.
FFMixed WriteText(const char* text, GetStringStruct* query) {
    if (!query || !query->stringBuffer.address || query->stringBuffer.maxToWrite == 0)
        return Fail();
    const std::size_t length = std::min<std::size_t>(std::strlen(text), query->stringBuffer.maxToWrite);
    std::memcpy(query->stringBuffer.address, text, length);
    return Value(FF_SUCCESS);
}

} // namespace

FFMixed Fail() {
    return Value(FF_FAIL);
}

FFMixed GetInfo() {
    CFFGLPluginInfo* info = CFFGLPluginInfo::Current();
    return info ? Pointer(info->GetPluginInfo()) : Fail();
}

FFMixed GetExtendedInfo() {
    CFFGLPluginInfo* info = CFFGLPluginInfo::Current();
    return info ? Pointer(info->GetPluginExtendedInfo()) : Fail();
}

FFMixed Initialise() {
    return Prototype() ? Value(FF_SUCCESS) : Fail();
}

FFMixed Deinitialise() {
    Framework& state = State();
    std::unique_ptr<CFFGLPlugin> prototype;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        prototype = std::move(state.prototype);
    }
    if (!prototype)
        return Value(FF_SUCCESS);
    prototype.reset();
    CFFGLPluginInfo* info = CFFGLPluginInfo::Current();
    if (info && info->GetDeinitialiseLib())
        info->GetDeinitialiseLib()();
    return Value(FF_SUCCESS);
}

FFMixed GetPluginCaps(FFUInt32 capability) {
    const CFFGLPlugin* plugin = Prototype();
    if (!plugin)
        return Fail();
    switch (capability) {
    case ffcap::SetTime:
        return Value(FF_SUPPORTED);
    case ffcap::MinimumInputFrames:
        return Value(plugin->GetMinInputs());
    case ffcap::MaximumInputFrames:
        return Value(plugin->GetMaxInputs());
    case ffcap::TopLeftTextureOrientation:
        return Value(plugin->SupportsTopLeftTextureOrientation() ? FF_SUPPORTED : FF_UNSUPPORTED);
    default:
        return Value(FF_UNSUPPORTED);
    }
}

FFMixed GetPluginShortName() {
    CFFGLPlugin* plugin = Prototype();
    return plugin ? Pointer(plugin->GetShortName()) : Fail();
}

FFMixed GetNumParameters() {
    const CFFGLPlugin* plugin = Prototype();
    return plugin ? Value(plugin->GetNumParams()) : Fail();
}

FFMixed GetParameterName(FFUInt32 index) {
    const CFFGLPlugin* plugin = Prototype();
    if (!plugin)
        return Fail();
    const CFFGLPlugin::ParamInfo* p = plugin->FindParam(index);
    return Pointer(p ? p->name.c_str() : nullptr);
}

FFMixed GetParameterDefault(FFUInt32 index) {
    const CFFGLPlugin::ParamInfo* p = PrototypeParam(index);
    if (!p)
        return Fail();
    // Text parameters carry no declared default: they start empty.
    return IsText(p->type) ? Pointer("") : Float(p->defaultValue);
}

FFMixed GetParameterType(FFUInt32 index) {
    const CFFGLPlugin::ParamInfo* p = PrototypeParam(index);
    return p ? Value(p->type) : Fail();
}

FFMixed GetParameterUsage(FFUInt32 index) {
    return PrototypeParam(index) ? Value(FF_USAGE_STANDARD) : Fail();
}

FFMixed GetRange(GetRangeStruct* range) {
    const CFFGLPlugin* plugin = Prototype();
    if (!range || !plugin)
        return Fail();
    const CFFGLPlugin::ParamInfo* p = plugin->FindParam(range->parameterNumber);
    range->range = p ? p->range : RangeStruct{0.0f, 1.0f};
    return Value(FF_SUCCESS);
}

FFMixed GetThumbnail(GetThumbnailStruct*) {
    return Fail();
}

FFMixed GetNumFileParameterExtensions(FFUInt32 index) {
    return PrototypeParam(index) ? Value(0) : Fail();
}

FFMixed GetFileParameterExtension(const GetFileParameterExtensionStruct* query) {
    return query ? Pointer(nullptr) : Fail();
}

FFMixed GetNumElementSeparators(FFUInt32) {
    return Value(0);
}

FFMixed GetSeparatorElementIndex(const GetSeparatorElementIndexStruct*) {
    // No separators: every separator index is past the end.
    return Fail();
}

FFMixed GetParamGroup(GetStringStruct* query) {
    if (!query || !PrototypeParam(query->parameterNumber))
        return Fail();
    return WriteText("", query);
}

FFMixed GetNumParameterElements(FFInstanceID instance, FFUInt32 index) {
    const CFFGLPlugin* plugin = Declarations(instance);
    const CFFGLPlugin::ParamInfo* p = plugin ? plugin->FindParam(index) : nullptr;
    return p ? Value(static_cast<FFUInt32>(p->elements.size())) : Fail();
}

FFMixed GetParameterElementName(FFInstanceID instance, const GetParameterElementNameStruct* query) {
    const CFFGLPlugin* plugin = Declarations(instance);
    if (!query || !plugin)
        return Fail();
    const CFFGLPlugin::ParamInfo* p = plugin->FindParam(query->ParameterNumber);
    if (!p || query->ElementNumber >= p->elements.size())
        return Pointer(nullptr);
    return Pointer(p->elements[query->ElementNumber].name.c_str());
}

FFMixed GetParameterElementValue(FFInstanceID instance, const GetParameterElementValueStruct* query) {
    const CFFGLPlugin* plugin = Declarations(instance);
    if (!query || !plugin)
        return Fail();
    const CFFGLPlugin::ParamInfo* p = plugin->FindParam(query->ParameterNumber);
    if (!p || query->ElementNumber >= p->elements.size())
        return Fail();
    return Float(p->elements[query->ElementNumber].value);
}

FFMixed GetParameterVisibility(FFInstanceID instance, FFUInt32 index) {
    const CFFGLPlugin* plugin = Declarations(instance);
    return plugin && plugin->FindParam(index) ? Value(FF_TRUE) : Fail();
}

FFMixed InstantiateGL(const FFGLViewportStruct* viewport) {
    CFFGLPluginInfo* info = CFFGLPluginInfo::Current();
    if (!viewport || !info || !info->GetFactory())
        return Fail();

    CFFGLPlugin* made = nullptr;
    if (info->GetFactory()(&made) == FF_FAIL || !made)
        return Fail();
    std::unique_ptr<CFFGLPlugin> plugin(made);
    // A copy: an overridden setter could change the declarations it is reached from.
    const std::vector<CFFGLPlugin::ParamInfo> params = plugin->GetParams();
    for (const CFFGLPlugin::ParamInfo& p : params) {
        const FFResult set = IsText(p.type) ? plugin->SetTextParameter(p.index, "")
                                            : plugin->SetFloatParameter(p.index, p.defaultValue);
        if (set != FF_SUCCESS)
            return Fail();
    }
    if (!InitGlew())
        return Fail();
    // An InitGL that throws may have made GL objects first; they go the way of
    // a failed one's, through DeInitGL, before the object is deleted.
    FFResult init = FF_FAIL;
    try {
        init = plugin->InitGL(viewport);
    } catch (...) {
    }
    if (init == FF_SUCCESS && Keep(plugin.get()))
        return Pointer(plugin.release());
    plugin->DeInitGL();
    return Fail();
}

FFMixed DeinstantiateGL(FFInstanceID instance) {
    // Out of the table first: a second call for the same instance, from any
    // thread, finds nothing to free.
    std::unique_ptr<CFFGLPlugin> plugin(Release(instance));
    if (!plugin)
        return Fail();
    plugin->DeInitGL();
    return Value(FF_SUCCESS);
}

FFMixed ProcessOpenGL(FFInstanceID instance, ProcessOpenGLStruct* frame) {
    CFFGLPlugin* plugin = Find(instance);
    return plugin && frame ? Value(plugin->ProcessOpenGL(frame)) : Fail();
}

FFMixed Resize(FFInstanceID instance, const FFGLViewportStruct* viewport) {
    CFFGLPlugin* plugin = Find(instance);
    return plugin && viewport ? Value(plugin->Resize(viewport)) : Fail();
}

FFMixed GetParameterDisplay(FFInstanceID instance, FFUInt32 index) {
    CFFGLPlugin* plugin = Find(instance);
    return plugin ? Pointer(plugin->GetParameterDisplay(index)) : Fail();
}

FFMixed SetParameter(FFInstanceID instance, const SetParameterStruct* value) {
    CFFGLPlugin* plugin = Find(instance);
    if (!plugin || !value)
        return Fail();
    const CFFGLPlugin::ParamInfo* p = plugin->FindParam(value->ParameterNumber);
    if (p && IsText(p->type))
        return Value(plugin->SetTextParameter(
            value->ParameterNumber, static_cast<const char*>(value->NewParameterValue.PointerValue)));
    // An undeclared index goes to the setter too, which refuses it.
    return Value(
        plugin->SetFloatParameter(value->ParameterNumber, BitsToFloat(value->NewParameterValue.UIntValue)));
}

FFMixed GetParameter(FFInstanceID instance, FFUInt32 index) {
    CFFGLPlugin* plugin = Find(instance);
    if (!plugin)
        return Fail();
    const CFFGLPlugin::ParamInfo* p = plugin->FindParam(index);
    if (p && IsText(p->type))
        return Pointer(plugin->GetTextParameter(index));
    return Float(plugin->GetFloatParameter(index));
}

FFMixed SetParameterElementValue(FFInstanceID, const SetParameterElementValueStruct*) {
    // Only buffer parameters take element values, and the framework has none.
    return Fail();
}

FFMixed GetInputStatus(FFInstanceID instance, FFUInt32 input) {
    CFFGLPlugin* plugin = Find(instance);
    return plugin ? Value(plugin->GetInputStatus(input)) : Fail();
}

FFMixed SetTime(FFInstanceID instance, const double* time) {
    CFFGLPlugin* plugin = Find(instance);
    return plugin && time ? Value(plugin->SetTime(*time)) : Fail();
}

FFMixed SetBeatInfo(FFInstanceID instance, const SetBeatinfoStruct* beat) {
    CFFGLPlugin* plugin = Find(instance);
    return plugin && beat ? Value(plugin->SetBeatInfo(beat->bpm, beat->barPhase)) : Fail();
}

FFMixed SetHostInfo(FFInstanceID instance, const SetHostinfoStruct* host) {
    CFFGLPlugin* plugin = Find(instance);
    return plugin && host ? Value(plugin->SetHostInfo(host->name, host->version)) : Fail();
}

FFMixed SetSampleRate(FFInstanceID instance, FFUInt32 rate) {
    CFFGLPlugin* plugin = Find(instance);
    return plugin ? Value(plugin->SetSampleRate(rate)) : Fail();
}

FFMixed Connect(FFInstanceID instance) {
    CFFGLPlugin* plugin = Find(instance);
    return plugin ? Value(plugin->Connect()) : Fail();
}

FFMixed Disconnect(FFInstanceID instance) {
    CFFGLPlugin* plugin = Find(instance);
    return plugin ? Value(plugin->Disconnect()) : Fail();
}

FFMixed GetParameterEvents(FFInstanceID instance, GetParamEventsStruct* events) {
    if (!Find(instance) || !events)
        return Fail();
    // Declarations never change after construction: nothing is ever pending.
    events->numEvents = 0;
    return Value(FF_SUCCESS);
}

FFMixed EnablePluginCap(FFInstanceID instance, FFUInt32 capability) {
    CFFGLPlugin* plugin = Find(instance);
    return plugin ? Value(plugin->EnablePluginCapability(capability)) : Fail();
}

FFMixed GetParamDisplayName(FFInstanceID instance, GetStringStruct* query) {
    CFFGLPlugin* plugin = Find(instance);
    if (!plugin || !query || !plugin->FindParam(query->parameterNumber))
        return Fail();
    return WriteText("", query);
}

void StoreLogCallback(LogCallbackFn callback) {
    State().logCallback.store(callback);
}

} // namespace ffgl
