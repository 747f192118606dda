#include "oracle/runner/SubstitutionVariables.h"

#include "oracle/language/SqlText.h"
#include "oracle/runner/ScriptInput.h"

namespace zeltorav::oracle {

void SubstitutionVariables::reset(ScriptInput* input, bool askForUndefined)
{
    values_.clear();
    setting_ = DefineSetting{};
    input_ = askForUndefined ? input : nullptr;
}

std::string SubstitutionVariables::substitutedLine(std::string_view line)
{
    if (!setting_.on)
        return std::string(line);
    return substituted(line, setting_.prefix, [this](const std::string& name, bool keep) {
        std::optional<std::string> value = valueOf(name);
        if (!value && input_) {
            value = input_->askVariable(name);
            if (value && keep)
                define(name, *value);
        }
        return value;
    });
}

void SubstitutionVariables::define(const std::string& name, std::string value)
{
    values_[name] = std::move(value);
}

void SubstitutionVariables::undefine(const std::string& name)
{
    values_.erase(name);
}

std::optional<std::string> SubstitutionVariables::valueOf(const std::string& name) const
{
    const auto found = values_.find(name);
    if (found == values_.end())
        return std::nullopt;
    return found->second;
}

std::vector<std::string> SubstitutionVariables::listing() const
{
    std::vector<std::string> lines;
    for (const auto& [name, value] : values_)
        lines.push_back(listingOf(name, value));
    return lines;
}

std::string SubstitutionVariables::listingOf(const std::string& name, const std::string& value)
{
    return "DEFINE " + name + " = \"" + value + "\" (CHAR)";
}

bool SubstitutionVariables::setDefine(std::string_view setArguments)
{
    const std::optional<DefineSetting> setting = defineSettingOf(setArguments);
    if (setting)
        setting_ = *setting;
    return setting.has_value();
}

std::string variableName(std::string_view text)
{
    if (text.empty())
        return {};
    for (const char c : text) {
        if (!continuesVariableName(c))
            return {};
    }
    return sqltext::upperCase(text);
}

}  // namespace zeltorav::oracle
