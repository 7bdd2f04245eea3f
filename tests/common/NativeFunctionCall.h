#pragma once

#include <juce_gui_extra/juce_gui_extra.h>
#include <gtest/gtest.h>

#include <vector>

/** Calls a native function that the editor registered in its browser options, exactly as
    the browser view would, and gives back its one answer. Every immediate native function
    must answer exactly once, before it returns.
*/
inline juce::var callNativeFunction (const juce::WebBrowserComponent::Options& options,
                                     const char* name,
                                     const juce::Array<juce::var>& arguments)
{
    const auto& functions = options.getNativeFunctions();
    const auto found = functions.find (juce::Identifier (name));

    if (found == functions.end())
    {
        ADD_FAILURE() << "no native function named " << name;
        return {};
    }

    std::vector<juce::var> answers;
    found->second (arguments, [&answers] (juce::var answer) { answers.push_back (answer); });

    EXPECT_EQ (answers.size(), 1u) << name << " must answer exactly once, before it returns";
    return answers.empty() ? juce::var() : answers.front();
}
