#pragma once

#include "MessageThread.h"

#include <juce_gui_extra/juce_gui_extra.h>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>

/** Runs JavaScript in an editor's page from a test thread and waits for answers
    with time limits: the page driven as a user's actions would drive it, with no
    test hook in the product.

    Everything is evaluated through the browser view's own evaluateJavascript, so it
    sees exactly the page the editor loaded.
*/
class PageDriver
{
public:
    using Milliseconds = std::chrono::milliseconds;

    explicit PageDriver (juce::WebBrowserComponent& browserToDrive)
        : browser (&browserToDrive) {}

    /** What an evaluation gave: nothing when the time was up first. */
    struct Result
    {
        bool answered = false;
        juce::var value;
        juce::String error;

        bool succeeded() const noexcept    { return answered && error.isEmpty(); }

        juce::String describe() const
        {
            if (! answered)         return "no answer in time";
            if (error.isNotEmpty()) return "JavaScript error: " + error;
            return juce::JSON::toString (value, true);
        }
    };

    /** Evaluates a script; its last expression's value comes back converted from JSON. */
    Result evaluate (const juce::String& script, Milliseconds timeLimit = Milliseconds (10000))
    {
        auto answer = std::make_shared<std::promise<Result>>();
        auto future = answer->get_future();

        const auto sent = MessageThread::run ([&]
        {
            if (browser == nullptr)
                return false;

            browser->evaluateJavascript (script, [answer] (juce::WebBrowserComponent::EvaluationResult evaluation)
            {
                Result result;
                result.answered = true;

                if (const auto* value = evaluation.getResult())
                    result.value = *value;
                else if (const auto* error = evaluation.getError())
                    result.error = error->message.isNotEmpty() ? error->message : juce::String ("unknown error");

                answer->set_value (result);
            });

            return true;
        });

        if (! sent || future.wait_for (timeLimit) != std::future_status::ready)
            return {};

        return future.get();
    }

    /** Waits until the expression is truthy in the page; a throwing expression counts as false. */
    bool waitFor (const juce::String& expression, Milliseconds timeLimit = Milliseconds (20000))
    {
        const auto script = "(() => { try { return Boolean (" + expression + "); } catch (e) { return false; } })()";

        return MessageThread::waitUntil ([&]
        {
            const auto result = evaluate (script, Milliseconds (5000));
            return result.succeeded() && (bool) result.value;
        }, timeLimit, Milliseconds (100));
    }

    /** Waits until the browser view shows the editor's page with every file loaded. */
    bool waitForPage (Milliseconds timeLimit = Milliseconds (30000))
    {
        return waitFor ("location.href === " + juce::WebBrowserComponent::getResourceProviderRoot().quoted()
                         + " && document.readyState === 'complete'", timeLimit);
    }

    //==============================================================================
    /** Starts an async function body in the page (it may await) without waiting for it;
        returns the handle that outcome() and finish() take.
    */
    int start (const juce::String& asyncBody)
    {
        const auto id = nextId++;
        const auto slot = "window.__quiveraTest[" + juce::String (id) + "]";

        const auto script =
            "(() => {\n"
            "  window.__quiveraTest = window.__quiveraTest || {};\n"
            "  " + slot + " = { done: false };\n"
            "  (async () => {\n" + asyncBody + "\n  })().then (\n"
            "    value => { " + slot + " = { done: true, value: value === undefined ? null : value }; },\n"
            "    error => { " + slot + " = { done: true, error: String (error && error.stack || error) }; });\n"
            "  return true;\n"
            "})()";

        const auto started = evaluate (script);
        EXPECT_TRUE (started.succeeded()) << "could not start script: " << started.describe();
        return id;
    }

    /** The outcome of a started body, if it has finished. */
    std::optional<Result> outcome (int id)
    {
        const auto state = evaluate ("(window.__quiveraTest || {})[" + juce::String (id) + "] || null");

        if (! state.succeeded() || ! (bool) state.value.getProperty ("done", false))
            return std::nullopt;

        Result result;
        result.answered = true;
        result.value = state.value.getProperty ("value", {});
        result.error = state.value.getProperty ("error", {}).toString();
        return result;
    }

    /** Waits for a started body to finish. */
    Result finish (int id, Milliseconds timeLimit = Milliseconds (20000))
    {
        std::optional<Result> result;
        MessageThread::waitUntil ([&] { return (result = outcome (id)).has_value(); }, timeLimit, Milliseconds (100));
        return result.value_or (Result {});
    }

    /** Runs an async function body in the page and waits for its value. */
    Result evaluateAsync (const juce::String& asyncBody, Milliseconds timeLimit = Milliseconds (20000))
    {
        return finish (start (asyncBody), timeLimit);
    }

    //==============================================================================
    /** Script text that calls one of the editor's native functions the way the page does,
        through the framework's page module. Use inside an async body: "return await " + ...
    */
    static juce::String callNative (const juce::String& name, const juce::String& argumentList = {})
    {
        return "(await import ('./js/juce/index.js')).getNativeFunction (" + name.quoted() + ") (" + argumentList + ")";
    }

    /** Script text for the page module's state object of a slider or toggle relay. */
    static juce::String sliderState (const juce::String& relay)
    {
        return "(await import ('./js/juce/index.js')).getSliderState (" + relay.quoted() + ")";
    }

    static juce::String toggleState (const juce::String& relay)
    {
        return "(await import ('./js/juce/index.js')).getToggleState (" + relay.quoted() + ")";
    }

private:
    juce::Component::SafePointer<juce::WebBrowserComponent> browser;
    std::atomic<int> nextId { 1 };
};
