// CFFGLPlugin: the base of every plug-in class. Owns the parameter declarations
// and the host values the framework stores (time, beat, host info, sample rate).
// Construction and destruction make no GL call; only InitGL, ProcessOpenGL and
// DeInitGL run with the host's context current.
#pragma once

#include "ffgl/FFGL.h"
#include "ffgl/FFGLPluginInfo.h"

#include <string>
#include <vector>

class CFFGLPlugin {
  public:
    struct ParamElement {
        std::string name;
        float value;
    };
    struct ParamInfo {
        unsigned int index;
        std::string name;
        unsigned int type;
        float defaultValue;
        RangeStruct range;
        std::vector<ParamElement> elements;
    };

    explicit CFFGLPlugin(bool supportTopLeftTextureOrientation);
    CFFGLPlugin(const CFFGLPlugin&) = delete;
    CFFGLPlugin& operator=(const CFFGLPlugin&) = delete;

    // Hosts built against the SDK see this slot order; keep it.
    virtual ~CFFGLPlugin();
    virtual FFResult InitGL(const FFGLViewportStruct* vp);
    virtual FFResult DeInitGL();
    virtual char* GetParameterDisplay(unsigned int index);
    virtual FFResult SetFloatParameter(unsigned int index, float value);
    virtual FFResult SetTextParameter(unsigned int index, const char* value);
    virtual float GetFloatParameter(unsigned int index);
    virtual char* GetTextParameter(unsigned int index);
    virtual FFResult ProcessOpenGL(ProcessOpenGLStruct* pGL);
    virtual FFResult SetTime(double time);
    virtual FFResult SetBeatInfo(float bpm, float barPhase);
    virtual FFResult SetHostInfo(const char* hostname, const char* version);
    virtual FFResult SetSampleRate(unsigned int sampleRate);
    virtual FFUInt32 GetInputStatus(FFUInt32 index);
    virtual char* GetShortName();
    virtual FFResult Connect();
    virtual FFResult Disconnect();
    virtual FFResult Resize(const FFGLViewportStruct* vp);

    // What the framework answers host queries from.
    unsigned int GetNumParams() const { return static_cast<unsigned int>(params.size()); }
    const ParamInfo* FindParam(unsigned int index) const;
    // In declaration order.
    const std::vector<ParamInfo>& GetParams() const { return params; }
    unsigned int GetMinInputs() const { return minInputs; }
    unsigned int GetMaxInputs() const { return maxInputs; }
    bool SupportsTopLeftTextureOrientation() const { return supportTopLeft; }
    bool IsTopLeftTextureOrientationEnabled() const { return topLeftEnabled; }
    // Host code 49; only capability 16 can be switched on, and only if offered.
    FFResult EnablePluginCapability(FFUInt32 capability);

  protected:
    void SetMinInputs(unsigned int n) { minInputs = n; }
    void SetMaxInputs(unsigned int n) { maxInputs = n; }
    // A declaration for an index already declared replaces it.
    void SetParamInfo(unsigned int index, const char* name, unsigned int type, bool defaultValue);
    void SetParamInfof(unsigned int index, const char* name, unsigned int type, float defaultValue);
    void SetOptionParamInfo(unsigned int index, const char* name, unsigned int numElements,
                            float defaultValue);
    // Ignored for an undeclared index or an element past the declared count.
    void SetParamElementInfo(unsigned int index, unsigned int elementIndex, const char* elementName,
                             float value);
    // Ignored for an undeclared index.
    void SetParamRange(unsigned int index, float min, float max);

    // No defined value before InitGL.
    FFGLViewportStruct currentViewport;

    // Stored for the plug-in as the host sends them; the framework reads none.
    double hostTime = 0.0;
    float hostBpm = 0.0f;
    float hostBarPhase = 0.0f;
    std::string hostName;
    std::string hostVersion;
    unsigned int hostSampleRate = 0;

  private:
    ParamInfo* EditParam(unsigned int index);
    void Declare(ParamInfo param);
    void DeclareValue(unsigned int index, const char* name, unsigned int type, float defaultValue);

    std::vector<ParamInfo> params;
    // The display text the host reads, one per instance: a text is valid
    // until the next display request of this instance, whatever other
    // instances are asked for on other threads.
    char displayText[16] = {};
    unsigned int minInputs = 0;
    unsigned int maxInputs = 0;
    bool supportTopLeft;
    bool topLeftEnabled = false;
};
