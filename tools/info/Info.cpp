// ffgl-host info PATH: identity, capabilities and the parameter table of a
// plug-in, as a readable table or as JSON. Uses only global function codes, so
// it makes no GL context and never instantiates.
#include "host/Description.h"
#include "tools/common/Command.h"
#include "tools/common/Load.h"
#include "tools/common/Printable.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>

namespace tools::info {

namespace {

struct InfoOptions {
    std::string path;
    bool json = false;
};

std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

using common::Printable;

std::string DefaultText(const host::ParameterDescription& p) {
    if (p.defaultText)
        return "\"" + Printable(*p.defaultText) + "\"";
    return p.defaultValue ? Number(*p.defaultValue) : "-";
}

std::string RangeText(const host::ParameterDescription& p) {
    return p.range ? Number(p.range->min) + " .. " + Number(p.range->max) : "-";
}

std::string ElementsText(const host::ParameterDescription& p) {
    std::string out;
    for (const host::Element& e : p.elements)
        out += (out.empty() ? "" : ", ") + Printable(e.name) + " = " + Number(e.value);
    return out;
}

std::string YesNo(FFUInt32 answer) {
    return answer == 1 ? "yes" : answer == 0 ? "no" : std::to_string(answer);
}

void PrintTable(const std::string& path, const host::PluginDescription& d) {
    std::printf("%s [%s]\n", Printable(d.info.name).c_str(), Printable(d.info.id).c_str());
    auto row = [](const char* key, const std::string& value) {
        std::printf("  %-18s %s\n", key, value.c_str());
    };
    row("file", path);
    row("API", "FFGL " + std::to_string(d.info.apiMajor) + "." + std::to_string(d.info.apiMinor));
    row("type", std::string(host::PluginTypeName(d.info.type)) + " (" + std::to_string(d.info.type) + ")");
    if (d.extended) {
        row("version",
            std::to_string(d.extended->versionMajor) + "." + std::to_string(d.extended->versionMinor));
        row("description", Printable(d.extended->description));
        row("about", Printable(d.extended->about));
    } else {
        row("extended info", "none");
    }
    if (!d.shortName.empty())
        row("short name", Printable(d.shortName));

    std::printf("capabilities\n");
    row("set time", YesNo(d.caps.setTime));
    row("minimum inputs", std::to_string(d.caps.minimumInputs));
    row("maximum inputs", std::to_string(d.caps.maximumInputs));
    row("top-left textures", YesNo(d.caps.topLeftTextures));

    std::printf("parameters (%zu)\n", d.parameters.size());
    if (!d.parameters.empty()) {
        std::vector<std::vector<std::string>> cells = {{"#", "name", "type", "default", "range", "elements"}};
        for (const host::ParameterDescription& p : d.parameters) {
            std::string type = host::ParameterTypeName(p.type);
            if (!p.visible)
                type += ", hidden";
            cells.push_back({std::to_string(p.index), Printable(p.name), type, DefaultText(p), RangeText(p),
                             ElementsText(p)});
        }
        std::vector<size_t> widths(cells[0].size(), 0);
        for (const auto& line : cells)
            for (size_t c = 0; c < line.size(); ++c)
                widths[c] = std::max(widths[c], line[c].size());
        for (const auto& line : cells) {
            std::string text = " ";
            for (size_t c = 0; c < line.size(); ++c)
                text +=
                    " " + line[c] + (c + 1 < line.size() ? std::string(widths[c] - line[c].size(), ' ') : "");
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            std::printf("%s\n", text.c_str());
        }
    }
    if (!d.warnings.empty()) {
        std::printf("warnings\n");
        for (const std::string& w : d.warnings)
            std::printf("  %s\n", Printable(w).c_str());
    }
}

nlohmann::json ToJson(const std::string& path, const host::PluginDescription& d) {
    nlohmann::json j;
    j["file"] = path;
    j["name"] = d.info.name;
    j["id"] = d.info.id;
    j["apiVersion"] = std::to_string(d.info.apiMajor) + "." + std::to_string(d.info.apiMinor);
    j["apiMajor"] = d.info.apiMajor;
    j["apiMinor"] = d.info.apiMinor;
    j["type"] = host::PluginTypeName(d.info.type);
    j["typeCode"] = d.info.type;
    if (d.extended) {
        j["version"] =
            std::to_string(d.extended->versionMajor) + "." + std::to_string(d.extended->versionMinor);
        j["description"] = d.extended->description;
        j["about"] = d.extended->about;
    } else {
        j["version"] = nullptr;
        j["description"] = nullptr;
        j["about"] = nullptr;
    }
    j["shortName"] = d.shortName;
    j["capabilities"] = {{"setTime", d.caps.setTime},
                         {"minimumInputs", d.caps.minimumInputs},
                         {"maximumInputs", d.caps.maximumInputs},
                         {"topLeftTextures", d.caps.topLeftTextures}};
    nlohmann::json parameters = nlohmann::json::array();
    for (const host::ParameterDescription& p : d.parameters) {
        nlohmann::json q;
        q["index"] = p.index;
        q["name"] = p.name;
        q["type"] = host::ParameterTypeName(p.type);
        q["typeCode"] = p.type;
        if (p.defaultText)
            q["default"] = *p.defaultText;
        else if (p.defaultValue)
            q["default"] = *p.defaultValue;
        else
            q["default"] = nullptr;
        if (p.range)
            q["range"] = {{"min", p.range->min}, {"max", p.range->max}};
        else
            q["range"] = nullptr;
        q["numElements"] = p.numElements ? nlohmann::json(*p.numElements) : nlohmann::json(nullptr);
        nlohmann::json elements = nlohmann::json::array();
        for (const host::Element& e : p.elements)
            elements.push_back({{"name", e.name}, {"value", e.value}});
        q["elements"] = elements;
        q["visible"] = p.visible;
        q["group"] = p.group;
        q["usage"] = p.usage;
        parameters.push_back(q);
    }
    j["parameters"] = parameters;
    j["warnings"] = d.warnings;
    return j;
}

int RunInfo(const InfoOptions& options) {
    int exitCode = common::ExitFailure;
    common::Loaded loaded = common::LoadPlugin(options.path, &exitCode);
    if (!loaded.plugin)
        return exitCode;
    std::string error;
    std::optional<host::PluginDescription> d = host::Describe(*loaded.plugin, &error);
    if (!d) {
        common::Complain(options.path + ": " + error);
        return common::ExitPluginFailed;
    }
    loaded.plugin->Deinitialise();
    if (options.json) {
        // Plug-in texts need not be UTF-8; bad bytes become U+FFFD instead of an exception.
        std::cout << ToJson(options.path, *d).dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                  << "\n";
    } else {
        PrintTable(options.path, *d);
    }
    return common::ExitOk;
}

} // namespace

common::Command AddInfo(CLI::App& parent) {
    auto options = std::make_shared<InfoOptions>();
    CLI::App* app = parent.add_subcommand("info", "Show a plug-in's identity, capabilities and parameters");
    app->add_option("PATH", options->path, common::PluginPathHelp)->required();
    app->add_flag("--json", options->json, "Print JSON instead of a table");
    return {app, [options] { return RunInfo(*options); }};
}

} // namespace tools::info
