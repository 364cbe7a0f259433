#include "plugin/host_parameters.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

#include "formats/host_param_table.h"

namespace
{
// A float parameter whose range has a step: hosts are told its step count, so automation lanes
// and generic editors show it as stepped, and a value a user drags lands on a step. A value the
// engine pushes (a randomized or loaded sound may lie between steps) is kept exactly as pushed and
// reads back unchanged, also when the host hands it back.
class Stepped_Host_Float final : public juce::AudioParameterFloat
{
public:
    Stepped_Host_Float(const juce::ParameterID& identifier, const juce::String& parameterName, const Host_Float_Kind& f,
                       float defaultValue, const juce::AudioParameterFloatAttributes& attributes)
        : Stepped_Host_Float(identifier, parameterName, f, defaultValue, attributes,
                             std::make_shared<std::atomic<float>>(std::numeric_limits<float>::quiet_NaN()))
    {
    }

    void set_exactly_notifying_host(float normalised)
    {
        exact->store(range.convertFrom0to1(normalised));
        setValueNotifyingHost(normalised);
    }

    int getNumSteps() const override
    {
        return static_cast<int>(std::lround((range.end - range.start) / range.interval)) + 1;
    }
    bool isDiscrete() const override { return true; }

private:
    using Exact = std::shared_ptr<std::atomic<float>>;

    Stepped_Host_Float(const juce::ParameterID& identifier, const juce::String& parameterName, const Host_Float_Kind& f,
                       float defaultValue, const juce::AudioParameterFloatAttributes& attributes, Exact pushed)
        : juce::AudioParameterFloat(identifier, parameterName, stepped_range(f, pushed), defaultValue, attributes),
          exact(std::move(pushed))
    {
    }

    // The framework snaps every value it stores or reports through this range; the plain value
    // the engine pushed last (NaN before the first push) passes unsnapped.
    static juce::NormalisableRange<float> stepped_range(const Host_Float_Kind& f, Exact pushed)
    {
        const float interval = f.interval;
        juce::NormalisableRange<float> r(f.start, f.end, nullptr, nullptr,
                                         [pushed, interval](float start, float end, float v)
                                         {
                                             if (v != pushed->load())
                                                 v = start + interval * std::floor((v - start) / interval + 0.5f);
                                             return v <= start ? start : (v >= end ? end : v);
                                         });
        r.interval = interval; // the step count hosts are told
        return r;
    }

    Exact exact;
};
} // namespace

juce::AudioProcessorParameter* Framework_Host_Param::parameter() const
{
    if (choice_param != nullptr) return choice_param;
    if (float_param != nullptr) return float_param;
    return other_param;
}

void set_framework_host_param_notifying_host(Framework_Host_Param& record, float value)
{
    if (record.choice_param != nullptr)
        record.choice_param->setValueNotifyingHost(value);
    else if (auto* stepped = dynamic_cast<Stepped_Host_Float*>(record.float_param))
        stepped->set_exactly_notifying_host(value);
    else if (record.float_param != nullptr)
        record.float_param->setValueNotifyingHost(value);
}

Framework_Host_Param* create_framework_host_param(int index, int kind, float defaultValue)
{
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(kHostParamCount)) return nullptr;
    if (kind < 0 || kind >= kHostParamKindCount) return nullptr;

    const juce::ParameterID identifier(host_param_identifier(index));
    const juce::String name(host_param_name(index));
    auto* record = new Framework_Host_Param();
    if (host_param_kind_is_choice(kind))
    {
        record->choice_param = new juce::AudioParameterChoice(identifier, name, host_param_choices(kind),
                                                              host_param_default_choice(kind, defaultValue),
                                                              juce::AudioParameterChoiceAttributes().withLabel({}));
        return record;
    }

    const Host_Float_Kind& f = *host_param_float_kind(kind);
    auto attributes = juce::AudioParameterFloatAttributes().withLabel(f.label).withCategory(
        juce::AudioProcessorParameter::genericParameter);
    if (f.value_text >= 0) attributes = attributes.withStringFromValueFunction(valueToUNIT[f.value_text]);
    const float plainDefault = host_param_plain_default(kind, defaultValue);
    record->float_param = f.interval > 0.0f ? static_cast<juce::AudioParameterFloat*>(
                                                  new Stepped_Host_Float(identifier, name, f, plainDefault, attributes))
                                            : new juce::AudioParameterFloat(identifier, name, host_param_range(f),
                                                                            plainDefault, attributes);
    return record;
}
